"""A game's record, built through the library's `Record` as the game is played, and written to a
file named after the game and its players as soon as the game ends. The files are UTF-8 in every
format; `tavlon.read_record` reads them back. Their evaluations are Black's."""

import datetime
import os
import re

from _tavlon import Color, EngineInfo, Move, MoveEntry, Record, RecordMetadata, SpecialMoveEntry

from tavlon._files.pending import pending
from tavlon._formats import record_text
from tavlon.usi.info import Info
from tavlon.usi.match.endings import Ending
from tavlon.usi.match.openings import Opening
from tavlon.usi.match.timecontrol import MatchTimeControl

EVENT = "tavlon match"
RECORD_FORMATS = ("kif", "ki2", "csa", "jkf")
_DATE = "%Y/%m/%d %H:%M:%S"
# Characters a player's name keeps in a file name; the others become "_".
_UNSAFE = re.compile(r"[^A-Za-z0-9._+=-]+")


class GameRecorder:
    """One game's moves with their times and the engines' information, from its opening on."""

    def __init__(self, number: int, opening: Opening, players: tuple[str, str],
                 controls: tuple[MatchTimeControl, MatchTimeControl]) -> None:
        self.number = number
        self.opening = opening
        self.players = players
        self.controls = controls
        self.started = datetime.datetime.now()
        self._moves = [MoveEntry(text) for text in opening.moves]

    def add(self, move: Move, mover: Color, time_ms: int, info: Info | None) -> None:
        """A move played by `mover`'s engine, with the time it took and what it said of its
        search (its score from its own side, written as Black's)."""
        engine_info = None if info is None else black_info(info, mover)
        self._moves.append(MoveEntry(move, time_ms=time_ms, engine_info=engine_info))

    def finish(self, ending: Ending, time_ms: int | None = None) -> Record:
        """The record of the ended game; `time_ms` is the time the last side spent before the
        ending (a resignation, a declaration, a refused move)."""
        black, white = self.controls
        same = black == white
        attributes = {"Opening": self.opening.position_command()}
        if same:
            attributes["TimeControl"] = black.to_text()
        else:
            attributes["BlackTimeControl"], attributes["WhiteTimeControl"] = black.to_text(), white.to_text()
        metadata = RecordMetadata(
            event=EVENT, game_name=f"game {self.number}",
            black_player=self.players[0], white_player=self.players[1],
            time_control=black.to_record() if same else None,
            black_time_control=None if same else black.to_record(),
            white_time_control=None if same else white.to_record(),
            start_date=self.started.strftime(_DATE), end_date=datetime.datetime.now().strftime(_DATE),
            attributes=attributes,
        )
        terminal = SpecialMoveEntry.from_result(ending.result, time_ms=time_ms, comment=ending.reason)
        return Record.from_main_line(self.opening.sfen, self._moves, terminal, metadata)


def black_info(info: Info, mover: Color) -> EngineInfo:
    """The record's engine information for `mover`'s search: a record's evaluation is Black's,
    an engine's score its own side's, so White's are negated (mate values too)."""
    engine_info = info.to_engine_info()
    if mover == Color.WHITE and engine_info.eval is not None:
        engine_info.eval = -engine_info.eval
    return engine_info


def record_path(folder: str, number: int, players: tuple[str, str], record_format: str) -> str:
    """`FOLDER/NNNN-BLACK-WHITE.EXT`, the names kept to letters, digits and `._+=-`."""
    names = [_UNSAFE.sub("_", name) or "engine" for name in players]
    return os.path.join(folder, f"{number:04d}-{names[0]}-{names[1]}.{record_format}")


def write_record(record: Record, path: str, record_format: str) -> None:
    """The record's file in UTF-8, as `tavlon convert` writes it, whole or not at all (OutputError
    when it cannot be written). A format without a word for how the game ended (a forfeit in CSA
    and JKF) leaves the ending out."""
    data = record_text(record, record_format).encode("utf-8")
    with pending(path) as file:
        file.write(data)
        file.close(sync=True)
        file.commit()
