"""tavlon hcpe against the peer's converter over a floodgate-like archive of CSA games: rows per
second on one process and on four, unfiltered and filtered, and the share the package's rating scan
would take of a filtered run.

The peer's converter is written from cshogi's public API (its CSA parser, Board.to_hcp, move16 and
its HuffmanCodedPosAndEval dtype), the way its users write one; it keeps the games tavlon keeps
(all but the interrupted) and applies the same filters. It runs only where cshogi is installed
(elsewhere tavlon's rows alone are timed), as in a copy of the dev root that has it: copy
/opt/tavlon-devroot to /opt/peer-devroot, install cython3, python3-setuptools and python3-pip there
and `pip install --no-build-isolation --break-system-packages .` in cshogi's source, then
    TAVLON_DEVROOT=/opt/peer-devroot tools/devroot run env PYTHONPATH=build/python:. \
        python3 bench/hcpe_archive.py [GAMES] [ARCHIVE]

ARCHIVE, a folder of CSA files seen from inside the root, is used as it is; without it GAMES games
(default 50,000) are made by bench/csa_archive.py in a temporary folder. Every command runs as its
own process, pinned to as many CPUs as it has processes, best of three rounds that take every
command in turn.
"""

import os
import pathlib
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import csa_archive  # noqa: E402

ROUNDS = 3
FILTERS = ["--min-moves", "60", "--decisive", "--min-rating", "2000"]
# The peer's names of the endings of finished games; it reads an interrupted game as "%CHUDAN", or
# "%ERROR" when floodgate's summary line calls it abnormal.
FINISHED = {"%TORYO", "%TIME_UP", "%ILLEGAL_MOVE", "%+ILLEGAL_ACTION", "%-ILLEGAL_ACTION", "%SENNICHITE",
            "%JISHOGI", "%KACHI", "%MAX_MOVES", "%TSUMI", "%HIKIWAKE"}


def paths_in_order(folder):
    """The archive's CSA files in the byte order of their relative paths, as tavlon walks them."""
    found = [path for path in pathlib.Path(folder).rglob("*") if path.suffix.lower() == ".csa"]
    return sorted(map(str, found), key=lambda path: os.fsencode(os.path.relpath(path, folder)))


def peer_rows(task):
    """The peer's rows for one file, or b"" for a game skipped."""
    import numpy
    from cshogi import DRAW, WHITE, Board, HuffmanCodedPosAndEval, Parser, move16

    path, filters = task
    game = Parser.parse_file(path)[0]
    moves = game.moves
    if game.endgame not in FINISHED or not moves:
        return b""
    if filters and (len(moves) < int(filters[1]) or game.win == DRAW or len(game.ratings) < 2
                    or min(game.ratings) < float(filters[4])):
        return b""
    board = Board(game.sfen)
    rows = numpy.zeros(len(moves), HuffmanCodedPosAndEval)
    hcps = rows["hcp"]
    # The parser's scores are Black's, as the comments hold them; a row's is the side to move's.
    signs = numpy.ones(len(moves), dtype=numpy.int64)
    for index, move in enumerate(moves):
        board.to_hcp(hcps[index])
        if board.turn == WHITE:
            signs[index] = -1
        board.push(move)
    rows["eval"] = numpy.clip(numpy.asarray(game.scores, dtype=numpy.int64) * signs, -32767, 32767)
    rows["bestMove16"] = [move16(move) for move in moves]
    rows["gameResult"] = game.win
    return rows.tobytes()


def run_peer(folder, output, jobs, filters):
    tasks = [(path, filters) for path in paths_in_order(folder)]
    with open(output, "wb") as out:
        if jobs == 1:
            for rows in map(peer_rows, tasks):
                out.write(rows)
            return
        import multiprocessing

        with multiprocessing.get_context("fork").Pool(jobs) as pool:
            for rows in pool.imap(peer_rows, tasks, chunksize=64):
                out.write(rows)


def has_peer():
    try:
        import cshogi  # noqa: F401
    except ImportError:
        return False
    return True


