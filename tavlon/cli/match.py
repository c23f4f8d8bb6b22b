"""tavlon match: engines play each other under a strict referee, games in parallel, with the
records written as games end and the results (Elo, pentanomial counts, the sequential test)."""

import argparse
import random
import shlex

from tavlon._files.pending import Pending
from tavlon._files.signals import describe, exit_status, run_until_stopped, stops_received
from tavlon.cli.arguments import Parser, whole_number
from tavlon.cli.match_outputs import EXIT_FAILED, EXIT_OK, Results, opened_outputs
from tavlon.cli.progress import Progress
from tavlon.cli.stderr import tell
from tavlon.usi.match.adjudication import DEFAULT_MAX_PLIES, AdjudicationRules
from tavlon.usi.match.config import DEFAULT_STALL_TIMEOUT_S, DEFAULT_TIMEMARGIN_MS, EngineSpec, MatchConfig, SprtSettings
from tavlon.usi.match.openings import START, opening_order, read_openings
from tavlon.usi.match.records import RECORD_FORMATS
from tavlon.usi.match.scheduler import FinishedGame, Match, MatchError
from tavlon.usi.match.timecontrol import MatchTimeControl

DESCRIPTION = """\
Engines play each other under a strict referee: every move is checked on a board before the next
position is sent; an illegal move, a wrong declaration or continuous check loses, fourfold
repetition draws, and an engine that overruns its time (plus --timemargin), exits or stops
answering loses the game (it is started again for the next one). Two engines play game pairs,
each opening twice with colours swapped; three or more play a round robin.

Each --engine takes KEY=VALUE words: cmd=COMMAND (split as a shell would), name=NAME,
tc=TIME_CONTROL (default byoyomi=1000), option.NAME=VALUE (set before play), dir=FOLDER (its
working folder).
--each gives words for every engine. Time controls: byoyomi=MS, time=MS+byoyomi=MS,
time=MS+inc=MS, movetime=MS, nodes=N, depth=N (nodes and depth combine with the clocks).

Records are written to --out as NNNN-BLACK-WHITE.EXT as games end. CSA and JKF have no word for
a forfeit: a forfeited game written in them has no ending (the results and --json keep it).
The outputs are made before any engine starts: an --out, --json or --log that cannot be written
is a usage error then.
Ctrl-C, SIGTERM and SIGHUP end the games in progress (not written), and at once print the results
so far and write --json, with no games when none has ended; then each engine, in a process group of
its own, has about a second to quit before its group is killed. A second signal kills them at once;
the exit status stays the first's (130, 143 or 129). A signal while the arguments are read (the
openings with them) ends the command at once, nothing written.
--log FILE traces every line sent to (<<) and received from (>>) each engine, with the time in
seconds (monotonic), the engine's name and its process id; a terminal, a pipe with a reader or
/dev/null takes it too."""


_positive = whole_number(1, "positive number")
_count = whole_number(0, "count")


def _words(text: str) -> tuple[str, str]:
    key, equals, value = text.partition("=")
    if not equals or not key:
        raise ValueError(text)
    return key, value


def _sprt(text: str) -> SprtSettings:
    try:
        return SprtSettings.parse(text)
    except ValueError as failure:
        raise argparse.ArgumentTypeError(str(failure)) from None


_words.__name__ = "KEY=VALUE"


