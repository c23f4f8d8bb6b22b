"""The README's code blocks: each names its language, and each Python block runs as written, as a
script of its own, as a reader pastes it (a process pool's workers import the script that made
them), in a folder holding what the samples name: the floodgate records and the engines."""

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

# What a block may hold: a Python sample, shell commands, or what a command printed.
LANGUAGES = {"python", "sh", "text"}


def code_blocks():
    """The README's code blocks, as markdown-it parses them."""
    tokens = MarkdownIt().parse((ROOT / "README.md").read_text(encoding="utf-8"))
    return [token for token in tokens if token.type in ("code_block", "fence")]


def python_samples():
    """The README's Python blocks by their first line."""
    return {token.content.splitlines()[0]: token.content for token in code_blocks() if token.info == "python"}


# The samples with tests of their own, which look at what they print or write.
MATCH = "from tavlon.usi import EngineSpec, Match, MatchConfig, MatchTimeControl, elo_from_wdl"
OWN_ROAD = "import sys"


def test_every_block_names_its_language():
    # A block that names none (an indented one among them) would pass unrun, Python or not.
    assert [(token.map[0] + 1, token.info) for token in code_blocks()
            if token.type != "fence" or token.info not in LANGUAGES] == []
    # Every Python block is run below, by its first line: none may hide behind another's.
    assert len(python_samples()) == sum(token.info == "python" for token in code_blocks())
    assert {MATCH, OWN_ROAD} <= set(python_samples())


# The sample sets Threads, which the test engine declares only when told.
TEST_ENGINE = engine_command("--declare", "name Threads type spin default 1 min 1 max 512")
# The engine sample searches until its analysis reaches depth 10, which the test engine's own
# searches never do: this one answers every search so (from the start position, where the sample
# searches), its last line held back by a search without an end until it is stopped.
SCRIPTED_ENGINE = [*TEST_ENGINE, "--script", "info depth 10 score cp 31 pv 7g7f 3c3d\nbestmove 7g7f ponder 3c3d"]
# The engines the samples name: the test engine (the match's old one resigning at once, so that
# every game is a move or two); or the engine TAVLON_TEST_ENGINE names (YaneuraOu's material
# edition, which the samples' options are for) for them all.
REAL_ENGINE = os.environ.get("TAVLON_TEST_ENGINE")
ENGINES = {
    "test engine": {"engine": SCRIPTED_ENGINE, "engine-new": TEST_ENGINE,
                    "engine-old": [*TEST_ENGINE, "--script", "bestmove resign"]},
    "TAVLON_TEST_ENGINE": dict.fromkeys(["engine", "engine-new", "engine-old"], [REAL_ENGINE]),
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


def sample_folder(folder, engines):
    """`folder` made into what the samples read: the floodgate records, and the engines."""
    if engines == "TAVLON_TEST_ENGINE" and REAL_ENGINE is None:
        pytest.skip("TAVLON_TEST_ENGINE names no engine")
    shutil.copytree(FLOODGATE, folder / "floodgate")
    for name, command in ENGINES[engines].items():
        launcher(folder / name, command)


def run_sample(folder, first_line):
    script = folder / "sample.py"
    script.write_text(python_samples()[first_line], encoding="utf-8")
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([str(BUILD / "python"), str(ROOT)]))
    return subprocess.run([sys.executable, str(script)], cwd=folder, env=env, capture_output=True, text=True,
                          timeout=RUN_TIMEOUT)


def runs():
    """Each Python block without a test of its own, on the test engine, and the blocks that start
    an engine on the one TAVLON_TEST_ENGINE names too."""
    for first_line, block in python_samples().items():
        if first_line in (MATCH, OWN_ROAD):
            continue
        yield pytest.param(first_line, "test engine", id=first_line)
        if '"./engine"' in block:
            yield pytest.param(first_line, "TAVLON_TEST_ENGINE", id=f"{first_line} on TAVLON_TEST_ENGINE")


@pytest.mark.parametrize(("first_line", "engines"), list(runs()))
def test_a_sample_runs_as_written(tmp_path, first_line, engines):
    sample_folder(tmp_path, engines)
    done = run_sample(tmp_path, first_line)
    assert (done.returncode, done.stderr) == (0, "")


@pytest.mark.parametrize("engines", ENGINES)
def test_the_match_sample_plays_its_games(tmp_path, engines):
    sample_folder(tmp_path, engines)
    done = run_sample(tmp_path, MATCH)
    assert (done.returncode, done.stderr) == (0, "")
    lines = done.stdout.splitlines()
    assert sorted(int(line.split()[0]) for line in lines[:-1]) == list(range(1, 21)), done.stdout
    assert lines[-1].startswith("EloEstimate(elo=70.43")


# A file that fails, each way the command tells one, to put among the good files.
FAILING = {
    "no record": lambda path: path.write_bytes(b""),
    "refused by the reader": lambda path: path.write_text("PI\n+\n+7776FU\n+7675FU\n", encoding="utf-8"),
    "not a regular file": os.mkfifo,
    "not found (a dangling link)": lambda path: path.symlink_to("gone.csa"),
}


@pytest.mark.parametrize("failing", FAILING)
def test_the_own_road_sample_tells_a_failing_file_and_goes_on_as_the_command_does(tmp_path, failing):
    sample_folder(tmp_path, "test engine")
    FAILING[failing](tmp_path / "floodgate" / "failing.csa")
    done = run_sample(tmp_path, OWN_ROAD)
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([str(BUILD / "python"), str(ROOT)]))
    command = subprocess.run([sys.executable, "-m", "tavlon", "hcpe", "floodgate", "-o", "command.hcpe", "--quiet"],
                             cwd=tmp_path, env=env, capture_output=True, text=True, timeout=RUN_TIMEOUT)
    assert command.returncode == 1 and "floodgate/failing.csa: " in command.stderr, command.stderr
    # The file told, naming it, and the good files' rows written as the command writes them.
    assert done.returncode == 0 and done.stderr.startswith("floodgate/failing.csa: "), done.stderr
    assert done.stderr.count("\n") == 1, done.stderr
    rows = (tmp_path / "games.hcpe").read_bytes()
    assert rows and rows == (tmp_path / "command.hcpe").read_bytes()
