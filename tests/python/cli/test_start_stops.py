"""The command stopped as it starts, before its run takes the signals: from the package's first
line, the first signal's exit status and its one line, never a traceback through the package."""

import os
import signal
import textwrap
import time

import pytest

from cli_helpers import environment
from fault_helpers import RUN_TIMEOUT, finish, games, start, wait_for

_TOLD = {signal.SIGINT: "interrupted", signal.SIGTERM: "stopped by SIGTERM", signal.SIGHUP: "stopped by SIGHUP"}

# Puts the command at one moment of its start, as TAVLON_TEST_AT says, the file TAVLON_TEST_HELD
# made once it is there:
# - first-line: the package's first import, as it begins, where a Ctrl-C is sent (by a trace
#   function, whose exception the statement raises);
# - startup: the package's own first module read, held until the file TAVLON_TEST_GO appears;
# - pair:A+B: the import of numpy, where another thread sends A, then B a few milliseconds later,
#   while this one waits for it with the signals blocked (both arrive before it handles either);
# - second:B: the import of numpy, held until a signal comes; as the start-up handler exits, B
#   is sent and handled first.
SITE = textwrap.dedent("""
    import linecache, os, signal, sys, threading, time

    at, _, argument = os.environ["TAVLON_TEST_AT"].partition(":")
    stopping = {signal.SIGINT, signal.SIGTERM, signal.SIGHUP}

    def held():
        open(os.environ["TAVLON_TEST_HELD"], "w").close()

    def pair(first, second):
        go = threading.Event()
        def sending():
            go.wait()
            os.kill(os.getpid(), first)
            time.sleep(0.005)
            os.kill(os.getpid(), second)
        sender = threading.Thread(target=sending)
        sender.start()
        before = signal.pthread_sigmask(signal.SIG_BLOCK, stopping)
        go.set()
        sender.join()
        held()
        signal.pthread_sigmask(signal.SIG_SETMASK, before)

    def second_at_exit(number):
        real = os._exit
        def exiting(status):
            os._exit = real
            os.kill(os.getpid(), number)
            signal.pthread_sigmask(signal.SIG_BLOCK, ())  # handles what is pending
            real(status)
        os._exit = exiting
        held()
        # Short sleeps, not pause(): a signal just after the file is made is handled as one ends.
        while True:
            time.sleep(0.01)

    class HoldAt:
        def find_spec(self, name, path=None, target=None):
            if at == "startup" and name == "tavlon._startup":
                sys.meta_path.remove(self)
                held()
                while not os.path.exists(os.environ["TAVLON_TEST_GO"]):
                    time.sleep(0.001)
            elif at != "startup" and name == "numpy":
                sys.meta_path.remove(self)
                if at == "pair":
                    pair(*(signal.Signals[word] for word in argument.split("+")))
                else:
                    second_at_exit(signal.Signals[argument])

    def first_statement(frame, event, argument):
        if not frame.f_code.co_filename.endswith(os.path.join("tavlon", "__init__.py")):
            return None

        def at_line(frame, event, argument):
            words = linecache.getline(frame.f_code.co_filename, frame.f_lineno).split()
            if event == "line" and words[:1] in (["import"], ["from"]):
                sys.settrace(None)
                frame.f_trace = None
                held()
                os.kill(os.getpid(), signal.SIGINT)
                signal.pthread_sigmask(signal.SIG_BLOCK, ())  # handles it: KeyboardInterrupt
            return at_line

        return at_line

    if at == "first-line":
        sys.settrace(first_statement)
    sys.meta_path.insert(0, HoldAt())
""")


