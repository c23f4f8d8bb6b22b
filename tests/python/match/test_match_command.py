"""tavlon match as a user runs it: its usage errors, a whole run with its records, results and
JSON, and Ctrl-C in the middle of a match."""

import json
import os
import pathlib
import re
import signal
import subprocess
import sys
import time

import pytest

from engine_helpers import engine_env, groups_killed_after, groups_left, launched_groups, launcher
from match_helpers import engine_words

from _tavlon import GameResult, Record

from tavlon.cli import main


@pytest.mark.parametrize("argv, message", [
    (["--engine", "name=x"], "argument --engine: cmd=COMMAND is required"),
    (["--engine", "cmd=  ", "--engine", "cmd=y"], "argument --engine: cmd=COMMAND is required"),
    (["--engine", "cmd=x", "colour=red", "--engine", "cmd=y"], "argument --engine: unknown words: colour"),
    (["--engine", "cmd=x", "tc=byoyomi=1s", "--engine", "cmd=y"], "byoyomi takes a whole number, not '1s'"),
    (["--engine", "cmd=x"], "argument --engine: give two engines or more"),
    (["--engine", "cmd=x", "--engine", "cmd=y", "--sprt", "elo0=5,elo1=0"], "elo0 must be below elo1"),
    (["--engine", "cmd=x", "--engine", "cmd=y", "--sprt", "elo1=3"], "sprt: give elo0 and elo1"),
    (["--engine", "cmd=x", "--engine", "cmd=y", "--sprt", "elo0=0,elo1=inf"], "sprt: elo0 and elo1 must be finite"),
    (["--engine", "cmd=x", "--engine", "cmd=y", "--stall-timeout", "nan"], "the stall timeout must be positive"),
    (["--engine", "cmd=x", "--engine", "cmd=y", "--games", "0"], "argument --games: invalid positive number value"),
    (["--engine", "cmd=x", "--engine", "cmd=y", "--openings", "/nonexistent"], "argument --openings: "),
    (["--engine", "cmd=x", "--engine", "cmd=y", "--engine", "cmd=z", "--sprt", "elo0=0,elo1=5"],
     "the sequential test compares two engines"),
    (["--engine", "cmd=x", "--engine", "cmd=y", "--format", "pgn"], "argument --format: invalid choice: 'pgn'"),
    (["--engine", "cmd=x", "--engine", "cmd=y", "--log", "/nonexistent/trace.log"],
     "argument --log: cannot write /nonexistent/trace.log: No such file or directory"),
])
def test_usage_error(capsys, argv, message):
    with pytest.raises(SystemExit) as stopped:
        main(["match", *argv])
    assert stopped.value.code == 2
    err = capsys.readouterr().err
    assert err.startswith("usage: tavlon match")
    assert message in err


def unwritable(folder, kind):
    """A path of `kind` in `folder` that no output can be written to."""
    if kind.startswith("/dev/"):
        return kind
    path = folder / kind.replace(" ", "-")
    if kind == "fifo":
        os.mkfifo(path)
    elif kind == "file":
        path.write_text("earlier")
    elif kind == "folder":
        path.mkdir()
    elif kind == "in a file":
        path.write_text("earlier")
        path = path / "output"
    elif kind == "in a missing folder":
        path = path / "output"
    elif kind == "read-only folder":
        path.mkdir(mode=0o555)
    elif kind == "in a read-only folder":
        path.mkdir(mode=0o555)
        path = path / "output"
    return str(path)


# Root writes into a folder whatever its mode says.
_AS_USER = pytest.mark.skipif(os.geteuid() == 0, reason="root may write into a read-only folder")


