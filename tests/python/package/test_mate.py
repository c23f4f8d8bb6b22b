"""tavlon.mate against a brute-force minimax, published tsume problems, and its threading: a
stop from another thread, Ctrl-C, and other threads running while it searches."""

import _thread
import glob
import os
import pathlib
import random
import re
import threading
import time

import pytest

import tavlon as t
from tavlon import mate
from thread_helpers import in_thread

DATA = pathlib.Path(__file__).resolve().parents[2] / "data"


class BruteForce:
    """Minimax mate search of fixed depth over every legal move: every attacker move checks, a
    pawn drop that mates is illegal, and a line that returns to an earlier position (of the line
    or of the game before) is no mate."""

    def __init__(self, board, history):
        self.board = board.copy()
        self.seen = list(history)

    def _play(self, move):
        self.board.push_move32(move)
        key = self.board.zobrist_hash()
        if key in self.seen:
            self.board.pop()
            return False
        self.seen.append(key)
        return True

    def _take_back(self):
        self.seen.pop()
        self.board.pop()

    def attacker_mates(self, plies):
        if plies <= 0:
            return False
        for move in self.board.legal_moves_full():
            if not self._play(move):
                continue
            pawn_drop = move.to_usi().startswith("P*")
            checks = self.board.is_in_check() and not (pawn_drop and self.board.is_mated())
            mates = checks and self.defender_mated(plies - 1)
            self._take_back()
            if mates:
                return True
        return False

    def defender_mated(self, plies):
        replies = self.board.legal_moves_full()
        if not replies:
            return True
        if plies <= 0:
            return False
        for move in replies:
            if not self._play(move):
                return False
            mated = self.attacker_mates(plies - 1)
            self._take_back()
            if not mated:
                return False
        return True

    def length(self, max_plies):
        for plies in range(1, max_plies + 1, 2):
            if self.attacker_mates(plies):
                return plies
        return 0


def history_of(board):
    """The keys of the board's position and of every position before it."""
    copy = board.copy()
    keys = [copy.zobrist_hash()]
    while copy.pop() is not None:
        keys.append(copy.zobrist_hash())
    return keys


def replays_as_mate(board, moves):
    board = board.copy()
    attacker = board.turn
    for move in moves:
        if not board.is_legal_move32(move):
            return False
        board.push_move32(move)
        if board.turn != attacker and not board.is_in_check():
            return False
    return len(moves) % 2 == 1 and board.is_mated() and not moves[-1].to_usi().startswith("P*")


def tsume_problems():
    rows = (line.split("\t") for line in (DATA / "tsume" / "tanuki.tsv").read_text().splitlines())
    return [(sfen, int(length), solution.split()) for sfen, length, solution in rows]


def random_positions(count, seed):
    rng = random.Random(seed)
    positions = []
    while len(positions) < count:
        board = t.Board()
        for ply in range(rng.randrange(60, 160)):
            moves = board.legal_moves_full()
            if not moves:
                break
            board.push_move32(rng.choice(moves))
        if board.legal_moves_full() and not board.is_in_check():
            positions.append(board)
    return positions


def real_game_positions():
    """The last ten positions of every game among the record fixtures."""
    positions = []
    for path in sorted(glob.glob(str(DATA / "records" / "csa" / "*.csa"))):
        record = t.Record.from_csa_file(path, encoding="utf-8")
        board = t.Board()
        board.set_usi_position(record.to_usi_position())
        for _ in range(10):
            if board.legal_moves_full() and not board.is_in_check():
                positions.append(board.copy())
            if board.pop() is None:
                break
    return positions


def random_mating_positions(count, seed):
    """Random positions where mate_in finds a mate of at most 5 plies: the brute force then
    checks that answer as it checks every other."""
    return [b for b in random_positions(20 * count, seed) if mate.mate_in(b, 5, nodes=200_000) is not None][:count]


