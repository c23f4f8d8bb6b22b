"""The tavlon command as its script runs it, sending itself stopping signals at chosen moments of a
match, so that a test puts each signal at one moment rather than at a lucky time:

    python signalled_command.py MOMENT=SIGNAL... -- match ARGUMENTS...

Each MOMENT, one of MOMENTS, sends its SIGNAL (SIGINT, SIGTERM or SIGHUP) the first time the run
reaches it, and says so on standard error as "sent SIGNAL at MOMENT"."""

import atexit
import functools
import os
import signal
import sys

# The package takes a process whose script is named tavlon for the command as it is imported, and
# installs the command's start-up handlers, as the installed script has it.
sys.argv[0] = "tavlon"

from tavlon.cli import main  # noqa: E402
from tavlon.cli import match as match_command  # noqa: E402
from tavlon.cli.match_outputs import Results  # noqa: E402
from tavlon.usi.match import scheduler  # noqa: E402


def _sender(moment, number):
    """What sends `number` at `moment`: bound to the functions it calls, so that it still works
    while the interpreter tears its modules down."""
    line = f"sent {signal.Signals(number).name} at {moment}\n".encode()
    write, kill, pid = os.write, os.kill, os.getpid()

    def send():
        write(2, line)
        kill(pid, number)

    return send


def _on_call(owner, name, reached=lambda *arguments: True):
    """The moment `owner.name` is first called with arguments for which `reached` holds; the
    signal goes just before the call."""
    def install(send):
        original = getattr(owner, name)

        def called(*arguments):
            if reached(*arguments):
                setattr(owner, name, original)
                send()
            return original(*arguments)

        setattr(owner, name, called)

    return install


class _Collected:
    """Calls `send` as it is collected: held by this module, while the interpreter tears the modules
    down, after it has given up handling signals."""

    def __init__(self, send):
        self._send = send

    def __del__(self):
        self._send()


_HELD = []


MOMENTS = {
    # The command line read, its openings among it: no output is made yet.
    "reading": _on_call(match_command, "config_of"),
    # The outputs made, no engine started.
    "starting": _on_call(match_command, "_play"),
    # The first game ended: the call writes its record and counts it.
    "game-ended": _on_call(scheduler.Match, "_finish", lambda match, game, played: game.number == 1),
    # The engines of the games abandoned told to quit, and given their moment to.
    "quitting": _on_call(scheduler, "_quit_all", lambda engines, timeout=None: timeout is not None),
    # The results told already, as the run returns its exit status.
    "returning": _on_call(Results, "tell", lambda results, status: results.told),
    # The command's run over: the interpreter calls its exit functions.
    "exiting": lambda send: atexit.register(send),
    # The interpreter tearing its modules down.
    "shutting-down": lambda send: _HELD.append(_Collected(send)),
}


if __name__ == "__main__":
    split = sys.argv.index("--")
    for word in sys.argv[1:split]:
        moment, _, name = word.partition("=")
        MOMENTS[moment](_sender(moment, signal.Signals[name]))
    sys.exit(main(sys.argv[split + 1:]))
