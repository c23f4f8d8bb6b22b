"""The command line explains itself: a help text for every option, and its version."""

import argparse
import importlib.metadata

import pytest

import tavlon
from cli_helpers import run_module
from tavlon.cli.main import parser


def _commands():
    [commands] = [action for action in parser()._actions if isinstance(action, argparse._SubParsersAction)]
    return commands.choices


@pytest.mark.parametrize("command", ["convert", "hcpe", "psv", "book", "match"])
def test_every_option_has_a_help_text(command):
    options = [action for action in _commands()[command]._actions if not isinstance(action, argparse._HelpAction)]
    assert options
    assert [action.dest for action in options if not action.help] == []


def test_every_command_is_tested():
    assert sorted(_commands()) == ["book", "convert", "hcpe", "match", "psv"]


def test_the_version_is_the_packages():
    result = run_module(["--version"], timeout=60)
    assert (result.returncode, result.stdout) == (0, f"tavlon {tavlon.__version__}\n")


def test_a_checkout_that_is_not_installed_has_no_version_to_tell():
    # The installed wheel's version is checked where it is installed (tools/check-wheel).
    try:
        importlib.metadata.distribution("tavlon")
    except importlib.metadata.PackageNotFoundError:
        assert tavlon.__version__ == "0+unknown"
    else:
        pytest.skip("a tavlon distribution is installed here")
