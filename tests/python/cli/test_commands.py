"""The four commands end to end: every output equals what the library gives for the same records,
the failures are named, the exit status tells whether one failed, and --jobs changes no byte."""

import collections
import filecmp
import os

import pytest
from _tavlon import Record, StaticBook

from cli_helpers import (FIXTURES, csa_game, fixture_record, library_book, library_hcpe, library_psv, library_skip,
                         record_files, run, skip_lines)

# 髙, 﨑 and the full-width tilde exist in cp932, not in Shift_JIS.
GAME = """先手：髙橋　～
後手：﨑山
手合割：平手
手数----指手---------消費時間--
   1 ７六歩(77)
   2 ３四歩(33)
   3 ２六歩(27)
   4 投了
"""
EUC_GAME = GAME.replace("髙橋　～", "高橋").replace("﨑山", "山崎")
ILLEGAL_CSA = "V2.2\nPI\n+\n+7776FU\n-3334FU\n+7776FU\n%TORYO\n"
UNDECODABLE = b"\x82\xff"  # neither UTF-8 nor cp932
DECLARATIONS = {"kif": "#KIF version=2.0 encoding=UTF-8\n", "ki2": "#KI2 version=2.0 encoding=UTF-8\n",
                "csa": "", "jkf": ""}


def written(record, target):
    """What tavlon convert writes for the record."""
    text = {"kif": record.to_kif, "ki2": record.to_ki2, "csa": record.to_csa, "jkf": record.to_jkf}[target]()
    return (DECLARATIONS[target] + text).encode()


def error_of(call):
    try:
        call()
    except (ValueError, UnicodeError) as error:
        return str(error)
    raise AssertionError("no error")


@pytest.fixture
def hard_cases(tmp_path):
    """A folder of files for every road of the encoding detection and two that fail, and the
    record each good file holds, read by the library from the text it was written from."""
    folder = tmp_path / "hard"
    folder.mkdir()
    game = Record.from_kif_str(GAME)
    files = {
        "bom.ki2": (b"\xef\xbb\xbf" + game.to_ki2().encode(), Record.from_ki2_str, game.to_ki2()),
        "declared.kif": (("#KIF version=2.0 encoding=UTF-8\n" + GAME).encode(), Record.from_kif_str, GAME),
        "euc.kif": (("#KIF version=2.0 encoding=EUC-JP\n" + EUC_GAME).encode("euc_jp"), Record.from_kif_str,
                    EUC_GAME),
        "illegal.csa": (ILLEGAL_CSA.encode(), None, None),
        "undecodable.kif": (UNDECODABLE, None, None),
        "utf8.kif": (GAME.encode(), Record.from_kif_str, GAME),
        "windows.csa": (game.to_csa().encode("cp932"), Record.from_csa_str, game.to_csa()),
    }
    records = {}
    for name, (data, reader, text) in files.items():
        (folder / name).write_bytes(data)
        if reader is not None:
            records[name] = reader(text)
    missing = tmp_path / "gone.kif"
    failures = [f"{folder / 'illegal.csa'}: {error_of(lambda: Record.from_csa_str(ILLEGAL_CSA))}",
                f"{folder / 'undecodable.kif'}: cannot be decoded ({error_of(lambda: UNDECODABLE.decode('cp932'))}); "
                "name its encoding with --encoding",
                f"{missing}: No such file or directory"]
    return [folder, missing], records, failures


@pytest.mark.parametrize("target", ["kif", "ki2", "csa", "jkf"])
def test_convert_hard_cases(hard_cases, tmp_path, capsys, target):
    paths, records, failures = hard_cases
    out = tmp_path / "out"
    status, err = run(["convert", *paths, "--to", target, "-o", out, "--jobs", 1], capsys)
    assert (status, err) == (1, failures + ["5 files read, 3 failed, 0 skipped, 5 files written"])
    assert sorted(os.listdir(out)) == sorted(os.path.splitext(name)[0] + "." + target for name in records)
    for name, record in records.items():
        assert (out / (os.path.splitext(name)[0] + "." + target)).read_bytes() == written(record, target)
    # The cp932 file's names came through whole, in UTF-8.
    assert "髙橋" in (out / ("windows." + target)).read_text(encoding="utf-8")


