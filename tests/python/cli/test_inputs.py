"""The input walk: record files by extension, folders in the byte order of relative paths."""

import os

from tavlon.cli.inputs import Input, walk


def touch(folder, *names):
    for name in names:
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(b"")


def test_folder_in_byte_order_of_relative_paths(tmp_path):
    touch(tmp_path, "b.csa", "a/z.KIF", "a.kif", "B/x.Ki2u", "a/y/w.jkf", "é.kifu", "Z.csa",
          "notes.txt", "game.json", "a/y/readme", "kif")
    found = walk([str(tmp_path)])
    # "/" (0x2f) sorts after "." (0x2e); capitals before small letters; UTF-8 bytes last.
    assert [item.relative for item in found] == [
        "B/x.Ki2u", "Z.csa", "a.kif", "a/y/w.jkf", "a/z.KIF", "b.csa", "é.kifu"]
    assert all(item.path == os.path.join(str(tmp_path), item.relative) and item.error is None for item in found)


def test_paths_in_the_order_given(tmp_path):
    touch(tmp_path, "one/b.csa", "one/a.csa", "two/c.csa", "direct.txt")
    one, two, direct, missing = (str(tmp_path / name) for name in ("one", "two", "direct.txt", "gone.kif"))
    assert walk([two, direct, missing, one, one]) == [
        Input(os.path.join(two, "c.csa"), "c.csa"),
        Input(direct, "direct.txt"),  # a file given directly is taken whatever its extension
        Input(missing, "gone.kif", "No such file or directory"),
        Input(os.path.join(one, "a.csa"), "a.csa"),
        Input(os.path.join(one, "b.csa"), "b.csa"),
        Input(os.path.join(one, "a.csa"), "a.csa"),
        Input(os.path.join(one, "b.csa"), "b.csa"),
    ]


def test_empty_folder(tmp_path):
    assert walk([str(tmp_path)]) == []
