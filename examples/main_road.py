"""A first walk through tavlon: a board, a real game record, training rows and an opening book."""

import json
import pathlib
import tempfile

import numpy as np

import _tavlon
from _tavlon import Board, BookBuilder, Move, Record, book_key_from_position

RECORDS = pathlib.Path(__file__).resolve().parents[1] / "tests" / "data" / "records"

# --- The board: moves in the forms a caller holds, rule answers, packed rows.
board = Board()
print(board.to_sfen())
print("legal moves:", len(board.legal_moves()))

# USI text in, a 32-bit move (with the piece after the move) out.
for usi in "7g7f 3c3d 8h2b+".split():
    print(usi, "->", repr(board.push_usi(usi)))
print("in check:", board.is_in_check(), "| last move:", board.last_move())

# A malformed or illegal move is refused and leaves the board as it was.
try:
    board.push_usi("7g7f")
except ValueError as error:
    print("refused:", error)

# The same move in other notations, read on the board before it is played.
reply = Move.from_usi("3a2b")
print("KI2:", reply.to_ki2(board), "| CSA:", board.move32_from_move(reply).to_csa())

# Undo, then a mate in one and the packed forms training pipelines store.
board.pop()
print("after pop:", board.to_sfen())
puzzle = Board("4k4/9/4P4/9/9/9/9/9/4K4 b G 1")
print("mate in one:", puzzle.solve_mate_in_one())
print("packed position:", puzzle.to_packed_sfen().hex())

# Any move-like value converts to a 16-bit Move; the policy label space has fixed sizes.
print(_tavlon.to_move(60 << 7 | 59), _tavlon.MOVE_LABEL_COUNT, _tavlon.COMPACT_MOVE_LABEL_COUNT)

# --- A game record: a mating problem in Shift_JIS KIF with a board diagram, comments and a
# variation. The first child of a node continues the main line; later children are variations.
record = Record.from_kif_file(RECORDS / "kif" / "everyday_20220604.kif")
print("\nrecord:", record.init_position_sfen, "|", record.move_count, "moves |", record.result)
print("first comment:", record.moves[0].comment)
main_line = record.main_line_ids()
print("main line:", " ".join(str(record.node_move(node).move) for node in main_line),
      "|", record.node_terminal(record.children(main_line[-1])[0]).raw)


def variation_from(node):
    """The moves of a line from `node` down its first children, and the terminal ending it."""
    moves = []
    while node is not None:
        if record.node_terminal(node) is not None:
            return moves, record.node_terminal(node).raw
        moves.append(str(record.node_move(node).move))
        children = record.children(node)
        node = children[0] if children else None
    return moves, None


fork = next(node for node in [record.root_node_id(), *main_line] if len(record.children(node)) > 1)
moves, terminal = variation_from(record.children(fork)[1])
print(f"variation at ply {main_line.index(record.children(fork)[0]) + 1}:", " ".join(moves), "|", terminal)

# Written as CSA (main line only) and as JKF (with the variation, as "forks"); both read back.
with tempfile.TemporaryDirectory() as folder:
    csa_path, jkf_path = pathlib.Path(folder, "game.csa"), pathlib.Path(folder, "game.jkf")
    record.write_csa(csa_path)
    record.write_jkf(jkf_path)
    csa_moves = [line for line in csa_path.read_text(encoding="shift_jis").splitlines() if line[:1] in "+-"]
    print("CSA:", len(csa_moves), "lines of moves, first", csa_moves[0], "| read back:",
          Record.from_csa_file(csa_path).move_count, "moves")
    jkf = json.loads(jkf_path.read_text(encoding="utf-8"))
    forks = [entry for entry in jkf["moves"] if "forks" in entry]
    print("JKF:", len(jkf["moves"]), "entries,", len(forks), "with forks | read back:",
          Record.from_jkf_file(jkf_path).to_jkf() == record.to_jkf())

# --- Training rows: each main-line position as an hcpe row of a numpy array (the move played is
# the best move, the game result the record's), with the policy label of that move beside it.
replay = Board(record.init_position_sfen)
rows = np.zeros(record.move_count, dtype=_tavlon.dtype.HuffmanCodedPosAndEval)
labels = np.zeros(record.move_count, dtype=np.int32)
for ply, entry in enumerate(record.moves):
    replay.to_hcpe(best_move=entry.move, game_result=record.result, out=rows[ply])
    labels[ply] = _tavlon.move_label(entry.move, replay.turn)
    replay.push_move(entry.move)
print("hcpe rows:", rows.shape, rows.dtype.itemsize, "bytes each | best moves:", rows["bestMove16"][:3],
      "| policy labels:", labels[:3], "| game result:", rows["gameResult"][0])

# The same main line as one sbinpack chain in a file, read back as a record.
with tempfile.TemporaryDirectory() as folder:
    path = pathlib.Path(folder, "games.sbinpack")
    _tavlon.write_sbinpack_file(path, [record])
    [(back, metadata)] = _tavlon.decode_sbinpack_file(path)
    print("sbinpack:", path.stat().st_size, "bytes | read back:", back.move_count, "moves, same main line:",
          [e.move for e in back.moves] == [e.move for e in record.moves])

# --- An opening book from the main lines of a few records, then a lookup.
builder = BookBuilder()
games = [Record.from_kif_file(RECORDS / "kif" / name) for name in ("forks.kifu", "Shogidokoro.kifu", "example.kifu")]
for game in games:
    position = Board(game.init_position_sfen)
    for entry in game.moves[:20]:
        builder.insert_for_position(position, entry.move, 0, 0)
        position.push_move(entry.move)
book = builder.build_static()
opening = Board()
opening.push_usi("7g7f")
found = book.get(book_key_from_position(opening))
print("book:", len(games), "records | after 7g7f:", [str(move) for move in found.moves] if found else None)
