"""The mate search over tsume problems: solved count per length band, nodes per second, peak memory.

Each line of a problem file is SFEN, the mate's length in plies (0 when unknown) and optionally a
name, tab-separated (tests/data/tsume/tanuki.tsv is one). Every problem is searched with the same
node and time bounds; the table gives per band the problems solved, the time and nodes they took,
the longest line found, and how many lines found do not replay as a mate by checks (wrong). The
time is the search's alone: each problem is read into a board before the clock starts, and its
line is replayed after it stops. With --engine peer the same problems go to cshogi's DfPn (run it in a
dev root that has cshogi), at the same node bound:
    tools/devroot run python3 bench/mate_search.py PROBLEMS.tsv [--nodes N] [--time-ms T]
    TAVLON_DEVROOT=/opt/tavlon-peerroot tools/devroot run python3 bench/mate_search.py PROBLEMS.tsv --engine peer
--jsonl FILE writes one line per problem, so two runs can be compared problem by problem.
--memory runs the first problem alone at the node bound and prints the process's peak memory.
"""

import argparse
import collections
import json
import os
import pathlib
import resource
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path[:0] = [str(pathlib.Path(os.environ.get("TAVLON_BUILD_DIR", ROOT / "build")) / "python"), str(ROOT)]

BANDS = [(1, 9), (11, 15), (17, 29), (31, 10**9)]


def band_of(length):
    if length == 0:
        return "unknown"
    for low, high in BANDS:
        if low <= length <= high:
            return f"{low}-{high}" if high < 10**9 else f"{low}+"
    return "unknown"


def read_problems(path):
    problems = []
    for line in pathlib.Path(path).read_text().splitlines():
        fields = line.split("\t")
        problems.append((fields[0], int(fields[1]), fields[2] if len(fields) > 2 else ""))
    return problems


# The names of the board methods a line is replayed with: each engine's board has its own.
BoardCalls = collections.namedtuple("BoardCalls", "is_legal push in_check mated")


def mates(board, moves, calls):
    """Whether the line replays as legal moves, every attacker's move a check, ending in mate."""
    board = board.copy()
    for ply, move in enumerate(moves):
        if not getattr(board, calls.is_legal)(move):
            return False
        getattr(board, calls.push)(move)
        if ply % 2 == 0 and not getattr(board, calls.in_check)():
            return False
    return len(moves) % 2 == 1 and getattr(board, calls.mated)()


# Each engine gives how it reads a problem into a board and how it solves one: only the solving
# is timed, so the two compare searches, not SFEN readers.
def tavlon_solver(nodes, time_ms, memory_mb):
    import tavlon
    from tavlon import mate

    def solve(board):
        result = mate.solve(board, nodes=nodes, time_ms=time_ms, memory_mb=memory_mb)
        return result.status == "mate", result.moves, result.nodes

    return tavlon.Board, solve, BoardCalls("is_legal_move32", "push_move32", "is_in_check", "is_mated")


def peer_solver(nodes, time_ms, memory_mb):
    import cshogi

    def solve(board):
        search = cshogi.DfPn()
        search.set_max_search_node(nodes)
        found = search.search(board)
        return found, search.get_pv(board) if found else [], search.searched_node

    return cshogi.Board, solve, BoardCalls("is_legal", "push", "is_check", "is_game_over")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("problems")
    parser.add_argument("--engine", choices=["tavlon", "peer"], default="tavlon")
    parser.add_argument("--nodes", type=int, default=1_000_000)
    parser.add_argument("--time-ms", type=int, default=10_000)
    parser.add_argument("--memory-mb", type=int, default=256)
    parser.add_argument("--jsonl")
    parser.add_argument("--memory", action="store_true")
    args = parser.parse_args()
    make = tavlon_solver if args.engine == "tavlon" else peer_solver
    read, solve, calls = make(args.nodes, args.time_ms, args.memory_mb)
    problems = read_problems(args.problems)
    if args.memory:
        problems = problems[:1]
    out = open(args.jsonl, "w") if args.jsonl else None
    totals = {}
    for sfen, length, name in problems:
        board = read(sfen)
        started = time.perf_counter()
        solved, line, nodes = solve(board)
        seconds = time.perf_counter() - started
        moves = len(line)
        wrong = solved and not mates(board, line, calls)
        row = totals.setdefault(
            band_of(length), {"count": 0, "solved": 0, "seconds": 0.0, "nodes": 0, "longest": 0, "wrong": 0}
        )
        row["count"] += 1
        row["solved"] += solved
        row["seconds"] += seconds
        row["nodes"] += nodes
        row["longest"] = max(row["longest"], moves)
        row["wrong"] += wrong
        if out:
            out.write(json.dumps({"sfen": sfen, "length": length, "name": name, "solved": solved,
                                  "moves": moves, "nodes": nodes, "seconds": seconds, "wrong": wrong}) + "\n")
    print(f"{args.engine}: nodes <= {args.nodes}" + (f", time <= {args.time_ms} ms" if args.engine == "tavlon" else ""))
    print(f"{'band':>8} {'solved':>10} {'seconds':>9} {'nodes':>12} {'nodes/s':>10} {'longest':>8} {'wrong':>6}")
    for band, row in totals.items():
        rate = row["nodes"] / row["seconds"] if row["seconds"] else 0
        print(f"{band:>8} {row['solved']:>4}/{row['count']:<5} {row['seconds']:>9.2f} {row['nodes']:>12} "
              f"{rate:>10.0f} {row['longest']:>8} {row['wrong']:>6}")
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    print(f"peak memory: {peak:.0f} MB")


if __name__ == "__main__":
    main()
