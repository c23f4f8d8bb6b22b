"""What a user's type checker sees: mypy --strict reports the planted mistakes of
tests/typing/planted_mistakes.py, each with its error code, and nothing in correct_uses.py."""

import ast
import os
import pathlib
import re
import runpy
import subprocess
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[3]
TYPING = ROOT / "tests" / "typing"
BUILD = pathlib.Path(os.environ.get("TAVLON_BUILD_DIR", ROOT / "build"))
PLANTED = TYPING / "planted_mistakes.py"
CORRECT = TYPING / "correct_uses.py"

# mypy reads the stub, not the module: it runs without the sanitizer runtime the module may need.
_SANITIZER_VARIABLES = ("LD_PRELOAD", "ASAN_OPTIONS", "UBSAN_OPTIONS", "PYTHONMALLOC")
_MARK = re.compile(r"# mistake \[([a-z-]+)\]$")
_ERROR = re.compile(r"^(?P<path>[^:]+):(?P<line>\d+): error: .*  \[(?P<code>[a-z-]+)\]$")


@pytest.fixture(scope="module")
def reported():
    """The (file name, line, error code) of every error mypy --strict reports in the two files."""
    env = {name: value for name, value in os.environ.items() if name not in _SANITIZER_VARIABLES}
    env["MYPYPATH"] = str(BUILD / "python")
    run = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--cache-dir", str(BUILD / "mypy-cache"), "--no-error-summary",
         str(PLANTED.relative_to(ROOT)), str(CORRECT.relative_to(ROOT))],
        cwd=ROOT, env=env, capture_output=True, text=True, timeout=600, check=False,
    )
    assert run.returncode in (0, 1) and not run.stderr, run.stdout + run.stderr
    errors = set()
    for line in run.stdout.splitlines():
        if (match := _ERROR.match(line)) is not None:
            errors.add((pathlib.Path(match["path"]).name, int(match["line"]), match["code"]))
        else:
            assert ": note: " in line, line
    return errors


def planted():
    lines = PLANTED.read_text(encoding="utf-8").splitlines()
    return {(PLANTED.name, number, match[1])
            for number, line in enumerate(lines, start=1) if (match := _MARK.search(line)) is not None}


def test_mypy_reports_exactly_the_planted_mistakes(reported):
    assert len(planted()) >= 10
    assert {error for error in reported if error[0] == PLANTED.name} == planted()


def test_mypy_reports_nothing_in_the_correct_uses(reported):
    assert {error for error in reported if error[0] == CORRECT.name} == set()


def test_the_correct_uses_run():
    # What the stub accepts there, the module accepts too.
    runpy.run_path(str(CORRECT))


def test_the_planted_mistakes_are_mistakes_at_run_time():
    # Each marked line raises, or its annotated name gets a value of another type.
    source = PLANTED.read_text(encoding="utf-8")
    marked = {line for _, line, _ in planted()}
    namespace = {"__name__": "planted_mistakes"}
    for statement in ast.parse(source).body:
        code = compile(ast.Module([statement], type_ignores=[]), str(PLANTED), "exec")
        if statement.lineno not in marked:
            exec(code, namespace)
            continue
        try:
            exec(code, namespace)
        except (TypeError, ValueError):
            continue
        assert isinstance(statement, ast.AnnAssign), statement.lineno
        annotation = eval(compile(ast.Expression(statement.annotation), str(PLANTED), "eval"), namespace)
        assert not isinstance(namespace[statement.target.id], annotation), statement.lineno
