import pytest

from process_helpers import run_python

pytest.importorskip("IPython")


def test_a_board_shows_as_its_diagram_in_an_ipython_shell():
    result = run_python(
        "from IPython.core.interactiveshell import InteractiveShell\n"
        "shell = InteractiveShell.instance()\n"
        "import tavlon\n"
        "board = tavlon.Board()\n"
        "board.push_usi('7g7f')\n"
        "data, _ = shell.display_formatter.format(board)\n"
        "svg = data['image/svg+xml']\n"
        "assert svg == board.to_svg(last_move=board.last_move())._repr_svg_(), svg[:200]\n"
        "assert svg != tavlon.Board().to_svg()._repr_svg_()\n"
        "fresh, _ = shell.display_formatter.format(tavlon.Board())\n"
        "assert fresh['image/svg+xml'] == tavlon.Board().to_svg()._repr_svg_()\n"
        "print(sorted(data), '<svg' in svg)")
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["['image/svg+xml',", "'text/plain']", "True"]


def test_without_a_running_shell_importing_tavlon_changes_nothing():
    # Without IPython imported, nothing is imported; with IPython imported but no shell running,
    # no formatter is touched, so a shell made later shows a board as text.
    result = run_python(
        "import sys\n"
        "import tavlon\n"
        "print('IPython' in sys.modules)\n"
        "from IPython.core.interactiveshell import InteractiveShell\n"
        "del sys.modules['tavlon']\n"
        "import tavlon\n"
        "data, _ = InteractiveShell.instance().display_formatter.format(tavlon.Board())\n"
        "print(sorted(data))")
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == ["False", "['text/plain']"]
