"""Engine options given as text, read by the types the engine declares."""

import re

import pytest

from match_helpers import match_engine, play
from tavlon.usi.match.adjudication import AdjudicationRules
from tavlon.usi.match.engines import typed_value
from tavlon.usi.match.scheduler import MatchError
from tavlon.usi.options import Option


@pytest.mark.parametrize("option, text, value", [
    (Option("Ponder", "check"), "true", True),
    (Option("Ponder", "check"), "FALSE", False),
    (Option("Ponder", "check"), "yes", "yes"),
    (Option("Hash", "spin", 16, 1, 1024), "64", 64),
    (Option("Hash", "spin", 16, 1, 1024), "-3", -3),
    (Option("Hash", "spin", 16, 1, 1024), "lots", "lots"),
    (Option("Clear", "button"), "", None),
    (Option("Book", "string"), "123", "123"),
    (Option("Style", "combo", "a", choices=("a", "1")), "1", "1"),
    (None, "7", "7"),
])
def test_typed_value(option, text, value):
    assert typed_value(option, text) == value


def test_text_options_reach_the_engine():
    games, _ = play(match_engine(name="A", USI_Hash="32", usi_ponder="true", Style="sharp", **{"Clear Hash": ""}),
                    match_engine(name="B"), games=1, rules=AdjudicationRules(max_plies=4))
    assert len(games) == 1


@pytest.mark.parametrize("options, message", [
    ({"USI_Hash": "lots"}, "option 'USI_Hash' is a spin and takes an integer, not 'lots'"),
    ({"Style": "wild"}, "option 'Style' takes one of ['solid', 'sharp'], not 'wild'"),
    ({"Colour": "red"}, "the engine has no option 'Colour'"),
])
def test_a_refused_option_stops_the_match(options, message):
    with pytest.raises(MatchError, match=re.escape(f"cannot start the engine A: {message}")):
        play(match_engine(name="A", **options), match_engine(name="B"), games=1)
