"""Cost of the engine layer (tavlon.usi) per `info` line and per `play` call, against a bare loop
reading the same lines from the same kind of pipe.

A replay engine (a few lines of Python, started per measurement) answers every `go` with LINES
recorded-style info lines (a 12-move PV, every other line a bound line) and a bestmove. Rows:
- per info line: `AsyncEngine.analyse` and the blocking `Engine.analyse` over searches of LINES
  lines, against a loop of `readline()` on the engine's stdout that stops at `bestmove`;
- the grammar alone: `parse_info` with the PV checked on the position, and the search's
  bookkeeping, on the lines in memory (no pipe);
- per play call: `Engine.play` and `AsyncEngine.play` on an engine that answers at once, against
  a loop that writes `position` and `go` and reads up to `bestmove`.
Each figure is the best of REPEATS runs. Run from the repository with the built module:
    tools/devroot run env PYTHONPATH=build/python:. python3 bench/usi_layer.py
"""

import asyncio
import subprocess
import sys
import time

from tavlon import Board
from tavlon.usi import AsyncEngine, Engine, Limit
from tavlon.usi.position import Position, Replay
from tavlon.usi.protocol import parse_info
from tavlon.usi.search import Search

LINES = 2000
SEARCHES = 5
PLAYS = 300
REPEATS = 5
PV = "7g7f 3c3d 2g2f 8c8d 2f2e 8d8e 6i7h 4a3b 2e2d 2c2d 2h2d P*2c"


# The lines' maker is shared by the replay engine and the in-memory row, as source text.
LINE_MAKER = """
def recorded_lines(count, pv):
    lines = []
    for i in range(count):
        depth = 1 + i // 2
        bound = " lowerbound" if i % 2 else ""
        lines.append(f"info depth {depth} seldepth {depth + 4} multipv 1 score cp {20 + i % 37}{bound} "
                     f"nodes {1000 * i} nps 1234567 hashfull {i % 1000} time {i} pv {pv}")
    return lines
"""
exec(LINE_MAKER)

REPLAY_ENGINE = LINE_MAKER + f"""
import sys
lines = recorded_lines({LINES}, {PV!r})
out = sys.stdout
for line in sys.stdin:
    word = line.split()[0] if line.split() else ""
    if word == "usi":
        out.write("id name replay\\noption name MultiPV type spin default 1 min 1 max 10\\nusiok\\n")
    elif word == "isready":
        out.write("readyok\\n")
    elif word == "go":
        if "depth" in line:
            out.write("\\n".join(lines) + "\\n")
        out.write("bestmove 7g7f ponder 3c3d\\n")
    elif word == "quit":
        break
    out.flush()
"""
COMMAND = [sys.executable, "-c", REPLAY_ENGINE]


def best_of(run):
    return min(run() for _ in range(REPEATS))


def bare(go, searches):
    """A bare loop's seconds per search: write `position` and the `go` line, read up to `bestmove`."""
    def run():
        process = subprocess.Popen(COMMAND, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        try:
            process.stdin.write(b"usi\nisready\n")
            process.stdin.flush()
            while not process.stdout.readline().startswith(b"readyok"):
                pass
            start = time.perf_counter()
            for _ in range(searches):
                process.stdin.write(b"position startpos\n" + go + b"\n")
                process.stdin.flush()
                for raw in process.stdout:
                    if raw.startswith(b"bestmove"):
                        break
            return (time.perf_counter() - start) / searches
        finally:
            process.stdin.close()
            process.wait()

    return run


def blocking(per):
    def run():
        with Engine.open(COMMAND) as engine:
            board = Board()
            start = time.perf_counter()
            if per == "line":
                for _ in range(SEARCHES):
                    engine.analyse(board, Limit(depth=9))
                return (time.perf_counter() - start) / (SEARCHES * LINES)
            for _ in range(PLAYS):
                engine.play(board, Limit(byoyomi_ms=100))
            return (time.perf_counter() - start) / PLAYS

    return run


def asynchronous(per):
    async def measure():
        async with await AsyncEngine.open(COMMAND) as engine:
            board = Board()
            start = time.perf_counter()
            if per == "line":
                for _ in range(SEARCHES):
                    await engine.analyse(board, Limit(depth=9))
                return (time.perf_counter() - start) / (SEARCHES * LINES)
            for _ in range(PLAYS):
                await engine.play(board, Limit(byoyomi_ms=100))
            return (time.perf_counter() - start) / PLAYS

    return lambda: asyncio.run(measure())


def grammar_only():
    async def measure():
        texts = [line.partition(" ")[2] for line in recorded_lines(LINES, PV)]  # noqa: F821
        replay = Replay(Position.of(Board()))
        search = Search(_NoProcess(), replay)  # the bookkeeping alone, without a process to read
        search.answer.cancel()
        start = time.perf_counter()
        for text in texts:
            search.add(parse_info(text, replay.read_line))
        elapsed = (time.perf_counter() - start) / LINES
        replay.close()
        return elapsed

    return asyncio.run(measure())


class _NoProcess:
    name = "none"

    async def read_line(self, deadline):
        await asyncio.Event().wait()


def main():
    us = 1e6
    rows = [
        ("info line: bare readline loop", best_of(bare(b"go depth 9", SEARCHES)) / LINES),
        ("info line: AsyncEngine.analyse", best_of(asynchronous("line"))),
        ("info line: Engine.analyse (blocking)", best_of(blocking("line"))),
        ("info line: grammar and bookkeeping, no pipe", best_of(grammar_only)),
        ("play call: bare write/readline loop", best_of(bare(b"go btime 0 wtime 0 byoyomi 100", PLAYS))),
        ("play call: AsyncEngine.play", best_of(asynchronous("play"))),
        ("play call: Engine.play (blocking)", best_of(blocking("play"))),
    ]
    for name, seconds in rows:
        print(f"{name:48s} {seconds * us:9.2f} µs")
    figures = dict(rows)
    per_line = figures["info line: AsyncEngine.analyse"] - figures["info line: bare readline loop"]
    per_play = figures["play call: Engine.play (blocking)"] - figures["play call: bare write/readline loop"]
    print(f"layer's cost per info line (async, minus bare): {per_line * us:.2f} µs")
    print(f"layer's cost per play call (blocking, minus bare): {per_play * us:.2f} µs")


if __name__ == "__main__":
    main()
