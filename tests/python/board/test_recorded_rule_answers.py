"""The rule answers of the board, position by position, equal to answers recorded from known code.

Guards changes made for speed (per-ply state computed on first use, a pre-test in the mate
search, a faster record reader): over more than 100,000 positions, `solve_mate_in_one`,
`is_in_check`, `legal_moves`, `pseudo_legal_moves` (both as ordered lists), `repetition_state`
and `to_position_state` must give exactly the answers in tests/data/rule_answers.bin, and every
mate found must mate. The positions are every main-line position of the fixture records, random
playouts from the start and from record positions (some of them shuffling pieces back and forth
into repetitions), the positions of the mate-in-one tests with those one or two plies from them,
fixed repetition lines, and positions with many pieces in hand. Each is played on a Board from
its start with pushes, so that its state stack is real; some are asked through a copy of the
board or after their last move was taken back and made again, and the questions are asked in a
rotating order, so that each of them is the first to ask for a value computed on first use.

Re-record (only when an answer is meant to change), from the repository:
    tools/devroot run env TAVLON_BUILD_DIR=build python3 tests/python/board/test_recorded_rule_answers.py --record
"""

import hashlib
import os
import pathlib
import random
import struct
import sys
import zlib
from array import array
from operator import attrgetter

ROOT = pathlib.Path(__file__).resolve().parents[3]
if __name__ == "__main__":  # run as a script: find the module as the tests' conftest does
    sys.path.insert(0, str(pathlib.Path(os.environ.get("TAVLON_BUILD_DIR", ROOT / "build")) / "python"))

from _tavlon import Board, Move, PositionState, Record, RepetitionState  # noqa: E402

RECORDS = ROOT / "tests" / "data" / "records"
RECORDED = ROOT / "tests" / "data" / "rule_answers.bin"
MAGIC = b"tavlon rule answers 1\n"

START = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"
MIDGAME = "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1"

# Copied from the mate-in-one tests (tests/core/mate, tests/python/board) as they stood when the
# answers were recorded: editing those tests must not change the positions here.
MATE_TEST_SFENS = [
    "9/9/9/9/9/9/9/9/4K4 b G 1",
    "8k/9/6+RPP/9/9/9/9/9/4K4 b G 1",
    "8k/9/6+RPP/9/9/9/9/9/4K4 b - 1",
    "7nk/8p/6S2/9/9/9/9/9/4K4 b N 1",
    "7nk/9/7G1/9/9/9/9/9/4K4 b P 1",
    "8k/9/7G1/9/9/9/9/9/4K4 b P 1",
    "8k/9/7G1/9/9/9/9/9/r3K4 b G 1",
    "4k4/3r5/5S3/9/B8/9/9/9/8K b G 1",
    "3gksg2/3p5/4BS3/9/9/9/9/9/4R3K b - 1",
    "4k4/9/4G4/9/9/9/9/9/4R3K b - 1",
    "k3r4/9/9/9/9/9/4g4/9/4K4 w - 1",
    "8K/9/9/9/9/9/9/2+R6/k8 b Rn 1",
    "4k4/9/5S3/9/4r4/9/9/9/4R3K b G 1",
    "8K/9/9/9/9/9/9/2+R6/k8 b Rnp 1",
    "p7K/9/9/9/9/9/9/2+R6/k8 b Rp 1",
    "8K/R8/9/9/9/9/p8/2+R6/k8 b p 1",
    "8K/9/9/9/9/9/9/2+R6/k8 b Rl 1",
    "4k4/9/5S3/9/4p4/B8/9/9/4L3K b NP 1",
    "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1",
    "9/9/9/3k5/9/5K3/9/9/9 b RB2G2S2N2L9Prb2g2s2n2l9p 1",
    "3gkg3/9/4G4/9/9/9/9/9/4R3K b - 1",
    "4k4/9/4P4/9/9/9/9/9/4K4 b G 1",
    "4k4/9/9/9/9/9/4p4/9/4K4 w g 1",
    "k8/9/P8/9/9/9/9/9/1R2K4 b G 1",
    "8k/7R1/8P/9/9/9/9/9/4K4 b G 1",
    "4k4/9/4PG3/9/9/9/9/9/4K4 b - 1",
    "4k4/9/4P4/9/9/9/9/4r4/4K4 b G 1",
    "7lk/7p1/7G1/9/9/9/9/9/4K4 b P 1",
    "3gkg3/9/4P4/9/9/9/9/9/4K4 b G 1",
    "4k4/9/9/9/9/9/9/9/9 b G 1",
    "9/9/9/9/9/9/9/9/9 b G 1",
]
# The roots the mate-in-one walk visits two plies deep; the others are visited one ply deep.
MATE_WALK_ROOTS = [START, MIDGAME]

