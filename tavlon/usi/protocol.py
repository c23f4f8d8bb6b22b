"""The grammar of what a USI engine prints: pure functions from the text of a line to a value.

Each parser takes the words after the command word (`parse_info` takes what follows "info").
Nothing here knows about processes or sessions; a PV is read into moves by a function the caller
passes, so that the session can check it on the searched position.
"""

from __future__ import annotations

import re
from collections.abc import Callable, Sequence

from _tavlon import Move

from tavlon.usi.info import Bound, Info, Score
from tavlon.usi.options import Option, OptionType, OptionValue
from tavlon.usi.results import MateStatus

PvReader = Callable[[Sequence[str]], tuple[tuple[Move, ...], str | None]]

_INT_FIELDS = {
    "depth": "depth",
    "seldepth": "seldepth",
    "nodes": "nodes",
    "nps": "nps",
    "time": "time_ms",
    "hashfull": "hashfull",
    "multipv": "multipv",
}
_BOUNDS: dict[str, Bound] = {"lowerbound": "lower", "upperbound": "upper"}
# "string" takes the rest of the line as it was written, spaces included.
_STRING_WORD = re.compile(r"(?:^|\s)string(?:\s|$)")
_END_OF_PV = frozenset(("resign", "win"))
_OPTION_TYPES: frozenset[str] = frozenset(("check", "spin", "combo", "button", "string", "filename"))
# The words that begin a part of an option's declaration.
_KEYWORDS = frozenset(("type", "default", "min", "max", "var"))


def split_command(line: str) -> tuple[str, str]:
    """The first word of a line and the rest, stripped of surrounding blanks."""
    command, _, rest = line.strip().partition(" ")
    return command, rest.strip()


def unchecked_pv(words: Sequence[str]) -> tuple[tuple[Move, ...], str | None]:
    """Reads PV words as moves without a position: it stops at `resign`, `win` or the first word
    that is not a USI move, which it returns as the error."""
    moves = []
    for word in words:
        if word in _END_OF_PV:
            break
        try:
            moves.append(Move.from_usi(word))
        except ValueError:
            return tuple(moves), word
    return tuple(moves), None


def parse_score(words: Sequence[str], at: int) -> tuple[Score | None, int]:
    """The score whose words begin at `words[at]` ("cp 31", "mate -3", "mate +", each with an
    optional bound after it), and the index after it; None when the words are not a score."""
    if at + 1 >= len(words):
        return None, at
    kind, value = words[at], words[at + 1]
    score: Score
    if kind == "cp":
        try:
            score = Score(cp=int(value))
        except ValueError:
            return None, at
    elif kind == "mate":
        sign = -1 if value.startswith("-") else 1
        if value in ("+", "-"):
            score = Score(mate_sign=sign)
        else:
            try:
                score = Score(mate=int(value), mate_sign=sign)
            except ValueError:
                return None, at
    else:
        return None, at
    at += 2
    if at < len(words) and words[at] in _BOUNDS:
        score = Score(cp=score.cp, mate=score.mate, mate_sign=score.mate_sign, bound=_BOUNDS[words[at]])
        at += 1
    return score, at


def parse_info(text: str, read_pv: PvReader = unchecked_pv) -> Info:
    """An `info` line's fields. Words the grammar does not know (and a known word whose value
    does not parse) are kept in `extras`; `pv` takes the words up to the end of the line."""
    string = None
    # Most lines have no string: the plain test spares them the pattern.
    if "string" in text:
        found = _STRING_WORD.search(text)
        if found is not None:
            string = text[found.end() :]
            text = text[: found.start()]
    words = text.split()
    values: dict[str, object] = {}
    extras: list[str] = []
    at = 0
    count = len(words)
    int_fields = _INT_FIELDS
    while at < count:
        word = words[at]
        name = int_fields.get(word)
        if name is not None and at + 1 < count:
            try:
                values[name] = int(words[at + 1])
                at += 2
                continue
            except ValueError:
                pass
        elif word == "score":
            score, after = parse_score(words, at + 1)
            if score is not None:
                values["score"] = score
                at = after
                continue
        elif word == "currmove" and at + 1 < count:
            try:
                values["currmove"] = Move.from_usi(words[at + 1])
                at += 2
                continue
            except ValueError:
                pass
        elif word == "pv":
            values["pv"], values["pv_error"] = read_pv(words[at + 1 :])
            break
        extras.append(word)
        at += 1
    if string is not None:
        values["string"] = string
    if extras:
        values["extras"] = tuple(extras)
    return Info(**values)  # type: ignore[arg-type]


