"""Every file read is counted once: it gave rows (or book moves), or it is skipped under one reason,
the reason tavlon.rows.hcpe_skip and psv_skip give that record, with one worker or several. The
folders hold real records (start positions alone, interrupted games, mate problems, games with and
without evaluations), games that end at their start, games with an opening, and files that fail."""

import collections
import io
import re
import shutil

import pytest

import tavlon
from cli_helpers import (FIXTURES, csa_game, library_book, library_hcpe, library_psv, library_skip, record_files, run,
                         skip_lines)
from tavlon.rows import SKIP_REASONS


def without_first_evaluations(text, count):
    """A CSA game whose first `count` moves lost their evaluation lines, as an opening has none."""
    lines = text.splitlines(keepends=True)
    evaluations = [at for at, line in enumerate(lines) if line.startswith("'**")][:count]
    return "".join(line for at, line in enumerate(lines) if at not in evaluations)


# Games built where the real records have none of their kind.
BUILT = {
    "declared at the start.csa": "PI\n+\n%KACHI\n",
    "an illegal first move.csa": "PI\n+\n+7775FU\n%ILLEGAL_MOVE\n",
    "ended in error.csa": csa_game(4, "%ERROR"),
    "an opening.csa": without_first_evaluations(csa_game(7, "%TORYO", 2000, 2000), 3),
    "a gap after the opening.csa": without_first_evaluations(csa_game(7, "%TORYO"), 3).replace(
        "'**評価値=50\n", ""),
    "rated, drawn.csa": csa_game(5, "%SENNICHITE", 1500, 1800),
    "empty.csa": "",
    "no record.kif": "hello\n",
    "an illegal move.csa": "V2.2\nPI\n+\n+7776FU\n-3334FU\n+7776FU\n%TORYO\n",
}
BUILT_KIF = ("declared at the start.csa", "an opening.csa")

FOLDERS = {
    "games without moves": (["csa/initial_2.csa", "csa/initial_hirate.csa", "kif/empty.kif", "kif/empty.kifu"],
                            ["declared at the start.csa", "an illegal first move.csa"]),
    "a game skipped by each reason": (["csa/v22.csa", "csa/tsumeshogi.csa", "kif/forks.kif", "ki2/4.ki2"],
                                      ["ended in error.csa", "a gap after the opening.csa", "an opening.csa"]),
    "files that fail": (["csa/floodgate.csa"], ["empty.csa", "no record.kif", "an illegal move.csa"]),
    "good games": (["csa/floodgate.csa", "csa/WCSC32_F7_NBS_DLS.csa", "kif/oui202106290101.kif"],
                   ["an opening.csa", "rated, drawn.csa"]),
}
# More files than the first chunk holds, so that several workers share the folder.
COPIES = 3


def make_folder(root, fixtures, built):
    """The folder's files, COPIES times over in folders of their own; the built CSA games of
    BUILT_KIF also as KIF."""
    for copy in range(COPIES):
        folder = root / f"copy{copy}"
        folder.mkdir(parents=True)
        for name in fixtures:
            shutil.copy(FIXTURES / name, folder / name.replace("/", "-"))
        for name in built:
            (folder / name).write_text(BUILT[name], encoding="utf-8")
            if name in BUILT_KIF:
                kif = tavlon.read_record(folder / name).to_kif()
                (folder / name).with_suffix(".kif").write_text(kif, encoding="utf-8")
    return root


def filter_reason(record, text, min_moves=None, decisive=False, min_rating=None):
    """The filter a record fails first, the ratings first, in the summary's words; None when it
    passes them all."""
    if min_rating is not None and not tavlon.rows.rated(text, min_rating):
        return SKIP_REASONS["--min-rating"]
    if not tavlon.rows.keeps(record, None, min_moves=min_moves):
        return SKIP_REASONS["--min-moves"]
    if not tavlon.rows.keeps(record, None, decisive=decisive):
        return SKIP_REASONS["--decisive"]
    return None


SKIPS_OF = {"hcpe": tavlon.rows.hcpe_skip, "psv": tavlon.rows.psv_skip}
ORACLES = {"hcpe": library_hcpe, "psv": library_psv}