def add_parser(commands: "argparse._SubParsersAction[Parser]", help: str) -> None:
    """Adds the `match` command, with its `help` line, to the command line's commands."""
    command = commands.add_parser("match", help=help, description=DESCRIPTION,
                                  formatter_class=argparse.RawDescriptionHelpFormatter)
    command.set_defaults(match_parser=command)
    command.add_argument("--engine", action="append", nargs="+", type=_words, required=True,
                         metavar="KEY=VALUE", help="an engine: cmd=COMMAND [name=NAME] [tc=TC] [option.NAME=VALUE]...")
    command.add_argument("--each", nargs="+", type=_words, default=[], metavar="KEY=VALUE",
                         help="words for every engine (an engine's own words win)")
    command.add_argument("--games", type=_positive, default=None, metavar="N",
                         help="games to play (default: a game pair per opening and pairing of engines)")
    command.add_argument("--concurrency", type=_positive, default=1, metavar="N", help="games at once (default 1)")
    command.add_argument("--openings", metavar="PATH",
                         help="a file of SFEN, 'position ...' or 'startpos moves ...' lines, or a folder of records")
    command.add_argument("--opening-plies", type=_count, default=None, metavar="N",
                         help="moves of each opening played (default: a line's all, a record's first 24)")
    command.add_argument("--random-openings", action="store_true", help="shuffle the openings (by --seed)")
    command.add_argument("--seed", type=int, default=None, metavar="S",
                         help="the shuffle's seed (default: a random one, printed)")
    command.add_argument("--max-plies", type=_positive, default=DEFAULT_MAX_PLIES, metavar="N",
                         help=f"a game reaching N plies, its opening's included, is drawn (default {DEFAULT_MAX_PLIES})")
    command.add_argument("--resign-score", type=_count, default=None, metavar="CP",
                         help="adjudicate a loss when the loser's exact score is at most -CP and the winner's "
                              "at least CP for --resign-moves moves of each")
    command.add_argument("--resign-moves", type=_positive, default=3, metavar="N", help="(default 3)")
    command.add_argument("--draw-score", type=_count, default=None, metavar="CP",
                         help="adjudicate a draw when both sides' exact scores are within ±CP for --draw-moves "
                              "moves of each after ply --draw-after")
    command.add_argument("--draw-moves", type=_positive, default=8, metavar="N", help="(default 8)")
    command.add_argument("--draw-after", type=_count, default=0, metavar="N", help="(default 0)")
    command.add_argument("--timemargin", type=_count, default=DEFAULT_TIMEMARGIN_MS, metavar="MS",
                         help=f"time a move may overrun its clock by (default {DEFAULT_TIMEMARGIN_MS})")
    command.add_argument("--stall-timeout", type=float, default=DEFAULT_STALL_TIMEOUT_S, metavar="S",
                         help="seconds a search without a clock may go unanswered before its engine forfeits "
                              f"(default {DEFAULT_STALL_TIMEOUT_S:g})")
    command.add_argument("--restart", choices=("on-crash", "always"), default="on-crash",
                         help="start engines again after a crash or hang only, or before every game")
    command.add_argument("--sprt", type=_sprt, default=None, metavar="elo0=E0,elo1=E1[,alpha=A,beta=B]",
                         help="stop when the sequential test (normalized Elo, on game pairs) decides")
    command.add_argument("--out", metavar="DIR", help="write each game's record here")
    command.add_argument("--format", choices=RECORD_FORMATS, default="kif", help="the records' format (default kif)")
    command.add_argument("--json", metavar="FILE", help="write the results as JSON")
    command.add_argument("--log", metavar="FILE", help="write every line to and from the engines, timed, to FILE")
    command.add_argument("--quiet", "-q", action="store_true", help="no progress bar")


def _engines(parser: argparse.ArgumentParser, arguments: argparse.Namespace) -> list[EngineSpec]:
    engines = []
    for words in arguments.engine:
        settings = dict(arguments.each)
        settings.update(words)
        options = {key.removeprefix("option."): value for key, value in settings.items() if key.startswith("option.")}
        unknown = sorted(set(settings) - {"cmd", "name", "tc", "dir"} - {f"option.{n}" for n in options})
        if unknown:
            parser.error(f"argument --engine: unknown words: {', '.join(unknown)}")
        try:
            command = shlex.split(settings.get("cmd", ""))
        except ValueError as failure:
            parser.error(f"argument --engine: {failure}")
        if not command:
            parser.error("argument --engine: cmd=COMMAND is required")
        try:
            control = MatchTimeControl.parse(settings.get("tc", "byoyomi=1000"))
        except ValueError as failure:
            parser.error(f"argument --engine: {failure}")
        engines.append(EngineSpec(command if len(command) > 1 else command[0], control, settings.get("name"),
                                  options, settings.get("dir")))
    if len(engines) < 2:
        parser.error("argument --engine: give two engines or more")
    return engines


