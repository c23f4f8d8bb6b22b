"""The input walk: record files by extension, folders in the byte order of relative paths."""

import os

from tavlon._files.inputs import Input, walk


def touch(folder, *names):
    """Empty files, and a folder for each name ending in "/"."""
    for name in names:
        path = folder / name
        if name.endswith("/"):
            path.mkdir(parents=True)
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(b"")


def test_folder_in_byte_order_of_relative_paths(tmp_path):
    touch(tmp_path, "b.csa", "a/z.KIF", "a.kif", "B/x.Ki2u", "a/y/w.jkf", "é.kifu", "Z.csa", "a0.csa",
          "a/y.csa", "a-b/c.csa", "notes.txt", "game.json", "a/y/readme", "kif", "empty/")
    found = list(walk([str(tmp_path)]))
    # "/" (0x2f) sorts after "-" (0x2d) and "." (0x2e), before "0"; capitals before small letters;
    # UTF-8 bytes last.
    assert [item.relative for item in found] == [
        "B/x.Ki2u", "Z.csa", "a-b/c.csa", "a.kif", "a/y.csa", "a/y/w.jkf", "a/z.KIF", "a0.csa", "b.csa", "é.kifu"]
    assert all(item.path == os.path.join(str(tmp_path), item.relative) and item.error is None for item in found)


def test_paths_in_the_order_given(tmp_path):
    touch(tmp_path, "one/b.csa", "one/a.csa", "two/c.csa", "direct.txt")
    one, two, direct, missing = (str(tmp_path / name) for name in ("one", "two", "direct.txt", "gone.kif"))
    assert list(walk([two, direct, missing, one, one])) == [
        Input(os.path.join(two, "c.csa"), "c.csa"),
        Input(direct, "direct.txt"),  # a file given directly is taken whatever its extension
        Input(missing, "gone.kif", "No such file or directory"),
        Input(os.path.join(one, "a.csa"), "a.csa"),
        Input(os.path.join(one, "b.csa"), "b.csa"),
        Input(os.path.join(one, "a.csa"), "a.csa"),
        Input(os.path.join(one, "b.csa"), "b.csa"),
    ]


def test_empty_folder(tmp_path):
    assert list(walk([str(tmp_path)])) == []


def test_the_package_gives_the_command_s_walk(tmp_path):
    import tavlon

    touch(tmp_path, "b.csa", "a/z.KIF", "notes.txt")
    assert tavlon.walk is walk
    assert [item.relative for item in tavlon.walk([str(tmp_path)])] == ["a/z.KIF", "b.csa"]


def test_what_is_left_out_is_passed_over_with_all_it_holds(tmp_path):
    touch(tmp_path, "a.csa", "out/b.kif", "out/c/d.kif", "rows.kif", "x/out/e.kif")
    left = {str(tmp_path / "out"), str(tmp_path / "rows.kif")}
    found = [item.relative for item in walk([str(tmp_path)], left_out=lambda path: path in left)]
    assert found == ["a.csa", "x/out/e.kif"]
    # A path given is never left out: only what is found within the folders.
    assert [item.relative for item in walk([str(tmp_path / "out")], left_out=lambda path: path in left)] == [
        "b.kif", "c/d.kif"]


def test_the_listing_tells_regular_files_apart_from_links_and_what_it_does_not_list(tmp_path):
    touch(tmp_path, "game.csa", "folder/inner.kif")
    (tmp_path / "link.csa").symlink_to(tmp_path / "game.csa")
    os.mkfifo(tmp_path / "pipe.kif")
    listed = {item.relative: item.listed_regular for item in walk([str(tmp_path), str(tmp_path / "game.csa")])}
    assert listed == {"folder/inner.kif": True, "game.csa": False, "link.csa": False, "pipe.kif": False}
