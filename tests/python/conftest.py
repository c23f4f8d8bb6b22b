"""Finds the built extension modules: $TAVLON_BUILD_DIR/python, else build/python."""

import os
import pathlib
import sys

import pytest

_ROOT = pathlib.Path(__file__).resolve().parents[2]
_BUILD = pathlib.Path(os.environ.get("TAVLON_BUILD_DIR", _ROOT / "build"))
sys.path.insert(0, str(_BUILD / "python"))


@pytest.fixture(scope="session")
def hooks():
    """The test-only module over the binding layer (built with the C++ tests)."""
    return pytest.importorskip("_tavlon_testhooks")