# The sanitized module searches some thirty times slower; there a position without a short mate is
# given a tenth of the bound, which still finds every mate of five plies in these positions.
SOLVE_NODES = 100_000 if os.environ.get("TAVLON_SANITIZED") == "1" else 1_000_000

ORACLE_POSITIONS = random_positions(40, 51) + random_mating_positions(30, 52) + real_game_positions()


@pytest.mark.parametrize("board", ORACLE_POSITIONS, ids=lambda b: b.to_sfen())
def test_mate_in_and_solve_agree_with_brute_force(board):
    brute = BruteForce(board, history_of(board))
    expected = brute.length(5)
    for plies in (1, 3, 5):
        move = mate.mate_in(board, plies, nodes=20_000_000)
        assert (move is not None) == (expected != 0 and plies >= expected)
        if move is not None:
            after = BruteForce(board, history_of(board))
            assert after._play(move) and after.defender_mated(plies - 1)
    result = mate.solve(board, nodes=SOLVE_NODES, memory_mb=16)
    if expected:
        assert result.status == "mate" and len(result.moves) == expected
    if result.status == "mate":
        assert replays_as_mate(board, result.moves)
        assert expected or len(result.moves) > 5


def test_the_oracle_positions_hold_mates():
    """Enough of the positions above have a short mate for the comparison to mean something."""
    mates = sum(mate.mate_in(board, 5) is not None for board in ORACLE_POSITIONS)
    assert mates >= 10


SEVEN_PLY = [p for p in tsume_problems() if p[1] <= 7]


@pytest.mark.parametrize("sfen,length,solution", SEVEN_PLY, ids=[p[0] for p in SEVEN_PLY])
def test_seven_ply_problems_against_brute_force(sfen, length, solution):
    board = t.Board(sfen)
    assert BruteForce(board, []).length(7) == length
    assert mate.mate_in(board, length) is not None
    if length > 1:
        assert mate.mate_in(board, length - 2) is None
    result = mate.solve(board, memory_mb=16)
    assert result.status == "mate" and len(result.moves) == length
    assert replays_as_mate(board, result.moves)


@pytest.mark.parametrize("sfen,length,solution", tsume_problems(), ids=[p[0] for p in tsume_problems()])
def test_published_problems_are_solved(sfen, length, solution):
    board = t.Board(sfen)
    published = board.copy()
    for usi in solution:
        published.push_usi(usi)
    assert published.is_mated()
    result = mate.solve(board, nodes=1_000_000, memory_mb=16)
    assert result.status == "mate" and replays_as_mate(board, result.moves)
    assert len(result.moves) == length if length <= 7 else len(result.moves) >= length


def with_extra_defender(sfen):
    """The problem with one of the defender's golds in hand put on the board next to its king, on
    the king's file; None when the defender holds no gold or both squares are taken."""
    board_text, _, hand = sfen.split(" ")[:3]
    held = re.search(r"(\d*)g", hand)
    if held is None:
        return None
    king = t.Board(sfen).king_square(t.Color.WHITE)
    rows = [expand(row) for row in board_text.split("/")]
    file_index, rank = 8 - int(king) // 9, int(king) % 9
    for near in (rank + 1, rank - 1):
        if 0 <= near < 9 and rows[near][file_index] == "1":
            rows[near][file_index] = "g"
            count = int(held.group(1) or 1) - 1
            left = hand[: held.start()] + (f"{count if count > 1 else ''}g" if count else "") + hand[held.end() :]
            return "/".join(compress(row) for row in rows) + f" b {left or '-'} 1"
    return None


def expand(row):
    """A board row as nine cells, "1" for an empty one."""
    cells = []
    for ch in row:
        if ch.isdigit():
            cells.extend(["1"] * int(ch))
        elif cells and cells[-1] == "+":
            cells[-1] = "+" + ch
        else:
            cells.append(ch)
    return cells


def compress(cells):
    text, empty = "", 0
    for cell in cells:
        if cell == "1":
            empty += 1
            continue
        if empty:
            text, empty = text + str(empty), 0
        text += cell
    return text + (str(empty) if empty else "")


