"""The package's version, as the installed distribution's metadata gives it."""

import importlib.metadata

# A checkout imported without being installed has no metadata to read; its version is not known,
# and a guess from pyproject.toml could be stale against the code it describes.
UNKNOWN = "0+unknown"


def version() -> str:
    try:
        return importlib.metadata.version("tavlon")
    except importlib.metadata.PackageNotFoundError:
        return UNKNOWN
