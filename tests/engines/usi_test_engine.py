"""A small USI engine for testing engine drivers: deterministic, quick, and able to misbehave on
request.

Run it as `python3 tests/engines/usi_test_engine.py [flags]` with the built `_tavlon` and the
package `tavlon` on PYTHONPATH (e.g. PYTHONPATH=build/python:.).

How it searches: a one-ply greedy mover (captures by piece value, then a choice made by the seed)
or, with `--mover random`, a random mover. A mate in one is always played, with a mate score; a
position with no legal move is resigned (with `mate -0`). Each search prints for every depth up
to its depth (the `depth` limit, else 3) a `lowerbound` line and an exact line per PV, then one
`upperbound` line at a lower depth, as real engines do. `go infinite` and `go ponder` answer
only at `stop` or `ponderhit`. `go mate` answers `checkmate <move>` or `checkmate nomate` (see
`--mate-answer`).

USI options it declares (one of each type): USI_Ponder (check), USI_Hash (spin 1..1024),
MultiPV (spin 1..10), Style (combo: solid, sharp), Clear Hash (button), BookFile (string),
LogFile (filename).

Flags (stable; drivers' tests rely on them):
  --seed N              seed of every choice (default 0)
  --mover greedy|random how moves are chosen (default greedy)
  --exit-at CMD[:N]     exit (status --exit-status) on receiving the Nth (default 1st) CMD,
                        CMD one of usi, isready, go, stop, quit
  --exit-status S       the status for --exit-at (default 3)
  --hang-at CMD[:N]     never answer the Nth CMD nor anything after it (still exits at quit
                        unless --ignore-quit)
  --deaf-at CMD[:N]     on receiving the Nth CMD, answer it not and read nothing more, and
                        never end (only a kill ends it), as an engine busy in a search does
  --ignore-quit         keep running after `quit` until standard input ends
  --ignore-eof          keep running after standard input ends, until killed
  --ignore-sigterm      ignore SIGTERM (only SIGKILL ends it then)
  --info-before-readyok N
                        at every isready, first print N `info string` lines
  --late-ms MS          wait MS milliseconds before every bestmove or checkmate answer
  --late-readyok-ms MS  wait MS milliseconds before every readyok
  --illegal-at-go N     answer the Nth go with an illegal move
  --declare-at-go N     answer the Nth go with `bestmove win` (an entering-king declaration)
  --stderr-flood BYTES  write BYTES to standard error at every go (default 0)
  --stdout-flood BYTES  at every go, first print an info string line of BYTES characters
  --sign-only-mates     print mate scores as `mate +` / `mate -`
  --mate-answer KIND    how `go mate` is answered: checkmate (default), bestmove (a bestmove
                        with a mate score), unbounded (the same, but only at `stop`),
                        notimplemented, timeout
  --noise               at every go, also print lines outside the protocol, a 200000-character
                        info string and an info string in Shift_JIS
  --transcript FILE     append every line received to FILE as it arrives (a restarted engine
                        appends after the lines of the one before)
  --declare TEXT        also declare `option TEXT` after the options above (repeatable)
  --script LINES        answer every go (but `go mate`) with LINES, one line per line of the
                        text, instead of searching; its last line is the one held back by
                        `go infinite` and `go ponder`
"""

from __future__ import annotations

import argparse
import random
import signal
import sys
import time

from tavlon import Board, Move, PieceType

_VALUES = {PieceType.PAWN: 1, PieceType.LANCE: 3, PieceType.KNIGHT: 4, PieceType.SILVER: 5,
           PieceType.GOLD: 6, PieceType.BISHOP: 8, PieceType.ROOK: 10, PieceType.PRO_PAWN: 6,
           PieceType.PRO_LANCE: 6, PieceType.PRO_KNIGHT: 6, PieceType.PRO_SILVER: 6,
           PieceType.HORSE: 12, PieceType.DRAGON: 14, PieceType.KING: 0}
_OPTIONS = [
    "option name USI_Ponder type check default false",
    "option name USI_Hash type spin default 16 min 1 max 1024",
    "option name MultiPV type spin default 1 min 1 max 10",
    "option name Style type combo default solid var solid var sharp",
    "option name Clear Hash type button",
    "option name BookFile type string default <empty>",
    "option name LogFile type filename default test.log",
]


def _trigger(text: str | None) -> tuple[str, int] | None:
    if text is None:
        return None
    command, _, count = text.partition(":")
    return command, int(count or 1)


def _wait_for_a_signal() -> None:
    """Waits until a signal ends the engine (SIGKILL, or Ctrl-C's KeyboardInterrupt): in short
    sleeps, since a signal handled just before pause() would leave it waiting for another."""
    while True:
        time.sleep(0.01)


