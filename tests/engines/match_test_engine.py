"""The project's test engine with what match tests need besides: a scripted line of moves,
resignation on request, and a fixed score for adjudication.

Run it as `usi_test_engine.py` is run; it takes that engine's flags and these:
  --line MOVES      play these USI moves (space-separated), the Nth at the Nth go, while they last
  --resign-at-go N  answer the Nth go with `bestmove resign`
  --score-cp CP     report every exact score as CP centipawns (bound lines keep theirs)
"""

from __future__ import annotations

import argparse
import re
import sys

import usi_test_engine
from usi_test_engine import TestEngine

_EXACT_SCORE = re.compile(r" score cp -?\d+ (?!lowerbound|upperbound)")


class MatchTestEngine(TestEngine):
    flags = argparse.Namespace(line="", resign_at_go=0, score_cp=None)

    def search(self, depth: int) -> list[str]:
        go = self.counts["go"]
        flags = self.flags
        if flags.resign_at_go == go:
            return ["info depth 1 score cp -3000 pv resign", "bestmove resign"]
        line = flags.line.split()
        if go <= len(line):
            score = 0 if flags.score_cp is None else flags.score_cp
            return [f"info depth 1 seldepth 1 score cp {score} nodes 1 pv {line[go - 1]}", f"bestmove {line[go - 1]}"]
        lines = super().search(depth)
        if flags.score_cp is not None:
            lines = [_EXACT_SCORE.sub(f" score cp {flags.score_cp} ", text) for text in lines]
        return lines


def main() -> None:
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--line", default="")
    parser.add_argument("--resign-at-go", type=int, default=0)
    parser.add_argument("--score-cp", type=int, default=None)
    MatchTestEngine.flags, sys.argv[1:] = parser.parse_known_args()
    # The base engine's main reads its own flags and runs the engine class its module names.
    usi_test_engine.TestEngine = MatchTestEngine  # type: ignore[misc]
    usi_test_engine.main()


if __name__ == "__main__":
    main()
