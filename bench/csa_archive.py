"""A floodgate-like archive of CSA games, made by random legal play, for the row benchmarks.

Each game has floodgate's header (names, event, rating lines, the move limit), a time and an engine
line ("'** SCORE PV…") after every move, and ends as floodgate games end: mostly by resignation,
some by repetition, timeout or interruption, and some at the move limit with only the summary line.
The same count and seed give the same files.

    python3 bench/csa_archive.py FOLDER COUNT
"""

import concurrent.futures
import os
import pathlib
import random
import sys

import _tavlon

# Endings and their shares; None is the move limit, told only by the summary line.
ENDINGS = (("%TORYO", 80), ("%SENNICHITE", 4), ("%TIME_UP", 4), ("%CHUDAN", 4), (None, 8))
PER_FOLDER = 1000


def game_text(number, seed):
    """The CSA text of game `number`."""
    rng = random.Random(seed * 1_000_003 + number)
    ending = rng.choices([name for name, _ in ENDINGS], [share for _, share in ENDINGS])[0]
    plies = 256 if ending is None else int(rng.triangular(30, 256, 120))
    board = _tavlon.Board()
    moves = []
    while len(moves) < plies:
        legal = board.legal_moves()
        if not legal:
            ending = "%TORYO"
            break
        # Captures a third of the time where there are any: games that trade pieces and drop them.
        captures = [move for move in legal if not board.is_square_empty(move.to_sq)] if rng.random() < 0.3 else []
        move = rng.choice(captures or legal)
        moves.append(move.to_usi())
        board.push_move(move)
    if ending == "%SENNICHITE" and moves:
        ending = "%TORYO"  # random play rarely repeats; the label alone would be a lie
    lines = _tavlon.Record.from_usi_position("startpos moves " + " ".join(moves)).to_csa().splitlines()
    move_lines = [line for line in lines if line[:1] in "+-" and len(line) == 7]
    names = f"player{rng.randrange(500)}", f"player{rng.randrange(500)}"
    header = ["V2", f"N+{names[0]}", f"N-{names[1]}", "'Max_Moves:256", "'Least_Time_Per_Move:0", "'Increment:10",
              f"$EVENT:wdoor+floodgate-300-10F+{names[0]}+{names[1]}+2024{number:010d}",
              "$START_TIME:2024/01/01 00:00:00", "PI", "+",
              f"'rating:{names[0]}+0123456789abcdef:{names[1]}+fedcba9876543210",
              f"'black_rate:{names[0]}+0123456789abcdef:{rng.uniform(1000, 4000):.1f}",
              f"'white_rate:{names[1]}+fedcba9876543210:{rng.uniform(1000, 4000):.1f}"]
    body = []
    score = 0
    for ply, line in enumerate(move_lines):
        score = max(-9999, min(9999, score + rng.randint(-150, 150)))
        pv = " ".join(move_lines[ply + 1:ply + 1 + rng.randint(5, 25)])
        body += [line, f"T{rng.randint(0, 20)}", f"'** {score} {pv}".rstrip()]
    side = "+" if len(move_lines) % 2 == 0 else "-"
    names_by_side = {"+": names[0], "-": names[1]}
    loser, winner = names_by_side[side], names_by_side["-" if side == "+" else "+"]
    if ending is None:
        footer = [f"'summary:max_moves:{names[0]} draw:{names[1]} draw"]
    elif ending == "%CHUDAN":
        footer = [ending, f"'summary:abnormal:{names[0]} draw:{names[1]} draw"]
    else:
        footer = [ending, f"'summary:{ending[1:].lower()}:{winner} win:{loser} lose"]
    footer += ["'$END_TIME:2024/01/01 00:30:00"]
    return "\n".join(header + body + footer) + "\n"


def write_games(folder, first, count, seed):
    for number in range(first, first + count):
        path = pathlib.Path(folder) / f"{number // PER_FOLDER:03d}" / f"game{number:06d}.csa"
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(game_text(number, seed), encoding="utf-8")


def make_archive(folder, count, seed=1, jobs=4):
    """`count` games under `folder`, PER_FOLDER a sub-folder, written by `jobs` processes."""
    with concurrent.futures.ProcessPoolExecutor(jobs) as pool:
        steps = range(0, count, PER_FOLDER)
        list(pool.map(write_games, [folder] * len(steps), steps,
                      [min(PER_FOLDER, count - first) for first in steps], [seed] * len(steps)))


if __name__ == "__main__":
    make_archive(sys.argv[1], int(sys.argv[2]))
    print(f"{sys.argv[2]} games in {sys.argv[1]}", file=sys.stderr)
