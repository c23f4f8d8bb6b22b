"""Opening books: building from random games, the static file, and lookups by position.

Run from the repository root inside the dev root, after a build:
    tools/devroot run env PYTHONPATH=build/python python3 bench/books.py [games]

Builds a book from random games (2,000 by default, about 200,000 positions), turns it into a
static book, writes and loads it, and answers lookups by position. A lookup by Board is compared
with the cost of Board.zobrist_hash() plus a binary search over the same keys, measured in the
same run.
"""

import bisect
import os
import random
import sys
import tempfile
import time

import _tavlon

GAMES = int(sys.argv[1]) if len(sys.argv) > 1 else 2000
PLIES = 100
LOOKUPS = 1_000_000


def random_games(count, rng):
    """Each game as its list of USI moves, played at random from the start position."""
    games = []
    for _ in range(count):
        board = _tavlon.Board()
        moves = []
        for _ in range(PLIES):
            legal = board.legal_moves()
            if not legal:
                break
            move = rng.choice(legal)
            board.push_move(move)
            moves.append(move)
        games.append(moves)
    return games


def build(games):
    """The builder fed one record per game; (builder, positions, seconds)."""
    records = [_tavlon.Record.from_usi_position("position startpos moves " + " ".join(m.to_usi() for m in moves))
               for moves in games]
    builder = _tavlon.BookBuilder()
    start = time.perf_counter()
    for record in records:
        builder.extend_from_game_record(record)
    seconds = time.perf_counter() - start
    return builder, sum(len(moves) for moves in games), seconds


def main():
    rng = random.Random(1)
    games = random_games(GAMES, rng)
    builder, positions, build_seconds = build(games)
    print(f"build: {positions} positions from {GAMES} records in {build_seconds:.2f} s "
          f"({positions / build_seconds:,.0f} positions/s)")

    start = time.perf_counter()
    book = builder.build_static()
    print(f"build_static: {len(book)} keys in {time.perf_counter() - start:.3f} s")

    with tempfile.TemporaryDirectory() as directory:
        path = os.path.join(directory, "book.bin")
        start = time.perf_counter()
        book.write_file(path)
        print(f"write_file: {os.path.getsize(path) / 1e6:.1f} MB in {time.perf_counter() - start:.3f} s")
        start = time.perf_counter()
        loaded = _tavlon.StaticBook.from_file(path)
        seconds = time.perf_counter() - start
        print(f"from_file: {os.path.getsize(path) / 1e6 / seconds:,.0f} MB/s")

    # Boards along the games, so that most lookups hit.
    boards = []
    for moves in games[:200]:
        board = _tavlon.Board()
        for move in moves:
            board.push_move(move)
            boards.append(board.copy())
    queries = [boards[i % len(boards)] for i in range(LOOKUPS)]
    key_of = _tavlon.book_key_from_position

    start = time.perf_counter()
    hits = sum(1 for board in queries if loaded.get(key_of(board)) is not None)
    lookup = (time.perf_counter() - start) / LOOKUPS
    keys = sorted(int(key_of(board)) for board in boards)
    start = time.perf_counter()
    for board in queries:
        bisect.bisect_left(keys, board.zobrist_hash())
    baseline = (time.perf_counter() - start) / LOOKUPS
    print(f"lookups by position: {1 / lookup:,.0f}/s ({hits} hits); zobrist_hash + bisect: {1 / baseline:,.0f}/s; "
          f"ratio {lookup / baseline:.2f} (goal within 3)")


if __name__ == "__main__":
    main()
