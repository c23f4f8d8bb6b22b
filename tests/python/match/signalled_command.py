"""tavlon match as its script runs it, sending itself stopping signals at chosen moments (see
signalled.py): python signalled_command.py MOMENT=SIGNAL... -- match ARGUMENTS..."""

import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))

import signalled  # noqa: E402  (before the package: the command's start-up)
from signalled import ENDING, on_call  # noqa: E402

from tavlon.cli import main  # noqa: E402
from tavlon.cli import match as match_command  # noqa: E402
from tavlon.cli.match_outputs import Results  # noqa: E402
from tavlon.usi.match import scheduler  # noqa: E402

MOMENTS = {
    # The command line read, its openings among it: no output is made yet.
    "reading": on_call(match_command, "config_of"),
    # The outputs made, no engine started.
    "starting": on_call(match_command, "_play"),
    # The first game ended: the call writes its record and counts it.
    "game-ended": on_call(scheduler.Match, "_finish", lambda match, game, played: game.number == 1),
    # The engines of the games abandoned told to quit, and given their moment to.
    "quitting": on_call(scheduler, "_quit_all", lambda engines, timeout=None: timeout is not None),
    # The results told already, as the run returns its exit status.
    "returning": on_call(Results, "tell", lambda results, status: results.told),
    **ENDING,
}


if __name__ == "__main__":
    signalled.run(MOMENTS, main)