# Lines that end in each repetition answer (also copied, from the repetition tests).
REPETITION_LINES = [
    (START, " ".join(["5i4h 5a4b 4h5i 4b5a"] * 3) + " 5i4h"),
    ("8k/R8/9/8P/9/9/9/9/4K2L1 b - 1", " ".join(["9b9a 1a1b 9a9b 1b1a"] * 3) + " 9b9a"),
    ("4k4/9/9/8p/9/9/9/9/4K3R b p 1", "1i1d 5a4a 1d1i 4a4b 5i4h 4b5a 4h5i P*1d"),
    ("4k3r/9/9/9/9/9/9/9/4K4 b P 1", "P*1e 1a1e 5i4h 1e1a 4h4i 5a4a 4i5i 4a5a"),
]

HAND_KINDS = "RBGSNLP"
HAND_TOTALS = (2, 2, 4, 4, 4, 4, 18)

QUESTIONS = ("solve_mate_in_one", "is_in_check", "legal_moves", "pseudo_legal_moves", "repetition_state",
             "to_position_state")
# Per position: a 4-byte digest of every answer in full, then one byte per question, which names
# the question whose answer changed (but for a one-in-256 collision).
ENTRY = struct.Struct("<4s6s")

# Under AddressSanitizer at -O0 asking every position would take some 90 s on top of the 25 s
# of making them: every position is still made, but only every 7th is asked (7 is prime to the
# 4 ways and the 6 orders of asking, so the stride meets all of them).
STRIDE = 7 if os.environ.get("TAVLON_SANITIZED") == "1" else 1


def by_value(moves):
    """The moves in value order: the positions generated depend on the set of legal moves, not
    on the order the list gives them in, which is one of the answers compared."""
    return sorted(moves, key=attrgetter("value"))


def record_main_lines():
    # Windows tools write Shift_JIS with the vendor's extra characters.
    readers = {".kif": lambda path: Record.from_kif_file(path, "cp932"), ".kifu": Record.from_kif_file,
               ".ki2": lambda path: Record.from_ki2_file(path, "cp932"), ".ki2u": Record.from_ki2_file,
               ".json": Record.from_jkf_file, ".csa": lambda path: Record.from_csa_file(path, encoding="utf-8")}
    for path in sorted(RECORDS.rglob("*")):
        if path.suffix in readers:
            yield readers[path.suffix](path)


def main_line_positions():
    for record in record_main_lines():
        board = Board(record.init_position_sfen)
        yield board
        for entry in record.moves:
            board.push_move(entry.move)
            yield board


def gives_check(board, move):
    board.push_move(move)
    check = board.is_in_check()
    board.pop()
    return check


def playout(board, rng, plies, shuffle=0.0, chase=False):
    """Random legal moves from the board's position, each yielded after it is made. With
    probability `shuffle` a side takes its own last move back by a move (not by undo), which
    makes repetitions. A chasing side, the one to move first, gives check whenever it can and
    prefers its move back among its checks, which makes checks repeat."""
    back = [None, None]
    for ply in range(plies):
        moves = by_value(board.legal_moves())
        if not moves:
            return
        if chase and ply % 2 == 0:
            moves = [m for m in moves if gives_check(board, m)] or moves
        undo = next((m for m in moves if m.value == back[ply % 2]), None)
        move = undo if undo is not None and rng.random() < shuffle else rng.choice(moves)
        board.push_move(move)
        usi = move.to_usi()
        back[ply % 2] = None if "*" in usi or "+" in usi else Move.from_usi(usi[2:4] + usi[:2]).value
        yield board