def seconds_of(argv, cores):
    """The wall seconds of `argv` run on `cores` CPUs of this process's, pinned there."""
    cpus = sorted(os.sched_getaffinity(0))[-cores:]
    began = time.perf_counter()
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   preexec_fn=lambda: os.sched_setaffinity(0, cpus))
    return time.perf_counter() - began


def rating_scan_seconds(folder):
    """The time the package's rating scan (`tavlon.rows.ratings`, the road of files the command's
    native chunk leaves to Python) takes over every file's text, best of three; the command's own
    native scan is timed by bench/csa_hcpe_rows."""
    import tavlon

    texts = [pathlib.Path(path).read_text(encoding="utf-8") for path in paths_in_order(folder)]
    best = float("inf")
    for _ in range(ROUNDS):
        began = time.perf_counter()
        for text in texts:
            tavlon.rows.ratings(text)
        best = min(best, time.perf_counter() - began)
    return best


def measure(folder, work):
    commands = {}
    for filtered in (False, True):
        options = FILTERS if filtered else []
        for jobs in (1, 4):
            commands["tavlon", filtered, jobs] = [sys.executable, "-m", "tavlon", "hcpe", str(folder), "-o",
                                                  str(work / f"tavlon-{filtered}-{jobs}.hcpe"), "--jobs", str(jobs),
                                                  "--quiet", *options]
            if has_peer():
                commands["peer", filtered, jobs] = [sys.executable, __file__, "--peer", str(folder),
                                                    str(work / f"peer-{filtered}-{jobs}.hcpe"), str(jobs), *options]
    seconds = dict.fromkeys(commands, float("inf"))
    for _ in range(ROUNDS):
        for key, argv in commands.items():
            seconds[key] = min(seconds[key], seconds_of(argv, key[2]))
    return seconds


def main():
    if sys.argv[1:2] == ["--peer"]:
        run_peer(sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5:])
        return
    games = int(sys.argv[1]) if len(sys.argv) > 1 else 50_000
    with tempfile.TemporaryDirectory() as temporary:
        work = pathlib.Path(temporary)
        if len(sys.argv) > 2:
            folder = pathlib.Path(sys.argv[2])
        else:
            folder = work / "archive"
            csa_archive.make_archive(folder, games)
        files = len(paths_in_order(folder))
        print(f"{files} CSA files, {os.cpu_count()} CPUs, load average before {os.getloadavg()[0]:.1f}; "
              f"filters: {' '.join(FILTERS)}")
        seconds = measure(folder, work)
        for filtered in (False, True):
            for jobs in (1, 4):
                rows = (work / f"tavlon-{filtered}-{jobs}.hcpe").stat().st_size // 38
                line = (f"{'filtered' if filtered else 'unfiltered':<10} {jobs} process{'es' if jobs > 1 else '  '}: "
                        f"tavlon {rows / seconds['tavlon', filtered, jobs]:10,.0f} rows/s ({rows} rows, "
                        f"{seconds['tavlon', filtered, jobs]:.2f} s)")
                if ("peer", filtered, jobs) in seconds:
                    peer = work / f"peer-{filtered}-{jobs}.hcpe"
                    peer_count = peer.stat().st_size // 38
                    same = peer.read_bytes() == (work / f"tavlon-{filtered}-{jobs}.hcpe").read_bytes()
                    line += (f"   peer {peer_count / seconds['peer', filtered, jobs]:10,.0f} rows/s ({peer_count} rows"
                             f"{', the same bytes' if same else ', other bytes'})   tavlon/peer "
                             f"{rows / seconds['tavlon', filtered, jobs] / (peer_count / seconds['peer', filtered, jobs]):.2f}x")
                print(line)
        scan = rating_scan_seconds(folder)
        print(f"tavlon.rows.ratings over every file: {scan:.3f} s, {scan / seconds['tavlon', True, 1]:.1%} of the "
              f"filtered run on one process (the command's native scan: bench/csa_hcpe_rows)")
        print(f"load average after {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
