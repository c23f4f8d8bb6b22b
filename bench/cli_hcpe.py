"""tavlon hcpe over 10,000 record files on 1, 2 and 4 workers, and the library's own road over the
same files in one process: read each file, Record.from_*_str, Board.to_hcpe per move, write.

Run from the repository root inside the dev root, after a build:
    tools/devroot run env PYTHONPATH=build/python:. python3 bench/cli_hcpe.py [COPIES]

The files are copies of the fixtures (tests/data/records, 30 record files) in a temporary folder;
each command runs as its own process, as a user runs it, best of three rounds that take every row in
turn. The machine's load average is printed before and after: other work on the machine slows the
pool most.
A last row runs the road over a quarter of the files in each of 4 processes started together: how
long the slowest takes is the best any 4-process split can reach on this machine, whose cores slow
each other down when busy together.
Goals: 4 workers at least 3x as fast as 1 on four free cores; 1 worker within 15% of the road.
"""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
FIXTURES = ROOT / "tests" / "data" / "records"
EXTENSIONS = (".kif", ".kifu", ".ki2", ".ki2u", ".csa", ".jkf")
ROUNDS = 3


def road(folder, output, part=0, parts=1):
    """The loop a user writes with the library alone, knowing each file's encoding; over the
    part-th of `parts` equal runs of the copies when asked."""
    import _tavlon as t

    readers = {".kif": t.Record.from_kif_str, ".kifu": t.Record.from_kif_str, ".ki2": t.Record.from_ki2_str,
               ".ki2u": t.Record.from_ki2_str, ".csa": t.Record.from_csa_str}
    # A part lists only its own copies' folders: the walk is work the split shares too.
    tops = sorted(pathlib.Path(folder).iterdir(), key=lambda p: os.fsencode(p.name))
    tops = tops[len(tops) * part // parts:len(tops) * (part + 1) // parts]
    paths = sorted((p for top in tops for p in top.rglob("*") if p.suffix in readers),
                   key=lambda p: os.fsencode(p.relative_to(folder).as_posix()))
    with open(output, "wb") as out:
        for path in paths:
            text = path.read_text(encoding="cp932" if path.suffix in (".kif", ".ki2") else "utf-8")
            record = readers[path.suffix](text)
            result = record.result
            code = 1 if result.is_black_win() else 2 if result.is_white_win() else 0 if result.is_draw() else None
            if code is None:
                continue
            board = t.Board(record.init_position_sfen)
            rows = []
            try:
                for entry in record.moves:
                    info = entry.engine_info
                    score = 0 if info is None or info.eval is None else info.eval
                    # The record's value is Black's, the row's the side to move's.
                    score = max(-32767, min(32767, score if board.turn == t.Color.BLACK else -score))
                    rows.append(board.to_hcpe(best_move=entry.move, score=score, game_result=code))
                    board.push_move(entry.move)
            except ValueError:  # a mate problem without a king
                continue
            out.write(b"".join(rows))


def run_together(argvs):
    """The seconds from starting every command at once to the end of the slowest."""
    began = time.perf_counter()
    running = [subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) for argv in argvs]
    for process in running:
        process.wait()
    return time.perf_counter() - began


def main():
    if sys.argv[1:2] == ["--road"]:
        road(sys.argv[2], sys.argv[3], *map(int, sys.argv[4:6]))
        return
    copies = int(sys.argv[1]) if len(sys.argv) > 1 else 334
    sources = [p for p in FIXTURES.rglob("*") if p.suffix.lower() in EXTENSIONS]
    with tempfile.TemporaryDirectory() as temporary:
        folder = pathlib.Path(temporary) / "records"
        for copy in range(copies):
            for source in sources:
                target = folder / f"{copy:04d}" / source.relative_to(FIXTURES)
                target.parent.mkdir(parents=True, exist_ok=True)
                shutil.copyfile(source, target)
        files = copies * len(sources)
        print(f"{files} files ({copies} copies of {len(sources)} fixtures), {os.cpu_count()} CPUs, "
              f"load average before {os.getloadavg()[0]:.1f}")
        output = pathlib.Path(temporary) / "rows.hcpe"
        # Each row's commands, started together: the road alone; the road over a quarter of the
        # files in each of 4 processes, which share the machine as 4 workers would (the best any
        # split into 4 processes can do here); tavlon on 1, 2 and 4 workers.
        rows_run = {
            "road": [[sys.executable, __file__, "--road", str(folder), str(output)]],
            "quarters": [[sys.executable, __file__, "--road", str(folder), f"{output}.{part}", str(part), "4"]
                         for part in range(4)],
        }
        for jobs in (1, 2, 4):
            rows_run[jobs] = [[sys.executable, "-m", "tavlon", "hcpe", str(folder), "-o", str(output),
                               "--jobs", str(jobs), "--quiet"]]
        # Rounds of every row in turn, so that a slow spell of the machine does not fall on one row.
        seconds = dict.fromkeys(rows_run, float("inf"))
        expected = None
        for _ in range(ROUNDS):
            for name, argvs in rows_run.items():
                seconds[name] = min(seconds[name], run_together(argvs))
                if name == "road":
                    expected = output.read_bytes()
                elif name == "quarters":
                    assert b"".join(pathlib.Path(f"{output}.{part}").read_bytes() for part in range(4)) == expected
                else:
                    assert output.read_bytes() == expected, f"--jobs {name} wrote other rows than the road"
        rows = len(expected) // 38
        road_seconds, quarters = seconds["road"], seconds["quarters"]
        print(f"library road:  {road_seconds:6.2f} s  {files / road_seconds:7.0f} files/s  "
              f"{rows / road_seconds:8.0f} rows/s  ({rows} rows)")
        print(f"4 road quarters at once: {quarters:6.2f} s  (the ceiling: {road_seconds / quarters:.2f}x the road)")
        for jobs in (1, 2, 4):
            print(f"tavlon -j {jobs}:   {seconds[jobs]:6.2f} s  {files / seconds[jobs]:7.0f} files/s  "
                  f"{rows / seconds[jobs]:8.0f} rows/s")
        print(f"4 workers vs 1: {seconds[1] / seconds[4]:.2f}x (ceiling {road_seconds / quarters:.2f}x); "
              f"4 workers vs the 4 quarters: {seconds[4] / quarters - 1:+.1%}; 2 vs 1: {seconds[1] / seconds[2]:.2f}x; "
              f"1 worker vs the road: {seconds[1] / road_seconds - 1:+.1%}")
        print(f"load average after {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
