"""What a run tells on standard error: each failure, a progress bar on a terminal, the summary."""

from collections.abc import Iterable
from typing import TYPE_CHECKING

from tavlon.cli.stderr import STDERR, tell

if TYPE_CHECKING:
    from tavlon.cli.bar import Bar


def counted(number: int, noun: str) -> str:
    """The number with its noun, plural unless the number is 1: "1 file", "0 files", "2 rows"."""
    return f"{number} {noun}" if number == 1 else f"{number} {noun}s"


class Progress:
    """Files done of the total with what they gave (rows, files or moves: `unit`, in the singular),
    their rate and the time left, as a bar that shows only when standard error is a terminal and
    the run is not quiet."""

    def __init__(self, unit: str, quiet: bool) -> None:
        self._unit = unit
        self._written = 0
        self._shows = not quiet and STDERR.isatty()
        self._bar: Bar | None = None

    def over[T](self, items: Iterable[T]) -> Iterable[T]:
        """The files of the run; when the bar shows, all found before it starts: their number is
        the bar's total. Else they are found as the run takes them."""
        if not self._shows:
            return items
        items = list(items)
        self._start(len(items), "file")
        return items

    def _start(self, total: int, unit: str) -> None:
        """The bar drawn, `total` of `unit` to come."""
        from tavlon.cli.bar import Bar  # imported only for a bar that shows: tqdm takes a while

        self._bar = Bar(total=total, unit=unit, file=STDERR, dynamic_ncols=True)

    def advance(self, files: int, written: int) -> None:
        """More files done, which gave `written` more rows (files, moves)."""
        self._written += written
        if self._bar is not None:
            self._bar.set_postfix_str(counted(self._written, self._unit), refresh=False)
            self._bar.update(files)

    def tell(self, line: str) -> None:
        """A line on standard error, above the bar while it shows (see tavlon.cli.stderr)."""
        if self._bar is None:
            tell(line)
        else:
            self._bar.write(line, file=STDERR)

    def close(self) -> None:
        if self._bar is not None:
            self._bar.close()

    def __enter__(self) -> "Progress":
        return self

    def __exit__(self, *_: object) -> None:
        self.close()
