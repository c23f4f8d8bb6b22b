"""The checks every engine test ends with: no engine process left behind (not even unreaped),
no thread of the layer left running, and no test waiting without a bound."""

import logging

import pytest

from engine_helpers import checked_for_leftovers

# A test that outlives this has hung.
_TEST_BOUND_S = 120


@pytest.fixture(autouse=True)
def nothing_left_behind():
    with checked_for_leftovers(_TEST_BOUND_S):
        yield


@pytest.fixture
def sent(caplog):
    """The lines the layer wrote to the engine, as its debug log shows them."""
    caplog.set_level(logging.DEBUG, logger="tavlon.usi")

    def lines():
        return [record.getMessage().split(" << ", 1)[1] for record in caplog.records if " << " in record.getMessage()]

    return lines