@pytest.mark.parametrize("option, kind, message", [
    ("--json", "fifo", "argument --json: the output {path} is not a regular file"),
    ("--json", "/dev/null", "argument --json: the output /dev/null is not a regular file"),
    ("--json", "folder", "argument --json: cannot write {path}: Is a directory"),
    ("--json", "in a missing folder", "argument --json: cannot write {path}: No such file or directory"),
    pytest.param("--json", "in a read-only folder", "argument --json: cannot write {path}: Permission denied",
                 marks=_AS_USER),
    ("--log", "fifo", "argument --log: cannot write {path}: No such device or address"),
    ("--log", "/dev/full", "argument --log: cannot write /dev/full: not a file, a pipe, a terminal or /dev/null"),
    ("--log", "folder", "argument --log: cannot write {path}: Is a directory"),
    pytest.param("--log", "in a read-only folder", "argument --log: cannot write {path}: Permission denied",
                 marks=_AS_USER),
    ("--out", "file", "argument --out: cannot write {path}: File exists"),
    ("--out", "in a file", "argument --out: cannot write {path}: Not a directory"),
    pytest.param("--out", "in a read-only folder", "argument --out: cannot write {path}: Permission denied",
                 marks=_AS_USER),
    pytest.param("--out", "read-only folder", "argument --out: cannot write {path}: Permission denied",
                 marks=_AS_USER),
])
def test_an_output_that_cannot_be_written_is_a_usage_error_before_any_engine_starts(tmp_path, capsys, monkeypatch,
                                                                                    option, kind, message):
    if kind.startswith("/dev/") and not os.path.exists(kind):
        pytest.skip(f"no {kind} here")
    monkeypatch.setenv("PYTHONPATH", engine_env()["PYTHONPATH"])
    path = unwritable(tmp_path, kind)
    transcript = tmp_path / "transcript"
    engine = engine_words("--transcript", str(transcript))
    with pytest.raises(SystemExit) as stopped:
        main(["match", *engine, *engine, "--games", "1", "--max-plies", "2", option, path, "--quiet"])
    assert stopped.value.code == 2
    assert message.format(path=path) in capsys.readouterr().err
    assert not transcript.exists()


def test_the_trace_and_the_results_in_one_file_is_a_usage_error(tmp_path, capsys):
    path = tmp_path / "match.out"
    with pytest.raises(SystemExit) as stopped:
        main(["match", "--engine", "cmd=/nonexistent/x", "--engine", "cmd=/nonexistent/y",
              "--json", str(path), "--log", str(tmp_path / "." / "match.out"), "--quiet"])
    assert stopped.value.code == 2
    assert "the trace would be replaced by the results" in capsys.readouterr().err
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize("target", ["/dev/null", "fifo"])
def test_a_stream_takes_the_trace(tmp_path, capsys, target):
    reader = None
    if target == "fifo":
        target = str(tmp_path / "fifo")
        os.mkfifo(target)
        # Opened for reading first: the match refuses a FIFO no one reads.
        reader = os.open(target, os.O_RDONLY | os.O_NONBLOCK)
    try:
        # The trace is taken: the match goes on to start its engines, which do not exist.
        status = main(["match", "--engine", "cmd=/nonexistent/x", "--engine", "cmd=/nonexistent/y",
                       "--log", target, "--quiet"])
    finally:
        if reader is not None:
            os.close(reader)
    assert status == 1
    assert "cannot start the engine" in capsys.readouterr().err


@pytest.mark.parametrize(("first", "message"), [
    (["--engine", "cmd=/nonexistent/engine", "name=A"],
     "cannot start the engine A: [Errno 2] No such file or directory: '/nonexistent/engine'"),
    (["--engine", f"cmd={os.devnull}", "name=A"], f"cannot start the engine A: [Errno 13] Permission denied: '{os.devnull}'"),
    ([*engine_words(name="A"), "option.Colour=red"], "cannot start the engine A: the engine has no option 'Colour'"),
])
def test_a_match_that_cannot_start_tells_its_error_alone(tmp_path, capsys, monkeypatch, first, message):
    monkeypatch.setenv("PYTHONPATH", engine_env()["PYTHONPATH"])
    status = main(["match", *first, *engine_words(name="B"), "--games", "2", "--json", str(tmp_path / "results.json"),
                   "--quiet"])
    assert (status, capsys.readouterr()) == (1, ("", f"tavlon: {message}\n"))
    assert list(tmp_path.iterdir()) == []


def test_help_says_what_csa_and_jkf_lose(capsys):
    with pytest.raises(SystemExit):
        main(["match", "--help"])
    assert "CSA and JKF have no word for\na forfeit" in capsys.readouterr().out