@pytest.mark.parametrize(("command", "oracle", "summary"), [
    ("hcpe", lambda records: b"".join(map(library_hcpe, records)),
     ["5 files read, 3 failed, 0 skipped, 15 rows written"]),
    ("psv", lambda records: b"", ["  5 skipped: a move without an evaluation",
                                  "5 files read, 3 failed, 5 skipped, 0 rows written"]),
    ("book", library_book, ["5 files read, 3 failed, 0 skipped, 15 moves of 3 positions written"]),
])
def test_rows_and_book_of_hard_cases(hard_cases, tmp_path, capsys, command, oracle, summary):
    paths, records, failures = hard_cases
    out = tmp_path / "out.bin"
    status, err = run([command, *paths, "-o", out, "--jobs", 1], capsys)
    assert (status, err) == (1, failures + summary)
    assert out.read_bytes() == oracle(list(records.values()))


def fixture_oracle(command, records):
    """The output for the fixtures, the files skipped by reason, and the summary's words after
    "skipped, "."""
    reasons = collections.Counter(library_skip(command, record) for record in records)
    del reasons[None]
    if command == "book":
        data = library_book(records)
        moves = sum(min(record.move_count, 32) for record in records)
        return data, reasons, f"{moves} moves of {len(StaticBook.from_bytes(data))} positions"
    rows = [(library_hcpe if command == "hcpe" else library_psv)(record) for record in records]
    data = b"".join(row for row in rows if row is not None)
    return data, reasons, f"{len(data) // (38 if command == 'hcpe' else 40)} rows"


@pytest.mark.parametrize("jobs", [1, 3])
@pytest.mark.parametrize("command", ["hcpe", "psv", "book"])
def test_fixtures(tmp_path, capsys, command, jobs):
    records = [fixture_record(path) for path in record_files(FIXTURES)]
    data, reasons, made = fixture_oracle(command, records)
    out = tmp_path / "out.bin"
    status, err = run([command, FIXTURES, "-o", out, "--jobs", jobs], capsys)
    assert (status, err) == (0, [*skip_lines(reasons),
                                 f"{len(records)} files read, 0 failed, {reasons.total()} skipped, {made} written"])
    assert out.read_bytes() == data
    assert data  # the fixtures hold games with evaluations and results


@pytest.mark.parametrize("target", ["kif", "ki2", "csa", "jkf"])
def test_convert_fixtures(tmp_path, capsys, target):
    """Each twin (.kif and .kifu, .ki2 and .ki2u) has one output path: the first writes it, the later
    fails; --jobs 1 and --jobs 3 write the same files."""
    outputs = {}
    expected_failures = []
    for path in record_files(FIXTURES):
        name = os.path.splitext(path.relative_to(FIXTURES))[0] + "." + target
        if name in outputs:
            expected_failures.append(f"{path}: {tmp_path / 'one' / name} was already written from another input")
        else:
            outputs[name] = written(fixture_record(path), target)
    status, err = run(["convert", FIXTURES, "--to", target, "-o", tmp_path / "one", "--jobs", 1], capsys)
    assert (status, err[:-1]) == (1, expected_failures)
    assert err[-1] == (f"{len(outputs)} files read, {len(expected_failures)} failed, 0 skipped, "
                       f"{len(outputs)} files written")
    for name, data in outputs.items():
        assert (tmp_path / "one" / name).read_bytes() == data
    assert run(["convert", FIXTURES, "--to", target, "-o", tmp_path / "three", "--jobs", 3], capsys)[0] == 1
    assert not filecmp.dircmp(tmp_path / "one", tmp_path / "three").diff_files
    for folder in ("csa", "ki2", "kif"):
        comparison = filecmp.dircmp(tmp_path / "one" / folder, tmp_path / "three" / folder)
        assert comparison.left_list == comparison.right_list and not comparison.diff_files


def test_convert_keeps_a_file_given_directly_by_name(tmp_path, capsys):
    source = FIXTURES / "kif" / "forks.kif"
    status, err = run(["convert", source, "--to", "csa", "-o", tmp_path], capsys)
    assert (status, err) == (0, ["1 file read, 0 failed, 0 skipped, 1 file written"])
    assert (tmp_path / "forks.csa").read_bytes() == written(fixture_record(source), "csa")


@pytest.mark.many_files
@pytest.mark.parametrize("command", ["hcpe", "psv", "book", "convert"])
def test_many_files_in_many_tasks(tmp_path, capsys, command):
    """Enough files that each worker's task holds several and the reader waits on the workers."""
    folder = tmp_path / "many"
    for copy in range(40):
        for path in record_files(FIXTURES):
            target = folder / f"{copy:02d}" / path.relative_to(FIXTURES)
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_bytes(path.read_bytes())
    options = ["--to", "jkf"] if command == "convert" else []
    told = {}
    for jobs, out in ((1, "one"), (4, "four")):
        status, err = run([command, folder, *options, "-o", tmp_path / out, "--jobs", jobs], capsys)
        told[jobs] = status, [line.replace(str(tmp_path / out), "OUT") for line in err]
    assert told[1] == told[4]
    if command == "convert":
        assert not filecmp.dircmp(tmp_path / "one", tmp_path / "four").diff_files
        assert sum(len(files) for _, _, files in os.walk(tmp_path / "four")) == 40 * 21
    else:
        assert (tmp_path / "one").read_bytes() == (tmp_path / "four").read_bytes()


