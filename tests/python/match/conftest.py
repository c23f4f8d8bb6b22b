"""Every match test ends with no engine process left behind and a bound on its time."""

import pathlib
import sys

import pytest

# The engine tests' helpers: where the test engines are and what a test left behind.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "usi"))

from engine_helpers import checked_for_leftovers  # noqa: E402

# A test that outlives this has hung.
_TEST_BOUND_S = 180


@pytest.fixture(autouse=True)
def nothing_left_behind():
    with checked_for_leftovers(_TEST_BOUND_S):
        yield