def test_a_whole_match(tmp_path, capsys, monkeypatch):
    monkeypatch.setenv("PYTHONPATH", engine_env()["PYTHONPATH"])
    status = main(["match", *engine_words("--seed", "1", name="A"), *engine_words("--exit-at", "go:3", name="B"),
                   "--games", "2", "--concurrency", "2", "--out", str(tmp_path / "out"), "--format", "csa",
                   "--json", str(tmp_path / "results.json"), "--log", str(tmp_path / "trace.log"), "--quiet"])
    assert status == 0
    out, err = capsys.readouterr()
    assert out.splitlines()[:2] == ["Games: 2", "Score of A vs B: +2 =0 -0 (as Black +1 =0 -0, as White +1 =0 -0)"]
    assert err.count("engine exited: the engine") == 2 and "test engine: exiting at go 3" in err
    results = json.loads((tmp_path / "results.json").read_text(encoding="utf-8"))
    assert results["pairings"][0]["wins"] == 2 and results["pairings"][0]["pentanomial"] == [0, 0, 0, 0, 1]
    assert [game["result"] for game in results["results"]] == ["BLACK_WIN_BY_FORFEIT", "WHITE_WIN_BY_FORFEIT"]
    assert [pathlib.Path(game["record"]).name for game in results["results"]] == ["0001-A-B.csa", "0002-B-A.csa"]
    traced = [re.fullmatch(r"\d+\.\d{3} (\w+)\[(\d+)\] (<<|>>) (\w+) ?(.*)", line).groups()
              for line in (tmp_path / "trace.log").read_text(encoding="utf-8").splitlines()]
    for name in ("A", "B"):
        assert {("<<", "usi"), (">>", "usiok"), ("<<", "go"), (">>", "bestmove")} <= {
            (direction, command) for engine, _, direction, command, _ in traced if engine == name}
    # Each game framed as a GUI frames it, per engine process: ready before it begins, and the
    # result after it to the engine still running (B exits during each game: it is told nothing).
    framing = {"isready", "readyok", "usinewgame", "gameover"}
    per_process: dict[tuple[str, str], list[str]] = {}
    for engine, pid, direction, command, rest in traced:
        if command in framing:
            per_process.setdefault((engine, pid), []).append(f"{direction} {command} {rest}".strip())
    opened = ["<< isready", ">> readyok"]
    assert sorted(per_process.values()) == sorted(
        [[*opened, *opened, "<< usinewgame", "<< gameover win"]] * 2 + [[*opened, *opened, "<< usinewgame"]] * 2)


def test_an_engine_behind_a_launcher_that_stops_answering_forfeits_and_the_match_goes_on(tmp_path, capsys,
                                                                                        monkeypatch):
    monkeypatch.setenv("PYTHONPATH", engine_env()["PYTHONPATH"])
    deaf = launcher(tmp_path, "--hang-at", "go", "--ignore-quit", "--ignore-eof")
    with groups_killed_after(tmp_path):
        status = main(["match", *engine_words(name="A"), "--engine", f"cmd={deaf}", "name=B", "tc=byoyomi=300",
                       "--games", "2", "--quiet"])
        groups = launched_groups(tmp_path)
        assert len(groups) == 2 and groups_left(groups) == []
    assert status == 0
    out, err = capsys.readouterr()
    assert out.splitlines()[1].startswith("Score of A vs B: +2 =0 -0")
    assert err.count("B engine stopped answering: the engine 'B' did not answer in time and was killed") == 2


def engines_with(marker):
    """The processes whose command line holds `marker`."""
    found = []
    for entry in pathlib.Path("/proc").iterdir():
        try:
            if marker in (entry / "cmdline").read_bytes():
                found.append(int(entry.name))
        except (OSError, ValueError):
            pass
    return found


# A terminal sends Ctrl-C and its hangup to the whole process group of the match; the engines
# run in groups of their own, so only the match hears them, and ends the engines itself.
@pytest.mark.parametrize(("number", "whole_group"), [
    (signal.SIGINT, False), (signal.SIGINT, True), (signal.SIGTERM, False), (signal.SIGHUP, True),
], ids=["SIGINT", "SIGINT-group", "SIGTERM", "SIGHUP-group"])
def test_a_stopping_signal_keeps_the_finished_games_and_ends_the_others(tmp_path, number, whole_group):
    out = tmp_path / "out"
    # Found in /proc by a word of this test alone: another run of the tests may be playing too.
    marker = f"--transcript={tmp_path / 'transcript'}"
    flags = ("--seed=987654321", marker, "--late-ms", "30")
    argv = [sys.executable, "-m", "tavlon", "match", *engine_words(*flags, name="A"), *engine_words(*flags, name="B"),
            "--games", "40", "--concurrency", "3", "--max-plies", "24", "--out", str(out),
            "--json", str(tmp_path / "results.json"), "--quiet"]
    child = subprocess.Popen(argv, env=engine_env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                             start_new_session=True)
    try:
        deadline = time.monotonic() + 90
        while not (out.exists() and len(list(out.iterdir())) >= 2) and time.monotonic() < deadline:
            time.sleep(0.05)
        if whole_group:
            os.killpg(child.pid, number)
        else:
            child.send_signal(number)
        stdout, stderr = child.communicate(timeout=60)
    finally:
        child.kill()
        child.wait()
    assert child.returncode == 128 + number, stderr
    told = "interrupted" if number == signal.SIGINT else f"stopped by {signal.Signals(number).name}"
    assert f"{told}; the games in progress were not written" in stderr
    written = sorted(out.iterdir())
    assert 2 <= len(written) < 40
    assert stdout.splitlines()[0] == f"Games: {len(written)}"
    for path in written:
        record = Record.from_kif_str(path.read_text(encoding="utf-8"))
        assert record.move_count > 0 and record.result == GameResult.DRAW_BY_MAX_PLIES
    results = json.loads((tmp_path / "results.json").read_text(encoding="utf-8"))
    assert sorted(game["record"] for game in results["results"]) == [str(path) for path in written]
    assert engines_with(marker.encode()) == []