NEAR_MATES = [s for s in (with_extra_defender(p[0]) for p in tsume_problems() if p[1] <= 5) if s]


@pytest.mark.parametrize("sfen", NEAR_MATES)
def test_problems_with_an_added_defender_against_brute_force(sfen):
    board = t.Board(sfen)
    expected = BruteForce(board, []).length(5)
    assert (mate.mate_in(board, 5) is not None) == (expected != 0)
    result = mate.solve(board, nodes=SOLVE_NODES, memory_mb=16)
    if expected:
        assert result.status == "mate" and len(result.moves) == expected
    if result.status == "mate":
        assert replays_as_mate(board, result.moves)


RULE_CASES = {
    # P*1b would mate, which the rules forbid; nothing else mates.
    "pawn-drop mate only": ("8k/9/6S2/4B2N1/9/9/9/9/9 b P 1", "nomate"),
    # A lone rook checks forever and never mates.
    "perpetual check": ("8k/9/9/9/9/9/9/9/7R1 b - 1", "nomate"),
    # The defender has no king.
    "no defending king": ("9/9/9/9/4K4/9/9/9/9 b G 1", "nomate"),
}


@pytest.mark.parametrize("sfen,status", RULE_CASES.values(), ids=RULE_CASES.keys())
def test_rule_cases(sfen, status):
    assert mate.solve(t.Board(sfen), memory_mb=16).status == status


def test_the_pawn_drop_that_would_mate_is_not_given():
    assert t.Board("8k/8P/6S2/4B2N1/9/9/9/9/9 w - 1").is_mated()
    assert mate.mate_in(t.Board(RULE_CASES["pawn-drop mate only"][0]), 7) is None


def test_the_game_before_the_position_counts():
    """The position's only short mate passes through a position of the game before it."""
    board = t.Board("7p1/8k/6R2/8+R/9/9/9/9/9 w 2b4g4s4n4l17p 2")
    for usi in ("1b2b", "1d9d", "2b1b"):
        board.push_usi(usi)
    fresh = t.Board(board.to_sfen())
    assert mate.mate_in(fresh, 3) is not None
    assert BruteForce(board, history_of(board)).length(7) == 0
    assert mate.mate_in(board, 7) is None
    assert mate.solve(board, memory_mb=16).status == "nomate"


LIMITS = {
    "nodes": {"nodes": 3},
    "max_ply": {"max_ply": 9},
}


@pytest.mark.parametrize("options,reason", [(v, k) for k, v in LIMITS.items()], ids=LIMITS.keys())
def test_limits_end_the_search_with_their_reason(options, reason):
    eleven = next(p for p in tsume_problems() if p[1] == 11)
    result = mate.solve(t.Board(eleven[0]), memory_mb=16, **options)
    assert result.status == "unknown" and result.reason == reason


@pytest.mark.parametrize("memory_mb", [2**40, 2**44, 2**64 - 1])
def test_a_table_beyond_the_address_space_ends_the_search_for_memory(memory_mb):
    result = mate.solve(t.Board("4k4/9/4G4/9/9/9/9/9/9 b G 1"), memory_mb=memory_mb)
    assert result.status == "unknown" and result.reason == "memory"


# Bounds beyond the deepest line, beyond 64 bits, beyond what the clock counts.
BEYOND = [{"max_ply": 2**32 - 1}, {"max_ply": 2**40}, {"nodes": 2**70}, {"time_ms": 2**62}, {"time_ms": 2**64 - 1}]


@pytest.mark.parametrize("options", BEYOND, ids=[str(o) for o in BEYOND])
def test_a_bound_beyond_what_the_search_counts_is_no_bound(options):
    # A search of some 400 nodes, past the 256th, where the clock is first read.
    board = t.Board(next(p for p in tsume_problems() if p[1] == 9)[0])
    unbounded = mate.solve(board, memory_mb=16)
    result = mate.solve(board, memory_mb=16, **options)
    assert unbounded.status == "mate" and unbounded.nodes > 256
    assert (result.status, result.moves) == (unbounded.status, unbounded.moves)


