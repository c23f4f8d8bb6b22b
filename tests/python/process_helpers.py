"""Runs Python code in a fresh interpreter process, and finds processes by their family."""

import os
import pathlib
import subprocess
import sys

# A module built with the sanitizers loads only into a process with their runtime preloaded: the
# sanitizer run of the tests sets these, and a child process needs them as much as the tests do.
_SANITIZER_VARIABLES = ("LD_PRELOAD", "ASAN_OPTIONS", "UBSAN_OPTIONS", "PYTHONMALLOC")


def run_python(code):
    """Runs code in a new interpreter that finds modules where the tests find them and sees no
    other part of the caller's environment."""
    env = {name: os.environ[name] for name in _SANITIZER_VARIABLES if name in os.environ}
    env["PYTHONPATH"] = os.pathsep.join(path for path in sys.path if path)
    return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=env, check=False)


# Where each field stands among those of /proc/PID/stat after the command's parenthesis.
_STAT_FIELDS = {"parent": 1, "group": 2, "session": 3}


def processes_with(field, value, *, zombies=False):
    """The ids of the processes whose `field` ("parent", "group" or "session") is `value`;
    zombies left out unless `zombies`."""
    index = _STAT_FIELDS[field]
    found = []
    for entry in pathlib.Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            fields = (entry / "stat").read_text().rpartition(")")[2].split()
        except OSError:
            continue
        if int(fields[index]) == value and (zombies or fields[0] != "Z"):
            found.append(int(entry.name))
    return found
