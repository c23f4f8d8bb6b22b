"""An output that is an input by another path than any link shows: a second mount of the input
folder (a bind mount, as a container volume or one export mounted twice gives) or a hard link. It
is refused as the input itself is, before anything is written."""

import os
import subprocess
import sys

import pytest

from cli_helpers import environment
from fault_helpers import RUN_TIMEOUT, games, tree_of

# Runs the command after it with "$0" bound at "$1", in the mount namespace unshare made.
_BOUND = 'mount --bind "$0" "$1" && shift && exec "$@"'


def _namespace():
    """unshare's words for a mount namespace whose mounts reach no other namespace: private, or as
    they are where no mount is shared (in a chroot, whose root is no mount to make private)."""
    private = ["unshare", "--mount", "--propagation", "private"]
    if subprocess.run([*private, "true"], capture_output=True).returncode == 0:
        return private
    with open("/proc/self/mountinfo", encoding="utf-8") as mounts:
        if " shared:" in mounts.read():
            return None
    return ["unshare", "--mount", "--propagation", "unchanged"]


def _command(argv, namespace=()):
    """python -m tavlon, in the namespace when given ("$0" bound at "$1" there)."""
    command = [sys.executable, "-m", "tavlon", *map(str, argv)]
    return subprocess.run([*namespace, *command], env=environment(), capture_output=True, text=True,
                          timeout=RUN_TIMEOUT)


@pytest.fixture(scope="module")
def bound(tmp_path_factory):
    """unshare's words that run a command with a folder bound at a second path, as only it sees; the
    test is skipped, with why, where this machine cannot make one."""
    probe = tmp_path_factory.mktemp("probe")
    (probe / "a").mkdir()
    (probe / "b").mkdir()
    try:
        words = _namespace()
    except FileNotFoundError as missing:
        pytest.skip(f"no mount namespace here: {missing}")
    if words is None:
        pytest.skip("no mount namespace here: the mounts are shared and cannot be made private")
    # Bound, "b" is the folder "a" is: the same device and inode.
    done = subprocess.run([*words, "sh", "-c", _BOUND, probe / "a", probe / "b", "stat", "-L", "-c", "%d %i",
                           probe / "a", probe / "b"], capture_output=True, text=True, timeout=RUN_TIMEOUT)
    if done.returncode != 0 or len(set(done.stdout.splitlines())) != 1:
        pytest.skip(f"no bind mount here: {done.stderr.strip() or done.stdout.strip()}")
    return [*words, "sh", "-c", _BOUND]


# The command, and what it tells, in the test's folder {t}: "games" the input folder, "bm" bound to
# it, "hard.csa" and "out/0000.csa" hard links to games/0000.csa.
ALIASES = [
    ("hcpe {t}/games -o {t}/bm/0000.csa", "the output {t}/bm/0000.csa is the input {t}/games/0000.csa"),
    ("psv {t}/games -o {t}/bm/0001.csa", "the output {t}/bm/0001.csa is the input {t}/games/0001.csa"),
    ("book {t}/games -o {t}/bm/0000.csa", "the output {t}/bm/0000.csa is the input {t}/games/0000.csa"),
    ("hcpe {t}/bm -o {t}/games/0001.csa", "the output {t}/games/0001.csa is the input {t}/bm/0001.csa"),
    ("hcpe {t}/games -o {t}/hard.csa", "the output {t}/hard.csa is the input {t}/games/0000.csa"),
    ("book {t}/hard.csa -o {t}/games/0000.csa", "the output {t}/games/0000.csa is the input {t}/hard.csa"),
    ("convert {t}/games --to csa -o {t}/bm", "the output folder {t}/bm is the input {t}/games"),
    ("convert {t}/games --to kif -o {t}/bm/out", "the output folder {t}/bm/out is inside the input folder {t}/games"),
    ("convert {t}/games --to kif -o {t}/bm/2024/out",
     "the output folder {t}/bm/2024/out is inside the input folder {t}/games"),
    ("convert {t}/games/0001.csa --to csa -o {t}/bm",
     "the output {t}/bm/0001.csa would replace the input {t}/games/0001.csa"),
    ("convert {t}/games --to csa -o {t}/out", "the output {t}/out/0000.csa would replace the input {t}/games/0000.csa"),
]


@pytest.mark.parametrize(("words", "told"), ALIASES, ids=[words.replace("{t}/", "") for words, _ in ALIASES])
def test_an_output_that_is_an_input_by_a_second_mount_or_a_hard_link_is_a_usage_error(tmp_path, request, words,
                                                                                       told):
    """Status 2 and one line naming both, where the input was written over with status 0; every
    input is as it was, and nothing is made."""
    folder = games(tmp_path / "games", 2)
    games(folder / "2024", 1)
    (tmp_path / "bm").mkdir()
    (tmp_path / "out").mkdir()
    os.link(folder / "0000.csa", tmp_path / "hard.csa")
    os.link(folder / "0000.csa", tmp_path / "out" / "0000.csa")
    namespace = [*request.getfixturevalue("bound"), folder, tmp_path / "bm"] if "{t}/bm" in words else []
    before = tree_of(tmp_path)
    done = _command(words.format(t=tmp_path).split(), namespace)
    assert (done.returncode, done.stderr.splitlines()) == (2, ["tavlon: " + told.format(t=tmp_path)])
    assert tree_of(tmp_path) == before


# A folder the walk enters bound at the output folder or at a folder in it that convert writes
# into, in the test's folder {t}: what is written there would land among the inputs.
BOUND_WITHIN = [
    ("games/2024", "out/2024", "convert {t}/games --to kif -o {t}/out",
     "the output folder {t}/out/2024 is inside the input folder {t}/games"),
    ("games", "out/2024", "convert {t}/games --to kif -o {t}/out",
     "the output folder {t}/out/2024 is the input {t}/games"),
    ("games/2024", "bm", "convert {t}/games --to kif -o {t}/bm",
     "the output folder {t}/bm is inside the input folder {t}/games"),
    ("games/2024", "bm", "convert {t}/games --to kif -o {t}/bm/new",
     "the output folder {t}/bm/new is inside the input folder {t}/games"),
]


@pytest.mark.parametrize(("source", "target", "words", "told"), BOUND_WITHIN,
                         ids=[f"{source} at {target}, -o {words.split()[-1].removeprefix('{t}/')}"
                              for source, target, words, _ in BOUND_WITHIN])
def test_convert_into_a_second_mount_of_a_folder_the_walk_enters_is_a_usage_error(tmp_path, bound, source, target,
                                                                                   words, told):
    """Status 2 and one line naming both, where the converted files landed in the input's own
    folders with status 0, for the next run to read back."""
    folder = games(tmp_path / "games", 2)
    games(folder / "2024", 1)
    (tmp_path / target).mkdir(parents=True)
    before = tree_of(tmp_path)
    done = _command(words.format(t=tmp_path).split(), [*bound, tmp_path / source, tmp_path / target])
    assert (done.returncode, done.stderr.splitlines()) == (2, ["tavlon: " + told.format(t=tmp_path)])
    assert tree_of(tmp_path) == before