def config_of(parser: argparse.ArgumentParser, arguments: argparse.Namespace) -> MatchConfig:
    """The match the arguments describe; a usage error exits through the parser."""
    engines = _engines(parser, arguments)
    openings = [START]
    if arguments.openings is not None:
        try:
            openings = read_openings(arguments.openings, arguments.opening_plies)
        except (OSError, ValueError) as failure:
            parser.error(f"argument --openings: {failure}")
        if not openings:
            parser.error(f"argument --openings: no openings in {arguments.openings}")
    if arguments.random_openings:
        seed = arguments.seed if arguments.seed is not None else random.randrange(1 << 32)
        if arguments.seed is None:
            tell(f"tavlon: openings shuffled with --seed {seed}")
        openings = opening_order(openings, seed)
    pairings = len(engines) * (len(engines) - 1) // 2
    try:
        rules = AdjudicationRules(arguments.max_plies, arguments.resign_score, arguments.resign_moves,
                                  arguments.draw_score, arguments.draw_moves, arguments.draw_after)
        return MatchConfig(engines, arguments.games or 2 * pairings * len(openings), openings, rules,
                           arguments.concurrency, arguments.timemargin, arguments.restart, arguments.sprt,
                           arguments.out, arguments.format, arguments.stall_timeout)
    except ValueError as failure:
        parser.error(str(failure))


class _Progress(Progress):
    """Games done of the total with the running score, as a bar on a terminal; each engine
    failure as a line above it."""

    def __init__(self, total: int, quiet: bool) -> None:
        super().__init__("game", quiet)
        if self._shows:
            self._start(total, "game")

    def game(self, game: FinishedGame, score: str) -> None:
        if game.failure is not None:
            self.tell(f"tavlon: {game.failure}")
        if self._bar is not None:
            self._bar.set_postfix_str(score, refresh=False)
            self._bar.update(1)


def run(arguments: argparse.Namespace) -> int:
    """Plays the match; the exit status (0 done, 1 an engine could not be started or a record
    or the results not written, 128 and the first signal's number when Ctrl-C, SIGTERM or
    SIGHUP stopped it)."""
    parser = arguments.match_parser
    # A stop while the arguments are read ends the command at once (its start-up handler): there is
    # nothing to tell. From the outputs on, the match takes a stop up itself and tells its results.
    config = config_of(parser, arguments)
    with stops_received() as received, opened_outputs(parser, arguments) as json_file:
        return _play(config, json_file, arguments.quiet, received)


def _play(config: MatchConfig, json_file: Pending | None, quiet: bool, received: list[int]) -> int:
    match = Match(config)
    progress = _Progress(config.games, quiet)
    results = Results(match, json_file, progress)

    async def play() -> None:
        async for game in match.play():
            if not results.told:
                progress.game(game, match.tally.score_text())

    def stopped(interrupt: KeyboardInterrupt) -> int:
        if not results.told:
            progress.tell(f"tavlon: {describe(interrupt)}; the games in progress were not written")
        return results.tell(exit_status(interrupt))

    def stop(interrupt: KeyboardInterrupt) -> None:
        # The results first: an engine slow to end must not keep them from a run killed meanwhile.
        try:
            stopped(interrupt)
        finally:
            match.abandon()

    try:
        run_until_stopped(play(), stop, received)
    except MatchError as failure:
        progress.tell(f"tavlon: {failure}")
        # A match that could not start (an engine that cannot be started, an option it does not
        # declare) has no results to tell, and writes none.
        return results.tell(EXIT_FAILED) if match.ended else EXIT_FAILED
    except KeyboardInterrupt as interrupt:
        return stopped(interrupt)
    finally:
        progress.close()
    return results.tell(EXIT_OK)