def mixed_folder(folder, count):
    """`count` games in a row, among them files every row command keeps, files hcpe or psv skips,
    files that fail and KIF twins whose converted path is taken, spread so that every chunk mixes
    them; with the record each readable file holds (None for a failure), in input order."""
    folder.mkdir()
    files = []
    for number in range(count):
        plies = 1 + number % 9
        name = f"{number:03d}"
        match number % 6:
            case 1:
                text = csa_game(plies, "%CHUDAN")  # paused: no hcpe rows, psv rows
            case 2 | 4:
                text = csa_game(plies, "%TORYO", evaluations=False)  # hcpe rows, no psv rows
            case 3 if number % 4 == 3:
                text = ILLEGAL_CSA
            case 5 if number % 4 == 1:
                text = csa_game(plies, "")  # no ending: no hcpe rows, psv rows
            case _:
                text = csa_game(plies, "%TORYO")
        (folder / f"{name}.csa").write_text(text)
        record = None if text is ILLEGAL_CSA else Record.from_csa_str(text)
        files.append((folder / f"{name}.csa", record))
        if record is not None and number % 7 == 5:
            (folder / f"{name}.kif").write_text(record.to_kif())
            files.append((folder / f"{name}.kif", record))
    return files


@pytest.mark.parametrize("jobs", [1, 3])
@pytest.mark.parametrize("command", ["hcpe", "psv", "book", "convert"])
def test_failures_and_skips_within_chunks(tmp_path, capsys, command, jobs):
    """Failures (in a worker, before it, and in the parent's writing) and skips in the middle of
    chunks: told in input order, counted, and the output as if each file were taken alone."""
    files = mixed_folder(tmp_path / "games", 150)
    missing = tmp_path / "gone.kif"
    out = tmp_path / "out"
    inputs = [*files, (missing, None), *files]
    failures, kept, reasons, outputs = [], [], collections.Counter(), {}
    illegal = error_of(lambda: Record.from_csa_str(ILLEGAL_CSA))
    for path, record in inputs:
        if path == missing:
            failures.append(f"{missing}: No such file or directory")
        elif record is None:
            failures.append(f"{path}: {illegal}")
        elif command == "convert" and (name := path.stem + ".kif") in outputs:
            failures.append(f"{path}: {out / name} was already written from another input")
        elif command in ("hcpe", "psv") and (reason := library_skip(command, record)) is not None:
            reasons[reason] += 1
        else:
            kept.append(record)
            if command == "convert":
                outputs[path.stem + ".kif"] = record
    assert len(failures) > 10 and len(kept) > 150 // 2 and bool(reasons) == (command in ("hcpe", "psv"))
    options = ["--to", "kif"] if command == "convert" else []
    status, err = run([command, tmp_path / "games", missing, tmp_path / "games", *options, "-o", out,
                       "--jobs", jobs], capsys)
    if command == "convert":
        made = f"{len(kept)} files"
        assert sorted(os.listdir(out)) == sorted(outputs)
        assert all((out / name).read_bytes() == written(record, "kif") for name, record in outputs.items())
    elif command == "book":
        data = library_book(kept)
        made = f"{sum(min(record.move_count, 32) for record in kept)} moves of {len(StaticBook.from_bytes(data))} positions"
        assert out.read_bytes() == data
    else:
        data = b"".join(map(library_hcpe if command == "hcpe" else library_psv, kept))
        made = f"{len(data) // (38 if command == 'hcpe' else 40)} rows"
        assert out.read_bytes() == data
    assert (status, err) == (1, failures + [
        *skip_lines(reasons),
        f"{len(inputs) - len(failures)} files read, {len(failures)} failed, {reasons.total()} skipped, {made} written"])


@pytest.mark.parametrize(("command", "options", "written"), [
    ("hcpe", [], "1 row"),
    ("psv", [], "1 row"),
    ("book", [], "1 move of 1 position"),
    ("convert", ["--to", "kif"], "1 file"),
])
def test_a_count_of_one_is_told_in_the_singular(tmp_path, capsys, command, options, written):
    (tmp_path / "game.csa").write_text(csa_game(1, "%TORYO"))
    status, err = run([command, tmp_path / "game.csa", *options, "-o", tmp_path / "out", "--jobs", 1], capsys)
    assert (status, err) == (0, [f"1 file read, 0 failed, 0 skipped, {written} written"])
