"""The tavlon command as its script runs it, sending itself stopping signals at chosen moments, so
that a test puts each signal at one moment rather than at a lucky time. A script of moments runs

    python SCRIPT MOMENT[:N]=SIGNAL... -- COMMAND ARGUMENTS...

Each MOMENT, one of the script's, sends its SIGNAL (SIGINT, SIGTERM or SIGHUP) the Nth time the run
reaches it (the first without N), and says so on standard error as "sent SIGNAL at MOMENT[:N]"
(where it can be written); signals at the same moment go in the order given. A -SIGNAL goes to the
process's whole group, as `kill -SIGNAL -PGID` sends it. A SIGNAL+SIGNAL pair is sent by another
thread, the second a few milliseconds after the first, while this one waits for it in a single call
with the signals blocked: both have arrived, in that order, before this thread handles either, as
when the system hands them to another thread while this one is in a long call. Imported before the
package: the package takes a process whose script is named tavlon for the command, and installs the
command's start-up handlers, as the installed script has it."""

import atexit
import os
import signal
import sys
import threading
import time
import types

sys.argv[0] = "tavlon"


def _sender(word, number, group=False):
    """What sends `number`, to the process or its group: bound to the functions it calls, so that it
    still works while the interpreter tears its modules down."""
    line = f"sent {'-' if group else ''}{signal.Signals(number).name} at {word}\n".encode()
    write = os.write
    kill, pid = (os.killpg, os.getpgid(0)) if group else (os.kill, os.getpid())

    def send():
        try:
            write(2, line)
        except OSError:  # a standard error that cannot be written: the signal goes all the same
            pass
        kill(pid, number)

    return send


# The pair's second signal after its first.
PAIR_GAP_S = 0.005


def _pair_sender(word, first, second):
    """What sends the pair from another thread (see above)."""
    line = f"sent {signal.Signals(first).name}+{signal.Signals(second).name} at {word}\n".encode()
    go = threading.Event()

    def sending():
        go.wait()
        os.kill(os.getpid(), first)
        time.sleep(PAIR_GAP_S)
        os.kill(os.getpid(), second)

    # Started with the signals let through, so that the system hands them to it.
    sender = threading.Thread(target=sending, daemon=True)
    sender.start()

    def send():
        os.write(2, line)
        stopping = {signal.SIGINT, signal.SIGTERM, signal.SIGHUP}
        before = signal.pthread_sigmask(signal.SIG_BLOCK, stopping)
        go.set()
        sender.join()
        signal.pthread_sigmask(signal.SIG_SETMASK, before)

    return send


def on_call(owner, name, reached=lambda *arguments: True):
    """The moment `owner.name` is called with arguments for which `reached` holds; the signal goes
    just before the call."""
    def install(send, nth):
        original = getattr(owner, name)
        seen = 0

        def called(*arguments, **options):
            nonlocal seen
            if seen < nth and reached(*arguments, **options):
                seen += 1
                if seen == nth:
                    send()
            return original(*arguments, **options)

        setattr(owner, name, called)

    return install


class _Collected:
    """Calls `send` as it is collected: held by a module of its own that only sys.modules holds, as
    the interpreter tears the modules down, after it has given up handling signals. (This module
    is held longer: the functions it puts in the command's classes hold its globals.)"""

    def __init__(self, send):
        self._send = send

    def __del__(self):
        self._send()


def _held_until_teardown(send, nth):
    holder = types.ModuleType("_signalled_teardown")
    holder.collected = _Collected(send)
    sys.modules[holder.__name__] = holder


ENDING = {
    # The command's run over: the interpreter calls its exit functions.
    "exiting": lambda send, nth: atexit.register(send),
    # The interpreter tearing its modules down.
    "shutting-down": _held_until_teardown,
}


def run(moments, main):
    """main(ARGUMENTS) run as the command's exit status, the signals of sys.argv installed first."""
    split = sys.argv.index("--")
    # Installed last to first: of two at one moment, the one given first is sent first.
    for word in reversed(sys.argv[1:split]):
        where, _, name = word.partition("=")
        moment, _, nth = where.partition(":")
        first, plus, second = name.partition("+")
        send = (_pair_sender(where, signal.Signals[first], signal.Signals[second]) if plus
                else _sender(where, signal.Signals[name.lstrip("-")], name.startswith("-")))
        moments[moment](send, int(nth or 1))
    sys.exit(main(sys.argv[split + 1:]))
