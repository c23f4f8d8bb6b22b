"""The front ends and search handles hold the layer's own parts: calling their classes says
which call makes one, and what the layer makes of them works as ever."""

import copy
import re

import pytest

from tavlon import Board
from tavlon.usi import Analysis, AsyncAnalysis, AsyncEngine, Engine, Limit

from engine_helpers import engine_command, open_test_engine


@pytest.mark.parametrize(("cls", "way"), [
    (Engine, "Engine.open(...)"),
    (AsyncEngine, "await AsyncEngine.open(...)"),
    (Analysis, "Engine.analysis(...)"),
    (AsyncAnalysis, "await AsyncEngine.analysis(...)"),
])
@pytest.mark.parametrize("arguments", [(), ("engine",), (engine_command(),), (None, None, None)],
                         ids=["none", "a path", "an argv", "parts"])
def test_calling_the_class_names_the_way_in(cls, way, arguments):
    with pytest.raises(TypeError, match=f"^{cls.__name__} is not made by calling it: .*{re.escape(way)}"):
        cls(*arguments)


def test_a_copy_is_made_without_the_class_and_drives_the_same_engine():
    with open_test_engine() as engine:
        assert type(engine) is Engine and copy.copy(engine).name == engine.name
        with engine.analysis(Board(), Limit(depth=1)) as analysis:
            assert type(analysis) is Analysis
            assert copy.copy(analysis).wait().move is not None