def start_playouts():
    rng = random.Random(40)
    for game in range(300):
        board = Board()
        yield board
        yield from playout(board, rng, 240, shuffle=0.8 if game % 3 else 0.0, chase=game % 3 == 2)


def record_playouts():
    """Short random lines from every 8th main-line position of the records."""
    rng = random.Random(41)
    for record in record_main_lines():
        board = Board(record.init_position_sfen)
        for ply, entry in enumerate(record.moves):
            board.push_move(entry.move)
            if ply % 8 == 7:
                branch = board.copy()
                yield from playout(branch, rng, 24, shuffle=0.5 if ply % 16 == 7 else 0.0)


def walk(board, depth):
    yield board
    if depth:
        for move in by_value(board.legal_moves()):
            board.push_move(move)
            yield from walk(board, depth - 1)
            board.pop()


def mate_test_positions():
    for sfen in MATE_WALK_ROOTS:
        yield from walk(Board(sfen), 2)
    for sfen in MATE_TEST_SFENS:
        yield from walk(Board(sfen), 1)


def repetition_lines():
    for sfen, moves in REPETITION_LINES:
        board = Board(sfen)
        yield board
        for usi in moves.split():
            board.push_usi(usi)
            yield board


def hand_text(counts, upper):
    text = "".join((str(n) if n > 1 else "") + kind for n, kind in zip(counts, HAND_KINDS) if n)
    return text if upper else text.lower()


def full_hands(rng):
    """Two kings apart and every other piece in a hand, split at random: drops dominate."""
    black = [rng.randint(0, total) for total in HAND_TOTALS]
    white = [total - n for total, n in zip(HAND_TOTALS, black)]
    while True:
        kings = rng.sample(range(81), 2)
        (r1, c1), (r2, c2) = divmod(kings[0], 9), divmod(kings[1], 9)
        if max(abs(r1 - r2), abs(c1 - c2)) > 1:
            break
    rows = []
    for row in range(9):
        text, empty = "", 0
        for sq in range(row * 9, row * 9 + 9):
            if sq in kings:
                text += (str(empty) if empty else "") + ("K" if sq == kings[0] else "k")
                empty = 0
            else:
                empty += 1
        rows.append(text + (str(empty) if empty else ""))
    hands = hand_text(black, True) + hand_text(white, False)
    return f"{'/'.join(rows)} {rng.choice('bw')} {hands} 1"


def hand_positions():
    rng = random.Random(42)
    for _ in range(400):
        board = Board(full_hands(rng))
        yield board
        yield from playout(board, rng, 40)


SOURCES = [
    ("record main lines", main_line_positions),
    ("repetition lines", repetition_lines),
    ("mate-in-one tests", mate_test_positions),
    ("playouts from the start", start_playouts),
    ("playouts from records", record_playouts),
    ("pieces in hand", hand_positions),
]


def positions():
    """(source, board) for every position in order. The board is live: ask it before the next."""
    for name, make in SOURCES:
        for board in make():
            yield name, board


def kinds(objects):
    return ",".join(sorted({type(o).__name__ for o in objects})).encode()


def moves_bytes(moves):
    return kinds([moves]) + b":" + kinds(moves) + b":" + array("I", [m.value for m in moves]).tobytes()


def state_bytes(state):
    assert type(state) is PositionState
    hands = state.hands
    return (bytes([piece.value for piece in state.board])
            + struct.pack("<IIBH", hands[0].value, hands[1].value, state.side_to_move.value, state.ply))


def ask(board, first):
    """Every answer in full as bytes, asked starting at QUESTIONS[first]; and the mate found."""
    raw = {}
    mate = None
    for k in range(len(QUESTIONS)):
        question = QUESTIONS[(first + k) % len(QUESTIONS)]
        if question == "solve_mate_in_one":
            mate = board.solve_mate_in_one()
            raw[question] = b"-" if mate is None else kinds([mate]) + struct.pack("<I", mate.value)
        elif question == "is_in_check":
            raw[question] = repr(board.is_in_check()).encode()
        elif question == "legal_moves":
            raw[question] = moves_bytes(board.legal_moves())
        elif question == "pseudo_legal_moves":
            raw[question] = moves_bytes(board.pseudo_legal_moves())
        elif question == "repetition_state":
            answer = board.repetition_state()
            assert type(answer) is RepetitionState
            raw[question] = str(answer).encode()
        else:
            raw[question] = state_bytes(board.to_position_state())
    return raw, mate