@pytest.mark.parametrize("nodes", [0, 1, 10, 100, 1000, 10**4])
def test_a_node_bound_keeps_the_count_and_the_short_lengths(nodes):
    """However little a bound leaves the exact search, a mate given replays and has the shortest
    length unless the result says a limit cut the exact search; the nodes spent stay within the
    bound, and 10^4 nodes solve every short problem exactly."""
    for sfen, length, _ in SEVEN_PLY:
        result = mate.solve(t.Board(sfen), nodes=nodes, memory_mb=16)
        assert result.nodes <= nodes, sfen
        assert result.short_mate_settled or nodes < 10**4, sfen
        if result.status == "mate":
            assert replays_as_mate(t.Board(sfen), result.moves), sfen
            assert len(result.moves) == length if result.short_mate_settled else len(result.moves) >= length, sfen
        else:
            assert (result.status, result.reason, result.short_mate_settled) == ("unknown", "nodes", False), sfen


# Bounds that let the search prove a mate but leave the exact search too little: a 7-ply problem
# proved in 9 plies within some twenty nodes, and an 11-ply one proved within ten.
SEVEN_PROVED_IN_NINE = next(p for p in SEVEN_PLY if p[0].startswith("7rk/6G1s/"))
CUT_EXACT = [(SEVEN_PROVED_IN_NINE, 100), (tsume_problems()[-1], 33), (tsume_problems()[-1], 52)]


@pytest.mark.parametrize("problem,nodes", CUT_EXACT, ids=[f"{p[0]}-{n}" for p, n in CUT_EXACT])
def test_a_bound_that_cuts_the_exact_search_gives_the_proven_line(problem, nodes):
    sfen, length, _ = problem
    board = t.Board(sfen)
    result = mate.solve(board, nodes=nodes, memory_mb=16)
    assert (result.status, result.reason, result.short_mate_settled) == ("mate", None, False)
    assert replays_as_mate(board, result.moves) and len(result.moves) >= length
    assert mate.solve(board, memory_mb=16).short_mate_settled


ENTRY_POINTS = {
    "solve": lambda board: mate.solve(board, memory_mb=16),
    "mate_in": lambda board: mate.mate_in(board, 3),
    "MateSearch": lambda board: mate.MateSearch(board, memory_mb=16),
}


@pytest.mark.parametrize("call", ENTRY_POINTS.values(), ids=ENTRY_POINTS.keys())
def test_a_board_of_another_thread_is_refused_with_what_to_do(call):
    board = t.Board("4k4/9/4G4/9/9/9/9/9/9 b G 1")
    error = in_thread(lambda: call(board))["error"]
    assert isinstance(error, RuntimeError)
    assert "board's thread" in str(error) and "any thread" in str(error)


def test_a_search_made_on_the_board_s_thread_runs_on_another():
    search = mate.MateSearch(t.Board("4k4/9/4G4/9/9/9/9/9/9 b G 1"), memory_mb=16)
    assert in_thread(search.run)["value"].status == "mate"


BAD_ARGUMENTS = [
    (mate.solve, {"nodes": -1}, ValueError, "nodes"),
    (mate.solve, {"nodes": "1"}, TypeError, "nodes"),
    (mate.solve, {"nodes": 1.0}, TypeError, "nodes"),
    (mate.solve, {"time_ms": -1}, ValueError, "time_ms"),
    (mate.solve, {"time_ms": "1"}, TypeError, "time_ms"),
    (mate.solve, {"memory_mb": -1}, ValueError, "memory_mb"),
    (mate.solve, {"memory_mb": 0}, ValueError, "memory_mb"),
    (mate.solve, {"memory_mb": None}, TypeError, "memory_mb"),
    (mate.solve, {"max_ply": -1}, ValueError, "max_ply"),
    (mate.solve, {"max_ply": 2.5}, TypeError, "max_ply"),
    (mate.MateSearch, {"nodes": -2**70}, ValueError, "nodes"),
    (mate.MateSearch, {"memory_mb": 0}, ValueError, "memory_mb"),
    (mate.mate_in, {"plies": -1}, ValueError, "plies"),
    (mate.mate_in, {"plies": "3"}, TypeError, "plies"),
    (mate.mate_in, {"plies": 3.0}, TypeError, "plies"),
    (mate.mate_in, {"plies": 3, "nodes": -1}, ValueError, "nodes"),
    (mate.mate_in, {"plies": 3, "nodes": 1.5}, TypeError, "nodes"),
]


