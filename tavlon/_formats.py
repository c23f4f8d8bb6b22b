"""Record formats by file extension."""

import os

# Lower-cased extension to format; a folder is searched for these alone.
FORMAT_OF_EXTENSION = {".kif": "kif", ".kifu": "kif", ".ki2": "ki2", ".ki2u": "ki2", ".csa": "csa", ".jkf": "jkf"}


def record_format(path: str) -> str | None:
    """"kif", "ki2", "csa" or "jkf" by the path's extension in any letter case, else None."""
    return FORMAT_OF_EXTENSION.get(os.path.splitext(path)[1].lower())
