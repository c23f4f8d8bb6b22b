"""The layer signals no process group but an engine's own: an engine's process group is numbered by
its process id, which the system may give out again once the process is reaped. Each program here
loses its engine in its own way, then has another process, in a session of its own, take the
engine's number the moment it is free; that process must outlive the program. Made real in a PID
namespace of the test's own, where the next process id can be chosen."""

import json
import subprocess
import sys

import pytest

from engine_helpers import engine_command, engine_env

# Each program loses its engine, prints the engine's number and the number the other process got
# (the same when it took it), then ends normally.
PROGRAM = """
import asyncio, errno, gc, os, signal, subprocess, sys, time
from tavlon.usi import AsyncEngine, Engine

way, system, *command = sys.argv[1:]
if system == "no pidfds":
    def refused(pid, flags=0):
        raise OSError(errno.ENOSYS, "no pidfds")
    os.pidfd_open = refused

async def taken(number):
    # Tried until the number is free, with the loop running meanwhile: another process, in a
    # session of its own, given the number as its id.
    deadline = time.monotonic() + 10
    while True:
        with open("/proc/sys/kernel/ns_last_pid", "w") as last:
            last.write(str(number - 1))
        other = subprocess.Popen(["sleep", "300"], start_new_session=True, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if other.pid == number or time.monotonic() > deadline:
            return other.pid
        other.kill()
        other.wait()
        await asyncio.sleep(0.001)

if way == "asyncio.run returned without quit":
    async def opened():
        return (await AsyncEngine.open(command, timeout=30))._process.pid
    number = asyncio.run(opened())
    gc.collect()
    print(number, asyncio.run(taken(number)))
elif way == "an asyncio engine crashed":
    async def crashed():
        engine = await AsyncEngine.open(command, timeout=30)
        number = engine._process.pid
        os.kill(number, signal.SIGKILL)
        # Taken as soon as it is free: within the layer's wait after the end of the engine's output.
        print(number, await taken(number))
        await asyncio.sleep(0.2)
        await engine.quit()
    asyncio.run(crashed())
else:
    if way == "SIGCHLD ignored":
        # The system reaps the engine's process as it ends: nobody waits for it.
        signal.signal(signal.SIGCHLD, signal.SIG_IGN)
    engine = Engine.open(command, timeout=30)
    number = engine._engine._process.pid
    os.kill(number, signal.SIGKILL)
    print(number, asyncio.run(taken(number)))
    time.sleep(0.2)
"""
# The namespace's first process: runs the program, then says whether the process that took the
# number (its child now) still runs.
INIT = """
import json, os, subprocess, sys
program = subprocess.run(sys.argv[1:], capture_output=True, text=True, timeout=60)
number, other = map(int, program.stdout.split())
try:
    running = os.waitid(os.P_PID, other, os.WEXITED | os.WNOHANG | os.WNOWAIT) is None
except ChildProcessError:
    running = False
print(json.dumps({"status": program.returncode, "stderr": program.stderr, "taken": other == number,
                  "running": running}))
"""
WAYS = ["asyncio.run returned without quit", "a blocking engine crashed", "an asyncio engine crashed",
        "SIGCHLD ignored"]
# Where the system has no pidfds, the process is asked by its id, and a number reaped by someone
# else and taken again by a child of the program's own cannot be told from the engine's.
CASES = [(way, "pidfds") for way in WAYS] + [(way, "no pidfds") for way in WAYS if way != "SIGCHLD ignored"]
NAMESPACE = ["unshare", "--pid", "--fork"]


@pytest.fixture(scope="module")
def namespace():
    """The command that runs its arguments as the first process of a new PID namespace, skipping
    the tests where the machine cannot make one, or choose the next process id in it."""
    probe = [sys.executable, "-c", "open('/proc/sys/kernel/ns_last_pid', 'w').write('100')"]
    try:
        made = subprocess.run([*NAMESPACE, *probe], capture_output=True, text=True, timeout=30)
    except FileNotFoundError:
        pytest.skip("no unshare command to make a PID namespace with")
    if made.returncode != 0:
        pytest.skip(f"cannot make a PID namespace and choose its next process id here: {made.stderr.strip()}")
    return NAMESPACE


@pytest.mark.parametrize(("way", "system"), CASES)
def test_a_number_given_out_again_is_never_signalled(namespace, way, system):
    ran = subprocess.run([*namespace, sys.executable, "-c", INIT, sys.executable, "-c", PROGRAM, way, system,
                          *engine_command()], env=engine_env(), capture_output=True, text=True, timeout=90)
    assert ran.returncode == 0, ran.stderr
    outcome = json.loads(ran.stdout)
    assert (outcome["status"], outcome["taken"], outcome["running"]) == (0, True, True), outcome["stderr"]
    # Nothing of the engine's group was left: the number leads the other process's own group.
    assert "reaped outside the layer" not in outcome["stderr"]
