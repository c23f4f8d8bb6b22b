"""The input walk: record files by extension, folders in the byte order of relative paths."""

import os
import pathlib

import pytest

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


# One path alone, in any spelling, is walked as that path (not as the characters of a string), and
# bytes name it as the file system does.
ONE_PATH = {
    "str": str,
    "path": pathlib.Path,
    "bytes": os.fsencode,
    "list": lambda path: [path],
    "mixed": lambda path: (os.fsencode(path / "a"), path / "b.csa"),
    "generator": lambda path: (str(name) for name in [path / "a", path / "b.csa"]),
}


@pytest.mark.parametrize("spelling", ONE_PATH.values(), ids=ONE_PATH.keys())
def test_a_path_is_given_alone_or_among_others_in_any_spelling(tmp_path, monkeypatch, spelling):
    touch(tmp_path, "a/z.kif", "b.csa", "a/y/x.csa")
    monkeypatch.chdir(tmp_path)  # "." and "/" are never walked from a path's characters
    found = [item.path for item in walk(spelling(tmp_path))]
    assert found == [str(tmp_path / name) for name in ("a/y/x.csa", "a/z.kif", "b.csa")]


def test_undecodable_bytes_name_their_file(tmp_path):
    name = b"\xff\xfe.csa"
    (tmp_path / os.fsdecode(name)).write_bytes(b"")
    found = list(walk(os.fsencode(tmp_path)))
    assert [os.fsencode(item.path) for item in found] == [os.fsencode(tmp_path) + b"/" + name]


@pytest.mark.parametrize(("paths", "message"), [
    (3, "walk() paths must be a path or an iterable of paths, not int"),
    (None, "walk() paths must be a path or an iterable of paths, not NoneType"),
    (["a.kif", 3], "walk() paths must hold paths, not int"),
])
def test_what_is_not_a_path_is_refused(tmp_path, paths, message):
    with pytest.raises(TypeError, match=message.replace("(", r"\(").replace(")", r"\)")):
        list(walk(paths))