def held_command(tmp_path, at):
    """The command over a few games, held at the moment `at` (see SITE) once it is there."""
    folder = games(tmp_path / "games", 3)
    (tmp_path / "site").mkdir()
    (tmp_path / "site" / "sitecustomize.py").write_text(SITE)
    env = environment()
    env["PYTHONPATH"] = os.pathsep.join([str(tmp_path / "site"), env["PYTHONPATH"]])
    env.update(TAVLON_TEST_AT=at, TAVLON_TEST_HELD=str(tmp_path / "held"), TAVLON_TEST_GO=str(tmp_path / "go"))
    process = start(["hcpe", folder, "-o", tmp_path / "rows"], env=env)
    wait_for(lambda: (tmp_path / "held").exists() or process.poll() is not None)
    return process


def test_ctrl_c_at_the_package_s_first_import(tmp_path):
    process = held_command(tmp_path, "first-line")
    assert finish(process) == (128 + signal.SIGINT, ["tavlon: interrupted"])
    assert not (tmp_path / "rows").exists()


@pytest.mark.parametrize("number", [signal.SIGINT, signal.SIGTERM])
def test_a_signal_as_the_package_reads_its_first_module(tmp_path, number):
    """Between the package's first line and the start-up handler's being set."""
    process = held_command(tmp_path, "startup")
    os.kill(process.pid, number)
    (tmp_path / "go").touch()
    assert finish(process) == (128 + number, [f"tavlon: {_TOLD[number]}"])
    assert not (tmp_path / "rows").exists()


@pytest.mark.parametrize("pair", [(signal.SIGTERM, signal.SIGINT), (signal.SIGINT, signal.SIGTERM),
                                  (signal.SIGTERM, signal.SIGHUP)])
def test_two_signals_as_the_command_starts_decided_by_their_arrival(tmp_path, pair):
    process = held_command(tmp_path, "pair:" + "+".join(signal.Signals(number).name for number in pair))
    assert finish(process) == (128 + pair[0], [f"tavlon: {_TOLD[pair[0]]}"])


@pytest.mark.parametrize(("first", "second"), [(signal.SIGINT, signal.SIGTERM), (signal.SIGTERM, signal.SIGINT)])
def test_a_signal_once_the_start_up_handler_has_begun_changes_nothing(tmp_path, first, second):
    process = held_command(tmp_path, f"second:{signal.Signals(second).name}")
    os.kill(process.pid, first)
    assert finish(process) == (128 + first, [f"tavlon: {_TOLD[first]}"])


# Ctrl-C's moments over the command's first 80 ms: a handful in every test run, as many as
# TAVLON_TEST_START_SWEEP asks for on request.
SWEEP = int(os.environ.get("TAVLON_TEST_START_SWEEP", "0")) or 8


def test_ctrl_c_over_the_first_milliseconds(tmp_path):
    """Before the package's first line a Ctrl-C is the interpreter's own (its traceback, through
    none of the package's files); from it on, the command's line and exit status."""
    folder = games(tmp_path / "games", 3)
    told = 0
    for point in range(SWEEP):
        delay = 0.080 * point / max(1, SWEEP - 1)
        # An output of its own: on a busy machine the test's sleep may outlast a whole run, which
        # writes it.
        output = tmp_path / f"rows{point}"
        process = start(["hcpe", folder, "-o", output])
        time.sleep(delay)
        process.send_signal(signal.SIGINT)
        status, err = finish(process, timeout=RUN_TIMEOUT)
        where = f"Ctrl-C {delay * 1000:.0f} ms in: {status}, {err}"
        assert not any(os.sep + "tavlon" + os.sep in line for line in err), where
        if status == 128 + signal.SIGINT:
            assert err == ["tavlon: interrupted"], where
            told += 1
        elif status == 0:
            assert err[-1].endswith("rows written"), where
        else:
            # Before the interpreter set its own handler, the signal's action; after, its traceback
            # (its start-up's own failure as it imports the site module).
            assert status in (-signal.SIGINT, 1) and (not err or "KeyboardInterrupt" in err), where
        assert not output.exists() or status == 0, where
    print(f"start-up sweep: {told} of {SWEEP} told by the command")
