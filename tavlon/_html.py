"""The pieces every notebook view is built of: escaped text, and tables of text cells. The markup
is well-formed XML as well as HTML, so that a view can be read back by an XML parser."""

from __future__ import annotations

import html
from collections.abc import Iterable, Sequence

# Comments hold line breaks and the cells keep them.
_CELL = '<td style="white-space: pre-wrap; text-align: left">{}</td>'


def text(value: object) -> str:
    """The value's text, escaped for HTML and XML."""
    return html.escape(str(value))


def table(css_class: str, heads: Sequence[str], rows: Iterable[Sequence[object]]) -> str:
    """A table of a header row and rows of cells, each cell's text escaped (None shows empty)."""
    head = "".join(f"<th>{text(name)}</th>" for name in heads)
    body = "".join("<tr>" + "".join(_CELL.format("" if cell is None else text(cell)) for cell in row) + "</tr>"
                   for row in rows)
    return f'<table class="{css_class}"><thead><tr>{head}</tr></thead><tbody>{body}</tbody></table>'


def fields(css_class: str, pairs: Iterable[tuple[str, object]]) -> str:
    """A table of names and values, a row each."""
    body = "".join(f"<tr><th>{text(name)}</th>{_CELL.format(text(value))}</tr>" for name, value in pairs)
    return f'<table class="{css_class}"><tbody>{body}</tbody></table>'


def seconds(milliseconds: int | None) -> str | None:
    """A time as minutes and seconds, with milliseconds where it has them: 1:05, 0:03.250."""
    if milliseconds is None:
        return None
    minutes, rest = divmod(milliseconds, 60_000)
    whole, fraction = divmod(rest, 1000)
    return f"{minutes}:{whole:02}" + (f".{fraction:03}" if fraction else "")
