"""The checks every engine test ends with: no engine process left behind (not even unreaped),
no thread of the layer left running, and no test waiting without a bound."""

import logging
import signal

import pytest

from engine_helpers import checked_for_leftovers

# A test that outlives this has hung.
_TEST_BOUND_S = 120


def pytest_configure(config):
    config.addinivalue_line("markers", "bound_s(seconds): the test's own bound, for a long run made on request")


@pytest.fixture(autouse=True)
def ctrl_c_raises():
    """Ctrl-C as Python has it, which the tests send, even when the run was started with SIGINT
    ignored (a shell's background job)."""
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    yield
    signal.signal(signal.SIGINT, previous)


@pytest.fixture(autouse=True)
def nothing_left_behind(request):
    marker = request.node.get_closest_marker("bound_s")
    with checked_for_leftovers(_TEST_BOUND_S if marker is None else marker.args[0]):
        yield


@pytest.fixture
def sent(caplog):
    """The lines the layer wrote to the engine, as its debug log shows them."""
    caplog.set_level(logging.DEBUG, logger="tavlon.usi")

    def lines():
        return [record.getMessage().split(" << ", 1)[1] for record in caplog.records if " << " in record.getMessage()]

    return lines
