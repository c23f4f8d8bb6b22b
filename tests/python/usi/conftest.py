"""The checks every engine test ends with: no engine process left behind (not even unreaped),
no thread of the layer left running, and no test waiting without a bound."""

import pytest

from engine_helpers import checked_for_leftovers

# A test that outlives this has hung.
_TEST_BOUND_S = 120


@pytest.fixture(autouse=True)
def nothing_left_behind():
    with checked_for_leftovers(_TEST_BOUND_S):
        yield
