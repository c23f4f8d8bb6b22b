"""The command's first instruction: a stopping signal (Ctrl-C, SIGTERM, SIGHUP) ends the process at
once, with the command's exit status and a line that says so, until a run takes the signals over.
Only what the handler needs is imported here, so that it is set before any other import."""

import os
import signal
import sys

STOPPING = frozenset((signal.SIGINT, signal.SIGTERM, signal.SIGHUP))
"""The signals that stop a run."""


def started_as_the_command() -> bool:
    """Whether this interpreter was started to run the command, `python -m tavlon` or the
    `tavlon` script, as the package is first imported."""
    if sys.argv[:1] == ["-m"]:
        # While the module -m names is imported, sys.argv[0] is "-m", and the module's name stands
        # before its arguments in the interpreter's own command line.
        named = sys.orig_argv[-len(sys.argv)]
        return named == "tavlon" or named.startswith("-") and named.endswith("mtavlon")
    return os.path.basename(sys.argv[0]) == "tavlon"


def handled() -> list[int]:
    """The stopping signals not ignored: one ignored when the command starts (SIGHUP under nohup,
    SIGINT in a shell's background job) stays ignored."""
    return [number for number in STOPPING if signal.getsignal(number) != signal.SIG_IGN]


def told(number: int) -> str:
    """How the command says the signal `number` stopped it."""
    return "interrupted" if number == signal.SIGINT else f"stopped by {signal.Signals(number).name}"


def stop_at_once(number: int, _: object) -> None:
    """The start-up handler: the line and the exit status of the signal `number`, at once. Outside
    a run nothing is half made: there is nothing to undo."""
    os.write(2, f"tavlon: {told(number)}\n".encode())
    os._exit(128 + number)


def stop_at_once_while_starting() -> None:
    """From the command's first instruction, before its imports, until a run handles them: a
    stopping signal ends the process at once, with its exit status and a line that says so (a
    signal's own action would end it without its status, Ctrl-C with a traceback)."""
    for number in handled():
        signal.signal(number, stop_at_once)
