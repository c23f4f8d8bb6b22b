"""An engine's options as it declares them, and the check of a value against that declaration."""

from __future__ import annotations

from collections.abc import Mapping
from dataclasses import dataclass
from typing import Literal

# Literal unions are spelled one value at a time: at run time that is a Union, as stubtest expects.
OptionType = (
    Literal["check"] | Literal["spin"] | Literal["combo"] | Literal["button"] | Literal["string"] | Literal["filename"]
    | Literal["unknown"]
)
OptionValue = bool | int | str | None


@dataclass(frozen=True, slots=True)
class Option:
    """One `option` line: the option's `name`, `type`, `default` (a bool for a check, an int
    for a spin, text otherwise, None when not declared), `min`/`max` of a spin and the
    `choices` of a combo.

    A line the layer cannot read whole (a type it does not know, a default the type would refuse
    or a bound that is no number, a word out of place such as a spin's `var`) is kept with type
    "unknown", its default as text and its text after `option` in `raw`; such an option takes any
    one line of text (or an integer), sent as given. A spin whose `min` is above its `max` takes
    any integer."""

    name: str
    type: OptionType
    default: OptionValue = None
    min: int | None = None
    max: int | None = None
    choices: tuple[str, ...] = ()
    raw: str | None = None

    def value_text(self, value: OptionValue) -> str | None:
        """The value as `setoption` writes it (None for a button, which takes none); raises
        ValueError naming the option when the declaration does not allow the value."""
        if self.type == "button":
            if value not in (None, True):
                raise ValueError(f"option {self.name!r} is a button and takes no value, not {value!r}")
            return None
        if self.type == "check":
            if not isinstance(value, bool):
                raise ValueError(f"option {self.name!r} is a check and takes True or False, not {value!r}")
            return "true" if value else "false"
        if self.type == "spin":
            if isinstance(value, bool) or not isinstance(value, int):
                raise ValueError(f"option {self.name!r} is a spin and takes an integer, not {value!r}")
            outside = (self.min is not None and value < self.min) or (self.max is not None and value > self.max)
            if outside and not self._bounds_inverted():
                raise ValueError(f"option {self.name!r} takes {self.min}..{self.max}, not {value}")
            return str(value)
        if self.type == "unknown" and isinstance(value, int) and not isinstance(value, bool):
            return str(value)
        if not isinstance(value, str) or "\n" in value or "\r" in value:
            raise ValueError(f"option {self.name!r} takes one line of text, not {value!r}")
        if self.type == "combo" and value not in self.choices:
            raise ValueError(f"option {self.name!r} takes one of {list(self.choices)}, not {value!r}")
        return value

    def _bounds_inverted(self) -> bool:
        """Whether the declaration puts `min` above `max`, so that no value is range-checked."""
        return self.min is not None and self.max is not None and self.min > self.max

    def declaration_fault(self) -> str | None:
        """What the layer could not take from the declaration, said for a warning, or None."""
        if self.type == "unknown":
            return f"could not be read, kept as text: {self.raw}"
        if self.type == "spin" and self._bounds_inverted():
            return f"declares min {self.min} above max {self.max}: values are not range-checked"
        return None


def given_values(options: Mapping[str, OptionValue]) -> dict[str, OptionValue]:
    """The values of a caller's mapping, read once into a dict of the layer's own: the mapping may
    work them out as it is read, and what it raises then is the caller's to catch, so the blocking
    front end reads it on the caller's thread, before the call is handed over."""
    return dict(options.items())


def setoption_commands(declared: Mapping[str, Option], values: Mapping[str, OptionValue]) -> list[str]:
    """The `setoption` lines for `values`, every one checked before any is returned: an option the
    engine did not declare (names compare without case) or a value it does not allow raises
    ValueError naming the option."""
    by_folded_name = {name.casefold(): option for name, option in declared.items()}
    commands = []
    for name, value in values.items():
        option = by_folded_name.get(name.casefold())
        if option is None:
            raise ValueError(f"the engine has no option {name!r}")
        text = option.value_text(value)
        command = f"setoption name {option.name}"
        commands.append(command if text is None else f"{command} value {text}")
    return commands
