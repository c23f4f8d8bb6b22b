"""The library's own road over record files, the oracle of the command line's outputs, and ways to
run the command line."""

import collections
import os
import pathlib
import subprocess
import sys

from _tavlon import Board, BookBuilder, Color, Move, Record, book_key_from_position

from tavlon.cli import main
from tavlon.rows import SKIP_REASONS

ROOT = pathlib.Path(__file__).resolve().parents[3]
FIXTURES = ROOT / "tests" / "data" / "records"
BUILD = pathlib.Path(os.environ.get("TAVLON_BUILD_DIR", ROOT / "build"))
EXTENSIONS = {".kif", ".kifu", ".ki2", ".ki2u", ".csa", ".jkf"}
LINE = "7g7f 3c3d 2g2f 8c8d 2f2e 8d8e 6i7h 4a3b 2e2d".split()
READERS = {".kif": Record.from_kif_str, ".kifu": Record.from_kif_str, ".ki2": Record.from_ki2_str,
           ".ki2u": Record.from_ki2_str, ".csa": Record.from_csa_str, ".jkf": Record.from_jkf_str}


def csa_game(plies, terminal, black_rate=None, white_rate=None, evaluations=True):
    """A CSA game of the first plies of LINE, each move with an evaluation unless told otherwise,
    with floodgate's rating lines in its header."""
    lines = Record.from_usi_position("startpos moves " + " ".join(LINE[:plies])).to_csa().splitlines()
    header = [f"'black_rate:player+a1b2:{black_rate}"] if black_rate is not None else []
    header += [f"'white_rate:name:with:colons:{white_rate}"] if white_rate is not None else []
    body = []
    for ply, line in enumerate(lines):
        body.append(line)
        if evaluations and line[:1] in "+-" and len(line) == 7:
            body.append(f"'**評価値={ply * 10}")
    return "\n".join(lines[:1] + header + body[1:] + [terminal, ""])


def record_files(folder):
    """The record files of a folder in the byte order of their relative paths."""
    found = [p for p in folder.rglob("*") if p.is_file() and p.suffix.lower() in EXTENSIONS]
    return sorted(found, key=lambda p: os.fsencode(p.relative_to(folder).as_posix()))


def fixture_record(path):
    """A fixture's record, read in the encoding its folder's README gives."""
    encoding = "cp932" if path.suffix in (".kif", ".ki2") else "utf-8"
    return READERS[path.suffix](path.read_text(encoding=encoding))


def hcpe_code(result):
    if result.is_black_win():
        return 1
    if result.is_white_win():
        return 2
    return 0 if result.is_draw() else None


def row_eval(value, turn):
    """A record's evaluation, Black's, as a row holds it: the side to move's, within ±32767 (the range
    kept symmetric: -32768 has no negation)."""
    value = value if turn == Color.BLACK else -value
    return max(-32767, min(32767, value))


def main_line_turns(record):
    """The side to move before each main-line move."""
    board = Board(record.init_position_sfen)
    turns = []
    for entry in record.moves:
        turns.append(board.turn)
        board.push_move(entry.move)
    return turns


def library_hcpe(record):
    """The rows of the record written one by one with Board.to_hcpe, or None for a record skipped."""
    code = hcpe_code(record.result)
    if code is None:
        return None
    board = Board(record.init_position_sfen)
    rows = b""
    for entry in record.moves:
        score = entry.engine_info.eval if entry.engine_info is not None and entry.engine_info.eval is not None else 0
        try:
            rows += board.to_hcpe(best_move=entry.move, score=row_eval(score, board.turn), game_result=code)
        except ValueError:
            return None
        board.push_move(entry.move)
    return rows


def evaluated(entry):
    return entry.engine_info is not None and entry.engine_info.eval is not None


def library_psv_or_skip(record):
    """The psv command's rows written one by one with Board.to_psv, each score the side to move's,
    from the first evaluated main-line move on (the moves before it, an opening, give none), or
    the key of why it gives none: a later move without an evaluation, none evaluated, no moves, a
    position a row cannot hold, whichever the replay meets first."""
    board = Board(record.init_position_sfen)
    rows = b""
    for entry in record.moves:
        if evaluated(entry):
            try:
                rows += board.to_psv(entry.move, score=row_eval(entry.engine_info.eval, board.turn),
                                     game_result=record.result)
            except ValueError:
                return "position"
        elif rows:
            return "evaluation"
        board.push_move(entry.move)
    return rows or ("evaluation" if record.moves else "moves")


def library_psv(record):
    """library_psv_or_skip's rows, or None for a record skipped."""
    made = library_psv_or_skip(record)
    return made if isinstance(made, bytes) else None


def library_skip(command, record):
    """Why the command gives the record no rows, in the summary's words, found by the oracles above
    (the result first for hcpe, which holds who won); None when it gives rows. A book takes a
    game's moves whatever its evaluations and result."""
    if command == "book":
        return None if record.moves else SKIP_REASONS["moves"]
    if command == "psv":
        made = library_psv_or_skip(record)
        return None if isinstance(made, bytes) else SKIP_REASONS[made]
    if hcpe_code(record.result) is None:
        return SKIP_REASONS[record.result.name]
    if not record.moves:
        return SKIP_REASONS["moves"]
    return None if library_hcpe(record) is not None else SKIP_REASONS["position"]


def skip_lines(reasons):
    """The summary's lines before its counts: the files skipped for each reason of the Counter, the
    most common first."""
    return [f"  {files} skipped: {reason}" for reason, files in sorted(reasons.items(), key=lambda item: (-item[1], item[0]))]


def library_book(records, max_ply=32, min_count=1):
    """The static book's bytes: for the first moves of every record, the games that played each move
    of each position (a game once however often it did), by the position's key; each move played
    at least min_count times inserted with its count as its depth."""
    games = collections.Counter()
    keys = {}
    for record in records:
        board = Board(record.init_position_sfen)
        played = set()
        for entry in record.moves[:max_ply]:
            key = book_key_from_position(board)
            keys[key.low] = key
            played.add((key.low, entry.move.value))
            board.push_move(entry.move)
        games.update(played)
    builder = BookBuilder()
    for (key, move), count in games.items():
        if count >= min_count:
            builder.insert(keys[key], Move(move), 0, count)
    return builder.build_static().to_bytes()


def run(argv, capsys):
    """main() in this process: the exit status and the lines of standard error."""
    try:
        status = main([str(arg) for arg in argv])
    except SystemExit as exit_:
        status = exit_.code
    return status, capsys.readouterr().err.splitlines()


def environment():
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join([str(BUILD / "python"), str(ROOT)])
    return env


def run_module(argv, **options):
    """python -m tavlon in a child process, its standard error a pipe."""
    return subprocess.run([sys.executable, "-m", "tavlon", *map(str, argv)], env=environment(),
                          capture_output=True, text=True, **options)
