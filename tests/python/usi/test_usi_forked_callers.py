"""An engine is the process's that opened it. Called from a process forked from that one (an
`os.fork` child, a worker of a fork pool using a module-level engine), every call raises at once
that the engine belongs to another process and `quit` returns at once, with either front end;
nothing reaches the parent's engine (its transcript of lines received is unchanged) and it plays
after."""

import json
import subprocess
import sys

import pytest

from engine_helpers import engine_command, engine_env

# The program opens an engine, has each method called in a child of its own, then has the
# engine play; it prints what each call did, whether the engine received anything meanwhile and
# whether it played. A call that gives no answer within the program's own bound is "no answer".
PROGRAM = """
import asyncio, json, multiprocessing, os, select, sys, time
from tavlon import Board
from tavlon.usi import AsyncEngine, Engine, EngineError, Limit

front, way, transcript, *command = sys.argv[1:]
BOUND_S = 30
DEPTH = Limit(depth=1)
ARGUMENTS = {"ready": (), "play": (Board(), DEPTH), "analyse": (Board(), DEPTH), "quit": ()}
ENGINE = None

def outcome(run):
    try:
        run()
    except EngineError as error:
        return "refused" if "belongs to another process" in str(error) else f"EngineError: {error}"
    except BaseException as error:
        return f"{type(error).__name__}: {error}"
    return "returned"

def called(method):
    call = lambda: getattr(ENGINE, method)(*ARGUMENTS[method])
    return outcome(call if front == "blocking" else lambda: asyncio.run(call()))

def in_forked_children():
    children = {}
    for method in ARGUMENTS:
        read, write = os.pipe()
        pid = os.fork()
        if pid == 0:
            os.write(write, called(method).encode())
            # A blocking program's child ends as a program does, its exit hooks and finalizers run;
            # one forked inside a coroutine ends at once, as a multiprocessing child does.
            if front == "blocking":
                sys.exit(0)
            os._exit(0)
        os.close(write)
        children[method] = (pid, read)
    deadline = time.monotonic() + BOUND_S
    outcomes = {}
    for method, (pid, read) in children.items():
        if select.select([read], [], [], max(deadline - time.monotonic(), 0))[0]:
            outcomes[method] = os.read(read, 65536).decode()
        else:
            outcomes[method] = "no answer"
            os.kill(pid, 9)
        os.close(read)
        os.waitpid(pid, 0)
    return outcomes

def in_pool_workers():
    pool = multiprocessing.get_context("fork").Pool(len(ARGUMENTS))
    pending = {method: pool.apply_async(called, (method,)) for method in ARGUMENTS}
    deadline = time.monotonic() + BOUND_S
    outcomes = {}
    for method, result in pending.items():
        try:
            outcomes[method] = result.get(max(deadline - time.monotonic(), 0))
        except multiprocessing.TimeoutError:
            outcomes[method] = "no answer"
    if "no answer" in outcomes.values():
        pool.terminate()
    else:
        pool.close()
    pool.join()
    return outcomes

def received():
    with open(transcript) as lines:
        return lines.read()

def report(outcomes, untouched, played):
    print(json.dumps({"outcomes": outcomes, "untouched": untouched, "played": played}))

command += ["--transcript", transcript]
in_children = in_forked_children if way == "os.fork" else in_pool_workers
if front == "blocking":
    ENGINE = Engine.open(command, timeout=30)
    before = received()
    outcomes = in_children()
    untouched = received() == before
    report(outcomes, untouched, ENGINE.play(Board(), DEPTH).move is not None)
    ENGINE.quit()
else:
    async def main():
        global ENGINE
        ENGINE = await AsyncEngine.open(command, timeout=30)
        before = received()
        outcomes = in_children()
        untouched = received() == before
        report(outcomes, untouched, (await ENGINE.play(Board(), DEPTH)).move is not None)
        await ENGINE.quit()
    asyncio.run(main())
"""
EXPECTED = {"ready": "refused", "play": "refused", "analyse": "refused", "quit": "returned"}


@pytest.mark.parametrize("way", ["os.fork", "fork pool worker"])
@pytest.mark.parametrize("front", ["blocking", "asyncio"])
def test_a_call_from_a_forked_process_is_refused_at_once(tmp_path, front, way):
    # Forking a program with threads is deprecated, and the warning printed: not what is tested.
    ran = subprocess.run([sys.executable, "-W", "ignore::DeprecationWarning", "-c", PROGRAM, front, way,
                          str(tmp_path / "transcript"), *engine_command()], env=engine_env(),
                         capture_output=True, text=True, timeout=120)
    assert (ran.returncode, ran.stderr) == (0, "")
    assert json.loads(ran.stdout) == {"outcomes": EXPECTED, "untouched": True, "played": True}