class TestEngine:
    def __init__(self, args: argparse.Namespace) -> None:
        self.args = args
        self.board = Board()
        self.counts: dict[str, int] = {}
        self.exit_at = _trigger(args.exit_at)
        self.hang_at = _trigger(args.hang_at)
        self.deaf_at = _trigger(args.deaf_at)
        self.hanging = False
        self.pending: list[str] | None = None  # the answer held back until stop or ponderhit
        self.multipv = 1

    def send(self, line: str) -> None:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()

    def run(self) -> None:
        transcript = open(self.args.transcript, "a", encoding="utf-8") if self.args.transcript else None
        for raw in sys.stdin.buffer:
            line = raw.decode("utf-8", "replace").strip()
            if transcript is not None:
                transcript.write(line + "\n")
                transcript.flush()
            command, _, rest = line.partition(" ")
            if not command:
                continue
            count = self.counts[command] = self.counts.get(command, 0) + 1
            if self.exit_at == (command, count):
                sys.stderr.write(f"test engine: exiting at {command} {count}\n")
                sys.stderr.flush()
                sys.exit(self.args.exit_status)
            if command == "quit" and not self.args.ignore_quit:
                return
            if self.deaf_at == (command, count):
                _wait_for_a_signal()
            if self.hang_at == (command, count):
                self.hanging = True
            if self.hanging:
                continue
            self.handle(command, rest.strip())
        if self.args.ignore_eof:
            _wait_for_a_signal()

    def handle(self, command: str, rest: str) -> None:
        if command == "usi":
            self.send("id name tavlon test engine")
            self.send("id author tavlon")
            for option in _OPTIONS + [f"option {text}" for text in self.args.declare]:
                self.send(option)
            self.send("usiok")
        elif command == "isready":
            time.sleep(self.args.late_readyok_ms / 1000)
            for number in range(1, self.args.info_before_readyok + 1):
                self.send(f"info string getting ready {number}")
            self.send("readyok")
        elif command == "setoption":
            words = rest.split()
            if words[:3] == ["name", "MultiPV", "value"]:
                self.multipv = int(words[3])
        elif command == "position":
            self.board.set_usi_position(rest)
        elif command == "go":
            self.go(rest.split())
        elif command in ("stop", "ponderhit") and self.pending is not None:
            self.answer(self.pending)

    def go(self, words: list[str]) -> None:
        go_count = self.counts["go"]
        if self.args.stderr_flood:
            sys.stderr.write(("x" * 99 + "\n") * (self.args.stderr_flood // 100))
            sys.stderr.flush()
        if self.args.stdout_flood:
            self.send("info string " + "x" * self.args.stdout_flood)
        if self.args.noise:
            self.send("hello from the test engine")
            self.send("info string " + "n" * 200000)
            sys.stdout.buffer.write("info string 定跡を使います\n".encode("shift_jis"))
            sys.stdout.flush()
        if "mate" in words:
            if self.args.mate_answer == "unbounded":
                self.pending = self.mate_answer()
            else:
                self.answer(self.mate_answer())
            return
        depth = int(words[words.index("depth") + 1]) if "depth" in words else 3
        lines = self.args.script.splitlines() if self.args.script is not None else self.search(depth)
        if self.args.illegal_at_go == go_count:
            lines[-1] = "bestmove " + next(w for w in ("1a1b", "5e5d", "9i9h") if not self._legal(w))
        if "infinite" in words or "ponder" in words:
            for line in lines[:-1]:
                self.send(line)
            self.pending = lines[-1:]
        else:
            self.answer(lines)

    def answer(self, lines: list[str]) -> None:
        self.pending = None
        if self.args.late_ms:
            time.sleep(self.args.late_ms / 1000)
        for line in lines:
            self.send(line)

    def _legal(self, usi: str) -> bool:
        try:
            return self.board.is_legal_move(Move.from_usi(usi))
        except ValueError:
            return False

    def _mate_text(self, sign: int, plies: int) -> str:
        if self.args.sign_only_mates:
            return "mate +" if sign > 0 else "mate -"
        return f"mate {'-' if sign < 0 else ''}{plies}"

    def ranked_moves(self) -> list[Move]:
        rng = random.Random(f"{self.args.seed} {self.board.to_sfen()}")
        moves = self.board.legal_moves()
        rng.shuffle(moves)
        if self.args.mover == "random":
            return moves

        def gain(move: Move) -> int:
            if move.is_drop():
                return 0
            captured = self.board.piece_on(move.to_sq)
            kind = captured.piece_type if captured.value else None
            return _VALUES.get(kind, 0) if kind is not None else 0

        return sorted(moves, key=gain, reverse=True)

    def search(self, depth: int) -> list[str]:
        if self.args.declare_at_go == self.counts["go"]:
            return [f"info depth 1 score {self._mate_text(1, 1)} pv win", "bestmove win"]
        mate = self.board.solve_mate_in_one()
        if mate is not None:
            usi = mate.to_usi()
            return [f"info depth 1 seldepth 1 score {self._mate_text(1, 1)} nodes 1 pv {usi}", f"bestmove {usi}"]
        ranked = self.ranked_moves()
        if not ranked:
            return [f"info depth 1 score {self._mate_text(-1, 0)} pv resign", "bestmove resign"]
        rng = random.Random(f"{self.args.seed} {self.board.to_sfen()} scores")
        lines = []
        nodes = 0
        cp = rng.randint(-200, 200)
        pvs = ranked[: self.multipv]
        for d in range(1, depth + 1):
            nodes += 1000 * d
            cp += rng.randint(-20, 20)
            lines.append(f"info depth {d} seldepth {d + 2} score cp {cp + 30} lowerbound nodes {nodes} "
                         f"nps 1000000 time {d} pv {pvs[0].to_usi()}")
            for index, move in enumerate(pvs, 1):
                pv = [move.to_usi()]
                reply = self._reply(move)
                if reply is not None:
                    pv.append(reply)
                lines.append(f"info depth {d} seldepth {d + 2} multipv {index} score cp {cp - 10 * (index - 1)} "
                             f"nodes {nodes} nps 1000000 time {d} hashfull {d} pv {' '.join(pv)}")
        lines.append(f"info depth {max(depth - 1, 1)} seldepth {depth} score cp {cp - 50} upperbound "
                     f"nodes {nodes + 1} time {depth} pv {pvs[0].to_usi()}")
        best = lines[-2].rsplit(" pv ", 1)[1].split() if self.multipv == 1 else [pvs[0].to_usi()]
        ponder = f" ponder {best[1]}" if len(best) > 1 else ""
        lines.append(f"bestmove {best[0]}{ponder}")
        return lines

    def _reply(self, move: Move) -> str | None:
        self.board.push_move(move)
        try:
            replies = self.ranked_moves()
            return replies[0].to_usi() if replies else None
        finally:
            self.board.pop()

    def mate_answer(self) -> list[str]:
        kind = self.args.mate_answer
        if kind in ("notimplemented", "timeout"):
            return [f"checkmate {kind}"]
        mate = self.board.solve_mate_in_one()
        if kind in ("bestmove", "unbounded"):
            if mate is None:
                return ["info depth 1 score cp 0 pv resign", "bestmove resign"]
            return [f"info depth 1 score {self._mate_text(1, 1)} pv {mate.to_usi()}", f"bestmove {mate.to_usi()}"]
        return [f"checkmate {mate.to_usi()}" if mate is not None else "checkmate nomate"]


def main() -> None:
    parser = argparse.ArgumentParser(description="A USI engine for tests.")
    parser.add_argument("--seed", type=int, default=0)
    parser.add_argument("--mover", choices=("greedy", "random"), default="greedy")
    parser.add_argument("--exit-at")
    parser.add_argument("--exit-status", type=int, default=3)
    parser.add_argument("--hang-at")
    parser.add_argument("--deaf-at")
    parser.add_argument("--ignore-quit", action="store_true")
    parser.add_argument("--ignore-eof", action="store_true")
    parser.add_argument("--ignore-sigterm", action="store_true")
    parser.add_argument("--info-before-readyok", type=int, default=0)
    parser.add_argument("--late-ms", type=int, default=0)
    parser.add_argument("--late-readyok-ms", type=int, default=0)
    parser.add_argument("--illegal-at-go", type=int, default=0)
    parser.add_argument("--declare-at-go", type=int, default=0)
    parser.add_argument("--stderr-flood", type=int, default=0)
    parser.add_argument("--stdout-flood", type=int, default=0)
    parser.add_argument("--sign-only-mates", action="store_true")
    parser.add_argument("--mate-answer", choices=("checkmate", "bestmove", "unbounded", "notimplemented", "timeout"),
                        default="checkmate")
    parser.add_argument("--noise", action="store_true")
    parser.add_argument("--transcript")
    parser.add_argument("--declare", action="append", default=[])
    parser.add_argument("--script")
    args = parser.parse_args()
    if args.ignore_sigterm:
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
    TestEngine(args).run()


if __name__ == "__main__":
    main()