def answer(index, board):
    """The entry of the position and, when the mate found does not mate, a complaint."""
    way = index % 4
    if way == 1:  # a copy made before anything was asked of the position
        board = board.copy()
    elif way == 2:  # the last move taken back and made again
        if (last := board.pop()) is not None:
            board.push_move32(last)
    elif way == 3:  # a copy made after one question
        board.is_in_check()
        board = board.copy()
    raw, mate = ask(board, index % len(QUESTIONS))
    whole = hashlib.blake2b(digest_size=4)
    short = bytearray()
    for question in QUESTIONS:
        whole.update(struct.pack("<I", len(raw[question])) + raw[question])
        short += hashlib.blake2b(raw[question], digest_size=1).digest()
    complaint = None
    if mate is not None:
        board.push_move32(mate)
        if not board.is_in_check() or board.legal_moves():
            complaint = f"the mate found, {mate.to_usi()}, does not mate"
        board.pop()
    return ENTRY.pack(whole.digest(), bytes(short)), complaint


def header(counts):
    return MAGIC + "; ".join(f"{name}={n}" for name, n in counts.items()).encode() + b"\n"


def read_recorded():
    data = RECORDED.read_bytes()
    assert data.startswith(MAGIC), "not a file of recorded rule answers"
    end = data.index(b"\n", len(MAGIC)) + 1
    return data[:end], zlib.decompress(data[end:])


def usi_position(board):
    """The position with its history, as a USI position command that sets it up again."""
    copy = board.copy()
    moves = []
    while (move := copy.pop()) is not None:
        moves.append(move.to_usi())
    return f"sfen {copy.to_sfen()} moves {' '.join(reversed(moves))}"


def test_rule_answers_equal_the_recorded_ones():
    recorded_header, recorded = read_recorded()
    counts = {}
    problems = []
    for index, (source, board) in enumerate(positions()):
        counts[source] = counts.get(source, 0) + 1
        if index % STRIDE:
            continue
        entry, complaint = answer(index, board)
        kept = recorded[index * ENTRY.size:(index + 1) * ENTRY.size]
        if entry != kept and len(kept) == ENTRY.size:
            differ = [q for q, a, b in zip(QUESTIONS, kept[4:], entry[4:]) if a != b]
            which = ", ".join(differ) if differ else "an answer (its one-byte digest does not tell which)"
            verb = "differ" if len(differ) > 1 else "differs"
            complaint = f"{which} {verb}" + (f"; {complaint}" if complaint else "")
        if complaint:
            where = usi_position(board) if not problems else board.to_sfen()
            problems.append(f"position {index} ({source}) {where}: {complaint}")
    if header(counts) != recorded_header:
        problems.insert(0, f"the positions made are not those recorded: {header(counts)!r}, recorded {recorded_header!r}")
    assert sum(counts.values()) >= 100_000
    assert not problems, f"{len(problems)} problems, the first:\n" + "\n".join(problems[:20])
    assert len(recorded) == sum(counts.values()) * ENTRY.size


def record():
    counts = {}
    body = bytearray()
    for index, (source, board) in enumerate(positions()):
        counts[source] = counts.get(source, 0) + 1
        entry, complaint = answer(index, board)
        if complaint:
            sys.exit(f"position {index} ({source}) {board.to_sfen()}: {complaint}")
        body += entry
    RECORDED.write_bytes(header(counts) + zlib.compress(bytes(body), 9))
    for name, n in counts.items():
        print(f"{n:8} {name}")
    print(f"{sum(counts.values()):8} positions, {RECORDED.stat().st_size} bytes in {RECORDED.relative_to(ROOT)}")


if __name__ == "__main__":
    if sys.argv[1:] != ["--record"]:
        sys.exit(f"usage: {sys.argv[0]} --record   (writes {RECORDED.relative_to(ROOT)})")
    record()