# The documented form of a line of --log: the time, the engine's name and process id, the
# direction, and the line as it was sent or received.
_TRACE_LINE = re.compile(r"(\d+\.\d{3}) (.+)\[(\d+)\] (<<|>>) (.*)")


def test_every_line_of_the_trace_is_in_its_documented_form(tmp_path, monkeypatch):
    monkeypatch.setenv("PYTHONPATH", engine_env()["PYTHONPATH"])
    log = tmp_path / "trace.log"
    chatty = ("--info-before-readyok", "2", "--noise")
    status = main(["match", *engine_words(*chatty, name="A"), *engine_words(*chatty, name="B"), "--games", "1",
                   "--max-plies", "2", "--log", str(log), "--quiet"])
    assert status == 0
    lines = log.read_bytes().decode("utf-8").removesuffix("\n").split("\n")
    parsed = [_TRACE_LINE.fullmatch(line) for line in lines]
    assert [line[:100] for line, found in zip(lines, parsed) if found is None] == []
    received = {found[5] for found in parsed if found[4] == ">>"}
    assert {"info string getting ready 2", "hello from the test engine"} <= received


def lines_of(path):
    return path.read_text(encoding="utf-8").splitlines() if path.exists() else []


def wait_for(condition, bound_s=60):
    deadline = time.monotonic() + bound_s
    while not condition():
        assert time.monotonic() < deadline, "waited too long"
        time.sleep(0.02)


# A hang guard: a stop that waited for an engine's whole timeout would take over 10 s, where it
# takes a second or less on an idle machine and a few on one whose every core is busy.
STOP_BOUND_S = 8.0


@pytest.mark.parametrize("second_signal", [None, signal.SIGINT], ids=["one signal", "a second signal"])
def test_a_stop_is_prompt_with_an_engine_that_ignores_quit_stop_and_sigterm(tmp_path, second_signal):
    transcript = tmp_path / "transcript"
    results = tmp_path / "results.json"
    deaf = launcher(tmp_path, "--hang-at", "go:3", "--ignore-quit", "--ignore-eof", "--ignore-sigterm",
                    "--transcript", str(transcript))
    argv = [sys.executable, "-m", "tavlon", "match", *engine_words(name="A"), "--engine", f"cmd={deaf}", "name=B",
            "tc=byoyomi=60000", "--games", "4", "--max-plies", "2", "--json", str(results), "--quiet"]
    with groups_killed_after(tmp_path):
        child = subprocess.Popen(argv, env=engine_env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                 start_new_session=True)
        try:
            # Two games drawn at two plies, then B is silent in the third.
            wait_for(lambda: [line.split()[:1] for line in lines_of(transcript)].count(["go"]) == 3)
            heard = len(lines_of(transcript))
            child.send_signal(signal.SIGTERM)
            sent = time.monotonic()
            wait_for(lambda: len(lines_of(transcript)) > heard or child.poll() is not None)
            # The results come before the engines are told to end.
            assert results.exists()
            if second_signal is not None:
                child.send_signal(second_signal)
                sent = time.monotonic()
            stdout, stderr = child.communicate(timeout=60)
            took = time.monotonic() - sent
        finally:
            child.kill()
            child.wait()
        assert groups_left(launched_groups(tmp_path)) == []
    assert child.returncode == 128 + signal.SIGTERM, stderr
    assert took < STOP_BOUND_S
    assert stderr.splitlines() == ["tavlon: stopped by SIGTERM; the games in progress were not written"]
    assert stdout.splitlines()[0] == "Games: 2"
    assert [game["plies"] for game in json.loads(results.read_text(encoding="utf-8"))["results"]] == [2, 2]


def test_a_closed_standard_error_keeps_the_match_s_lines_off_standard_output(tmp_path):
    """`2>&-`: the shuffle's seed, told before a results file is found unwritable, goes nowhere."""
    (tmp_path / "results.json").mkdir()
    done = subprocess.run([sys.executable, "-m", "tavlon", "match", *engine_words(name="A"), *engine_words(name="B"),
                           "--random-openings", "--json", str(tmp_path / "results.json")],
                          env=engine_env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          preexec_fn=lambda: os.close(2), timeout=60)
    assert (done.returncode, done.stdout) == (2, b"")
