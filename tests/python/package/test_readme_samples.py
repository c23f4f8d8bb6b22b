"""The README's Python samples run as written, each as a script of its own, as a reader pastes it:
a process pool's workers import the script that made them."""

import os
import pathlib
import shlex
import shutil
import subprocess
import sys

import pytest
from markdown_it import MarkdownIt

# The engine tests' helpers: the test engine and the environment it runs in.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "usi"))

from engine_helpers import engine_command, engine_env  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[3]
BUILD = pathlib.Path(os.environ.get("TAVLON_BUILD_DIR", ROOT / "build")).resolve()
FLOODGATE = ROOT / "tests" / "data" / "records" / "csa"
# A hang guard only.
RUN_TIMEOUT = 120


def python_samples():
    """The README's Python code blocks by their first line."""
    tokens = MarkdownIt().parse((ROOT / "README.md").read_text(encoding="utf-8"))
    return {token.content.splitlines()[0]: token.content for token in tokens
            if token.type in ("code_block", "fence") and token.content.startswith(("import ", "from ", "def "))}


# Each sample that runs here by its first line, with the folders it reads. The match sample runs
# below; the others drive an engine of the reader's (tavlon.usi), which the tests of tavlon.usi
# cover with their own engines.
RUNS = {
    "import concurrent.futures": {},
    "import tavlon": {},
    "import pathlib": {"floodgate": FLOODGATE},
}
MATCH = "from tavlon.usi import EngineSpec, Match, MatchConfig, MatchTimeControl, elo_from_wdl"


def test_every_python_sample_runs_here_or_drives_engines():
    samples = python_samples()
    assert {*RUNS, MATCH} <= set(samples)
    assert all("tavlon.usi" in block for first_line, block in samples.items() if first_line not in RUNS)


def run_sample(folder, first_line):
    script = folder / "sample.py"
    script.write_text(python_samples()[first_line], encoding="utf-8")
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([str(BUILD / "python"), str(ROOT)]))
    return subprocess.run([sys.executable, str(script)], cwd=folder, env=env, capture_output=True, text=True,
                          timeout=RUN_TIMEOUT)


@pytest.mark.parametrize("first_line", RUNS)
def test_a_sample_runs_as_written(tmp_path, first_line):
    for name, folder in RUNS[first_line].items():
        shutil.copytree(folder, tmp_path / name)
    done = run_sample(tmp_path, first_line)
    assert (done.returncode, done.stderr) == (0, "")


# The sample sets Threads, which the test engine declares only when told.
TEST_ENGINE = engine_command("--declare", "name Threads type spin default 1 min 1 max 512")
# The engines the match sample names: the test engine, the old one resigning at once so that
# every game is a move or two; or both the engine TAVLON_TEST_ENGINE names (YaneuraOu's material
# edition, which the sample's options are for).
REAL_ENGINE = os.environ.get("TAVLON_TEST_ENGINE")
ENGINES = {
    "test engine": {"engine-new": TEST_ENGINE, "engine-old": [*TEST_ENGINE, "--script", "bestmove resign"]},
    "TAVLON_TEST_ENGINE": {"engine-new": [REAL_ENGINE], "engine-old": [REAL_ENGINE]} if REAL_ENGINE else None,
}


def launcher(path, command):
    """A script at `path` that runs the engine's command in the environment the test engine needs
    (in the sanitized run, the plain build's, without the sanitizer's runtime)."""
    env = engine_env()
    unset = [f"-u {name}" for name in os.environ if name not in env]
    # The sample runs in a folder of its own: the paths found from the tests' folder, made absolute.
    paths = os.pathsep.join(map(os.path.abspath, env["PYTHONPATH"].split(os.pathsep)))
    path.write_text(f"#!/bin/sh\nexec env {' '.join(unset)} PYTHONPATH={shlex.quote(paths)} {shlex.join(command)}\n")
    path.chmod(0o755)


@pytest.mark.parametrize("engines", ENGINES)
def test_the_match_sample_plays_its_games(tmp_path, engines):
    if ENGINES[engines] is None:
        pytest.skip("TAVLON_TEST_ENGINE names no engine")
    for name, command in ENGINES[engines].items():
        launcher(tmp_path / name, command)
    done = run_sample(tmp_path, MATCH)
    assert (done.returncode, done.stderr) == (0, "")
    lines = done.stdout.splitlines()
    assert sorted(int(line.split()[0]) for line in lines[:-1]) == list(range(1, 21)), done.stdout
    assert lines[-1].startswith("EloEstimate(elo=70.43")