def expected(folder, command, filters):
    """The files that fail, the reason each skipped file is counted under, and the records that
    give rows, by the oracles; each skip of the rows checked against tavlon.rows' own."""
    failed, reasons, kept = 0, collections.Counter(), []
    for path in record_files(folder):
        try:
            record = tavlon.read_record(path)
        except ValueError:
            failed += 1
            continue
        text = tavlon.decode_record(path.read_bytes(), path.suffix[1:].rstrip("u"))
        reason = filter_reason(record, text, **filters)
        if command in SKIPS_OF:
            # The reason the package gives a record is the summary's, filters aside.
            assert SKIPS_OF[command](record) == library_skip(command, record), path
        reason = reason or library_skip(command, record)
        if reason is None:
            kept.append(record)
        else:
            reasons[reason] += 1
    return failed, reasons, kept


SUMMARY = re.compile(r"(\d+) files? read, (\d+) failed, (\d+) skipped, (.*) written")


def check_counted(tmp_path, capsys, folder, command, options, filters, jobs):
    failed, reasons, kept = expected(folder, command, filters)
    out = tmp_path / "out"
    status, err = run([command, folder, "-o", out, *options, "--jobs", jobs], capsys)
    read, told_failed, skipped, written = SUMMARY.fullmatch(err[-1]).groups()
    read, told_failed, skipped = int(read), int(told_failed), int(skipped)
    # Every file read once: skipped, or it gave rows.
    assert (read, told_failed, skipped) == (len(kept) + reasons.total(), failed, reasons.total())
    assert [line for line in err[:-1] if line.startswith("  ")] == skip_lines(reasons)
    assert len(err) == failed + len(reasons) + 1 and status == (1 if failed else 0)
    if command == "book":
        data = library_book(kept)
        assert written.startswith(f"{sum(min(record.move_count, 32) for record in kept)} moves of ")
    else:
        rows = [ORACLES[command](record) for record in kept]
        assert all(rows), "a record kept gives rows"
        data = b"".join(rows)
        assert written == f"{len(data) // (38 if command == 'hcpe' else 40)} rows"
    assert out.read_bytes() == data


@pytest.mark.parametrize("jobs", [1, 4])
@pytest.mark.parametrize("command", ["hcpe", "psv", "book"])
@pytest.mark.parametrize("name", FOLDERS)
def test_every_file_read_is_counted_once(tmp_path, capsys, name, command, jobs):
    folder = make_folder(tmp_path / "in", *FOLDERS[name])
    check_counted(tmp_path, capsys, folder, command, [], {}, jobs)


FILTERS = {
    "--min-moves": (["--min-moves", "3"], {"min_moves": 3}),
    "--decisive": (["--decisive"], {"decisive": True}),
    "--min-rating": (["--min-rating", "1600"], {"min_rating": 1600}),
    "all three": (["--min-moves", "1", "--decisive", "--min-rating", "0"],
                  {"min_moves": 1, "decisive": True, "min_rating": 0}),
}


@pytest.mark.parametrize("jobs", [1, 4])
@pytest.mark.parametrize("command", ["hcpe", "psv"])
@pytest.mark.parametrize("name", FILTERS)
def test_every_file_read_is_counted_once_under_the_filters(tmp_path, capsys, name, command, jobs):
    fixtures, built = zip(*(FOLDERS[folder] for folder in ("games without moves", "a game skipped by each reason",
                                                            "good games")))
    folder = make_folder(tmp_path / "in", sum(fixtures, []), sorted(set(sum(built, []))))
    options, filters = FILTERS[name]
    check_counted(tmp_path, capsys, folder, command, options, filters, jobs)


def test_the_folders_reach_every_reason_of_the_rows():
    # The tables above are worth their rows only if the records reach each reason of each command.
    records = [tavlon.read_record(FIXTURES / name) for fixtures, _ in FOLDERS.values() for name in fixtures]
    for name, text in BUILT.items():
        try:
            records.append(tavlon.read_record(io.StringIO(text), format="csa"))
        except ValueError:
            pass
    found = {command: {skip(record) for record in records} for command, skip in SKIPS_OF.items()}
    reasons = set(SKIP_REASONS.values()) - {SKIP_REASONS[key] for key in ("--min-rating", "--min-moves", "--decisive")}
    # No file holds a move its position does not allow: the readers end a game there.
    assert found["hcpe"] | found["psv"] == (reasons - {SKIP_REASONS["illegal"]}) | {None}