@pytest.mark.parametrize(
    "call,arguments,error,name", BAD_ARGUMENTS, ids=[f"{c.__name__}-{a}" for c, a, _, _ in BAD_ARGUMENTS]
)
def test_a_bad_argument_is_named(call, arguments, error, name):
    with pytest.raises(error, match=f"^{name} "):
        call(t.Board("4k4/9/4G4/9/9/9/9/9/9 b G 1"), **arguments)


def test_mate_in_raises_at_its_node_bound():
    eleven = next(p for p in tsume_problems() if p[1] == 11)
    with pytest.raises(mate.MateSearchLimit):
        mate.mate_in(t.Board(eleven[0]), 11, nodes=10)


@pytest.mark.parametrize("plies", [0, 2, -1])
def test_mate_in_wants_odd_plies(plies):
    with pytest.raises(ValueError):
        mate.mate_in(t.Board(), plies)


@pytest.mark.parametrize("plies", [4001, 2**31 + 1, 2**32 - 1])
def test_mate_in_refuses_plies_beyond_its_cap(plies):
    """Every ply gets its storage before the search starts: a deeper bound is refused, not tried."""
    with pytest.raises(ValueError, match="plies must be at most 4000"):
        mate.mate_in(t.Board(), plies)


# Rooks and bishops in hand against a lone king whose side holds every other piece: checks and
# interpositions without end, which no search of a few seconds settles.
ENDLESS = "4k4/9/9/9/9/9/9/9/9 b 2R2B4g4s4n4l18p 1"


def test_stop_from_another_thread_ends_the_search_and_is_not_kept():
    search = mate.MateSearch(t.Board(ENDLESS), memory_mb=16, time_ms=20_000)
    outcome = {}
    runner = threading.Thread(target=lambda: outcome.setdefault("result", search.run()))
    runner.start()
    time.sleep(0.2)
    search.stop()
    runner.join(timeout=10)
    assert not runner.is_alive()
    assert outcome["result"].status == "unknown" and outcome["result"].reason == "stopped"
    again = mate.MateSearch(t.Board("4k4/9/4G4/9/9/9/9/9/9 b G 1"), memory_mb=16)
    assert again.run().status == "mate"


def test_a_stop_does_not_carry_over_to_the_next_run():
    search = mate.MateSearch(t.Board("4k4/9/4G4/9/9/9/9/9/9 b G 1"), memory_mb=16)
    search.stop()
    assert search.run().reason == "stopped"
    assert search.run().status == "mate"


def test_other_threads_run_while_it_searches():
    ticks = []
    done = threading.Event()

    def tick():
        while not done.is_set():
            ticks.append(1)
            time.sleep(0.001)

    ticker = threading.Thread(target=tick)
    ticker.start()
    try:
        result = mate.solve(t.Board(ENDLESS), memory_mb=16, time_ms=300)
    finally:
        done.set()
        ticker.join(timeout=10)
    assert result.reason == "time"
    assert len(ticks) > 20


def test_ctrl_c_raises_keyboard_interrupt():
    timer = threading.Timer(0.2, _thread.interrupt_main)
    timer.start()
    started = time.monotonic()
    with pytest.raises(KeyboardInterrupt):
        mate.solve(t.Board(ENDLESS), memory_mb=16, time_ms=20_000)
    timer.join(timeout=10)
    assert time.monotonic() - started < 10
