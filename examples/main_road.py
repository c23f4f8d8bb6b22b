"""A first walk through tavlon: a board, a real game record, training rows and an opening book."""

import json
import pathlib
import re
import tempfile

import numpy as np

import tavlon
from tavlon import Board, BookBuilder, EngineInfo, Move, MoveEntry, Record, book_key_from_position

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
print(tavlon.to_move(60 << 7 | 59), tavlon.MOVE_LABEL_COUNT, tavlon.COMPACT_MOVE_LABEL_COUNT)

# --- A game record: an engine game in Shift_JIS KIF with an evaluation and a principal variation
# in each move's comment, and a variation. read_record reads a file as the tavlon command does,
# the format from its extension and the encoding from its bytes (Windows' Shift_JIS, UTF-8, a
# byte-order mark), so it reads files of any tool. The first child of a node continues the main
# line; later children are variations.
record = tavlon.read_record(RECORDS / "kif" / "Shogidokoro.kif")
print("\nrecord:", record.move_count, "moves |", record.result)
print("comment of move 1:", (record.moves[0].comment or "").replace("\n", " | "))
main_line = record.main_line_ids()


def move_at(node: int) -> str:
    """The USI text of the move a node holds; None answers for the root and a terminal node."""
    entry = record.node_move(node)
    return str(entry.move) if entry is not None else "-"


terminal = record.node_terminal(record.children(main_line[-1])[0])
print("main line:", " ".join(move_at(node) for node in main_line[:8]), "...",
      " ".join(move_at(node) for node in main_line[-3:]), "|", terminal.kind if terminal else None)


def line_from(node: int | None) -> list[str]:
    """The moves from `node` down the first children to the end of its line."""
    moves = []
    while node is not None and record.node_move(node) is not None:
        moves.append(move_at(node))
        children = record.children(node)
        node = children[0] if children else None
    return moves


fork = next(node for node in [record.root_node_id(), *main_line] if len(record.children(node)) > 1)
print(f"variation at move {main_line.index(record.children(fork)[0]) + 1}:",
      " ".join(line_from(record.children(fork)[1])))

# Written as CSA (main line only; Shift_JIS, the writer's codec for CSA) and as JKF (with the
# variation, as "forks"; UTF-8); both read back.
with tempfile.TemporaryDirectory() as folder:
    csa_path, jkf_path = pathlib.Path(folder, "game.csa"), pathlib.Path(folder, "game.jkf")
    record.write_csa(csa_path)
    record.write_jkf(jkf_path)
    csa_moves = [line for line in csa_path.read_text(encoding="shift_jis").splitlines()
                 if re.fullmatch(r"[+-]\d{4}[A-Z]{2}", line)]
    print("CSA:", len(csa_moves), "lines of moves, first", csa_moves[0], "| read back:",
          tavlon.read_record(csa_path).move_count, "moves")
    jkf = json.loads(jkf_path.read_text(encoding="utf-8"))
    forks = [entry for entry in jkf["moves"] if "forks" in entry]
    print("JKF:", len(jkf["moves"]), "entries,", len(forks), "with forks | read back:",
          tavlon.read_record(jkf_path).move_count, "moves")

# --- Training rows. This engine wrote its evaluation as the first line of each move comment.
MATE_SCORES = {"+Mate": 30000, "-Mate": -30000}
evals = [MATE_SCORES[line] if line in MATE_SCORES else int(line)
         for line in ((entry.comment or "").split("\n")[0] for entry in record.moves)]

# Each main-line position as an hcpe row of a numpy array (the move played as the best move,
# the game's result), with the policy label of that move beside it.
replay = Board(record.init_position_sfen)
rows = np.zeros(record.move_count, dtype=tavlon.dtype.HuffmanCodedPosAndEval)
labels = np.zeros(record.move_count, dtype=np.int32)
for ply, entry in enumerate(record.moves):
    replay.to_hcpe(best_move=entry.move, score=evals[ply], game_result=record.result, out=rows[ply])
    labels[ply] = tavlon.move_label(entry.move, replay.turn)
    replay.push_move(entry.move)
print("hcpe rows:", rows.shape, rows.dtype.itemsize, "bytes each | evals:", rows["eval"][:4],
      "| best moves:", rows["bestMove16"][:4], "| policy labels:", labels[:4])

# The same main line with its evaluations as one sbinpack chain in a file, read back as a record.
scored = Record.from_main_line(record.init_position_sfen,
                               [MoveEntry(entry.move, engine_info=EngineInfo(score))
                                for entry, score in zip(record.moves, evals)],
                               terminal=record.main_terminal)
with tempfile.TemporaryDirectory() as folder:
    path = pathlib.Path(folder, "games.sbinpack")
    tavlon.write_sbinpack_file(path, [scored])
    [(back, _metadata)] = tavlon.decode_sbinpack_file(path)
    print("sbinpack:", path.stat().st_size, "bytes | read back:", back.move_count, "moves, same main line:",
          [e.move for e in back.moves] == [e.move for e in record.moves],
          "| evals:", [e.engine_info.eval if e.engine_info else None for e in back.moves[:4]])

# --- An opening book from the main lines of a few records, then a lookup.
builder = BookBuilder()
games = [record, *(tavlon.read_record(RECORDS / name)
                   for name in ("kif/forks.kifu", "csa/floodgate.csa", "csa/WCSC32_F7_NBS_DLS.csa"))]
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
