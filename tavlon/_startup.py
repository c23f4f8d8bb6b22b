"""The command's first instruction: a stopping signal (Ctrl-C, SIGTERM, SIGHUP) ends the process at
once, with the command's exit status and a line that says so, until a run takes the signals over.
Only modules the interpreter has loaded before the package are used here (the signal module builds
its enums, which took up to 60 ms on a loaded machine), so that the handler is set at once."""

import os
import sys

TYPE_CHECKING = False
"""True for type checkers only (typing, which holds the usual one, is not loaded yet)."""
if TYPE_CHECKING:
    # Type checkers know the signal module, whose functions are _signal's with enums around them.
    import signal as _signal
else:
    import _signal

_NAMES: dict[int, str] = {_signal.SIGHUP: "SIGHUP", _signal.SIGINT: "SIGINT", _signal.SIGTERM: "SIGTERM"}

STOPPING = frozenset(_NAMES)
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
    return [number for number in sorted(STOPPING) if _signal.getsignal(number) != _signal.SIG_IGN]


def told(number: int) -> str:
    """How the command says the signal `number` stopped it."""
    return "interrupted" if number == _signal.SIGINT else f"stopped by {_NAMES.get(number, f'signal {number}')}"


class Arrivals:
    """The stopping signals in the order they arrived. The interpreter runs the handlers of the
    signals received since it last looked in the order of their numbers, whichever came first, but
    its own handler writes each signal's number to the wake-up descriptor as it comes, in whatever
    thread takes it: that descriptor is a pipe of this object's."""

    def __init__(self) -> None:
        self._read, self._write = os.pipe2(os.O_NONBLOCK | os.O_CLOEXEC)
        # Per signal: the bytes read whose handler is yet to run, and the arrivals told before
        # their byte was read (the byte, when it comes, is no new arrival).
        self._unhandled = dict.fromkeys(STOPPING, 0)
        self._owed = dict.fromkeys(STOPPING, 0)

    def watch(self) -> int:
        """The signals' numbers written here from now on; the descriptor written before."""
        return _signal.set_wakeup_fd(self._write, warn_on_full_buffer=False)

    def arrived(self, number: int) -> list[int]:
        """The stopping signals arrived since the last call, in the order they came, as the handler
        of `number` runs: `number` itself among them when no byte was read for it (another
        descriptor was watched, or the thread that took it is yet to write its byte)."""
        new = []
        for byte in self._bytes():
            if byte not in STOPPING:
                continue
            if self._owed[byte]:
                self._owed[byte] -= 1
            else:
                self._unhandled[byte] += 1
                new.append(byte)
        # One call handles every arrival of its signal since the last.
        if number in STOPPING and not self._unhandled[number]:
            self._owed[number] += 1
            new.append(number)
        self._unhandled[number] = 0
        return new

    def _bytes(self) -> bytes:
        chunks = []
        while True:
            try:
                chunk = os.read(self._read, 256)
            except BlockingIOError:
                break
            if not chunk:
                break
            chunks.append(chunk)
        return b"".join(chunks)


_arrivals: Arrivals | None = None


def arrivals() -> Arrivals:
    """The process's record of arrivals, made on the first call."""
    global _arrivals
    if _arrivals is None:
        _arrivals = Arrivals()
    return _arrivals


# Set by the start-up handler as it begins: a signal after, even one handled within it, changes nothing.
_stopping = False


def stop_at_once(number: int, _: object) -> None:
    """The start-up handler: the line and the exit status of the first signal to arrive, at once.
    Outside a run nothing is half made: there is nothing to undo."""
    global _stopping
    if _stopping:
        return
    _stopping = True
    first = (arrivals().arrived(number) or [number])[0]
    try:
        os.write(2, f"tavlon: {told(first)}\n".encode())
    except OSError:  # standard error closed, or its reader gone
        pass
    os._exit(128 + first)


def _standard_descriptors_open() -> None:
    """A standard descriptor closed as the command starts (`2>&-`) opened on /dev/null: else the
    first file the command opens takes its number, and what is meant for standard error (the
    start-up handler's line) lands in that file."""
    for descriptor in (0, 1, 2):
        try:
            os.fstat(descriptor)
        except OSError:
            # The lowest number free: this one, those below being open.
            opened = os.open(os.devnull, os.O_RDWR)
            if opened != descriptor:
                os.dup2(opened, descriptor)
                os.close(opened)
            else:
                os.set_inheritable(descriptor, True)


def stop_at_once_while_starting(held: set[int] | None) -> None:
    """From the command's first instruction, before its imports, until a run handles them: a
    stopping signal ends the process at once, with its exit status and a line that says so (a
    signal's own action would end it without its status, Ctrl-C with a traceback). The signals
    were held since the package's first line, in any process (`held`: the mask before); those
    that came meanwhile are let through once the handler is set, the system's way: the higher
    number first. `held` is None when a Ctrl-C came before they were held: the first, it is
    told in the command, raised elsewhere."""
    command = started_as_the_command()
    if command:
        _standard_descriptors_open()
        arrivals().watch()
        for number in handled():
            _signal.signal(number, stop_at_once)
    if held is not None:
        _signal.pthread_sigmask(_signal.SIG_SETMASK, held)
        return
    if command:
        stop_at_once(_signal.SIGINT, None)
    _signal.pthread_sigmask(_signal.SIG_UNBLOCK, STOPPING)
    raise KeyboardInterrupt
