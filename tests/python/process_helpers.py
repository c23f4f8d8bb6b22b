"""Runs Python code in a fresh interpreter process."""

import os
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
