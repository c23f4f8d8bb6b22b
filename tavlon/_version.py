"""The package's version, as the installed distribution's metadata gives it."""

import importlib.metadata

UNKNOWN = "0+unknown"
"""The version of a checkout imported without being installed: it has no metadata to read, and a
guess from pyproject.toml could be stale against the code it describes."""


def version() -> str:
    """The installed distribution's version, else UNKNOWN."""
    try:
        return importlib.metadata.version("tavlon")
    except importlib.metadata.PackageNotFoundError:
        return UNKNOWN
