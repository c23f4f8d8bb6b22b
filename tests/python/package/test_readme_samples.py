"""The README's Python samples run as written, each as a script of its own, as a reader pastes it:
a process pool's workers import the script that made them."""

import os
import pathlib
import shutil
import subprocess
import sys

import pytest
from markdown_it import MarkdownIt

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


# Each sample that runs here by its first line, with the folders it reads. The others drive USI
# engines of the reader's (tavlon.usi), which the tests of tavlon.usi cover with their own engines.
RUNS = {
    "import concurrent.futures": {},
    "import tavlon": {},
    "import pathlib": {"floodgate": FLOODGATE},
}


def test_every_python_sample_runs_here_or_drives_engines():
    samples = python_samples()
    assert set(RUNS) <= set(samples)
    assert all("tavlon.usi" in block for first_line, block in samples.items() if first_line not in RUNS)


@pytest.mark.parametrize("first_line", RUNS)
def test_a_sample_runs_as_written(tmp_path, first_line):
    for name, folder in RUNS[first_line].items():
        shutil.copytree(folder, tmp_path / name)
    script = tmp_path / "sample.py"
    script.write_text(python_samples()[first_line], encoding="utf-8")
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([str(BUILD / "python"), str(ROOT)]))
    done = subprocess.run([sys.executable, str(script)], cwd=tmp_path, env=env, capture_output=True, text=True,
                          timeout=RUN_TIMEOUT)
    assert (done.returncode, done.stderr) == (0, "")