def parse_id(text: str) -> tuple[str, str] | None:
    """The (field, value) of an `id` line ("name" or "author" and its text), or None."""
    field, _, value = text.partition(" ")
    if field not in ("name", "author"):
        return None
    return field, value.strip()


def parse_option(text: str) -> Option | None:
    """The option an `option` line declares, or None when the line names none. `<empty>` stands
    for empty text, as USI writes it. A named option whose declaration does not read (an unknown
    type, a default or bound that does not fit, a stray word) is kept with type "unknown" and
    the line's text in `raw`, so that it can still be set."""
    words = text.split()
    if len(words) < 2 or words[0] != "name":
        return None
    type_at = words.index("type") if "type" in words else len(words)
    name = " ".join(words[1:type_at])
    if not name:
        return None
    try:
        return _declared_option(name, words[type_at + 1 :])
    except ValueError:
        return Option(name, "unknown", _default_text(words[type_at + 1 :]), raw=text.strip())


def _declared_option(name: str, words: Sequence[str]) -> Option:
    """The option of a declaration's words after `type`; ValueError when they do not read."""
    if not words or words[0] not in _OPTION_TYPES:
        raise ValueError("no known type")
    option_type: OptionType = words[0]  # type: ignore[assignment]
    # Text values of a string or filename run to the end of the line; the other types' words
    # are each one word long.
    free_text = option_type in ("string", "filename")
    default: OptionValue = None
    minimum = maximum = None
    choices: list[str] = []
    rest = words[1:]
    at = 0
    while at < len(rest):
        key = rest[at]
        if key == "default" and free_text:
            default = _text_value(" ".join(rest[at + 1 :]))
            break
        if at + 1 >= len(rest):
            if key != "default":
                raise ValueError(f"{key} without a value")
            default = ""
            break
        value = rest[at + 1]
        if key == "default":
            default = _typed_default(option_type, value)
        elif key == "min":
            minimum = int(value)
        elif key == "max":
            maximum = int(value)
        elif key == "var":
            choices.append(_text_value(value))
        else:
            raise ValueError(f"unknown word {key}")
        at += 2
    if choices and option_type != "combo":
        raise ValueError("var outside a combo")
    if (minimum is not None or maximum is not None) and option_type != "spin":
        raise ValueError("bounds outside a spin")
    option = Option(name, option_type, default, minimum, maximum, tuple(choices))
    # The engine's own default must always be accepted back: one the option refuses (a combo's
    # default that is not a choice, a spin's out of its bounds) means the line does not read.
    if default is not None:
        option.value_text(default)
    return option


def _default_text(words: Sequence[str]) -> str | None:
    """The default of a declaration that does not read, as its text: the words after `default` up
    to the next keyword, or None when it declares none."""
    if "default" not in words:
        return None
    value = []
    for word in words[words.index("default") + 1 :]:
        if word in _KEYWORDS:
            break
        value.append(word)
    return _text_value(" ".join(value))


def _text_value(word: str) -> str:
    return "" if word == "<empty>" else word


def _typed_default(option_type: OptionType, word: str) -> OptionValue:
    if option_type == "check":
        if word not in ("true", "false"):
            raise ValueError(word)
        return word == "true"
    if option_type == "spin":
        return int(word)
    return _text_value(word)


def parse_bestmove(text: str) -> tuple[str, str | None] | None:
    """The move word of a `bestmove` line (a USI move, `resign` or `win`) and its ponder word,
    or None when the line names no move."""
    words = text.split()
    if not words:
        return None
    ponder = words[2] if len(words) >= 3 and words[1] == "ponder" else None
    return words[0], ponder


def parse_checkmate(text: str) -> tuple[MateStatus, tuple[str, ...]]:
    """The status of a `checkmate` answer and, for a mate, the words of its line."""
    words = text.split()
    if not words or words == ["nomate"]:
        return "nomate", ()
    if words == ["timeout"]:
        return "timeout", ()
    if words == ["notimplemented"]:
        return "unsupported", ()
    return "mate", tuple(words)
