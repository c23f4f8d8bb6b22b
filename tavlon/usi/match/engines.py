"""Engines as a match starts them: options given as text (as the command line has them) are
read by the type each engine declares, and set before the engine is first made ready, so that
an engine allocates its hash and threads once, at the size asked for."""

from collections.abc import Mapping

from tavlon.usi.match.config import EngineSpec
from tavlon.usi.options import Option, OptionValue
from tavlon.usi.session import AsyncEngine


def typed_value(option: Option | None, value: OptionValue) -> OptionValue:
    """A text value as the option's type takes it: a check from true/false, a spin from an
    integer, a button from any text; other values, and options the engine does not declare, as
    they are (the layer then names what it refuses)."""
    if option is None or not isinstance(value, str):
        return value
    if option.type == "check" and value.lower() in ("true", "false"):
        return value.lower() == "true"
    if option.type == "spin":
        try:
            return int(value)
        except ValueError:
            return value
    if option.type == "button":
        return None
    return value


class MatchEngine(AsyncEngine):
    """An `AsyncEngine` whose options may be given as text."""

    async def configure(self, options: Mapping[str, OptionValue]) -> None:
        """Sets options as `AsyncEngine.configure` does, text values read by their declared type."""
        declared = {name.casefold(): option for name, option in self.options.items()}
        await super().configure({name: typed_value(declared.get(name.casefold()), value)
                                 for name, value in options.items()})


async def open_engine(spec: EngineSpec, timeout: float) -> AsyncEngine:
    """Starts an engine of the match with its options set."""
    return await MatchEngine.open(spec.command, cwd=spec.cwd, env=spec.env, options=dict(spec.options),
                                  timeout=timeout, label=spec.label())
