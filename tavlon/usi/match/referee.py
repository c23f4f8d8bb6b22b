"""The referee: a board that checks every move the engines play and names the ending of the game
(an illegal move, fourfold repetition or continuous check, a declaration, resignation, mate, the
ply limit, a time loss, a forfeit, or an adjudication from the engines' exact scores)."""

from _tavlon import Board, Color, GameResult, Move

from tavlon.usi.match.adjudication import Adjudicator
from tavlon.usi.match.declaration import declaration_holds
from tavlon.usi.match.endings import Ending, other, win_for
from tavlon.usi.match.openings import Opening

class Referee:
    """One game's board from its opening on. Every move is checked before it is played; each
    call that can end the game returns the `Ending`, or None while the game goes on."""

    def __init__(self, opening: Opening, adjudicator: Adjudicator) -> None:
        self.board = Board(opening.sfen)
        self.adjudicator = adjudicator
        # Each position's occurrences, by ply, and whether each move gave check, for the
        # repetition rules, which look back over the whole game.
        self._seen: dict[int, list[int]] = {}
        self._checks: list[bool] = []
        self._note_position()
        for text in opening.moves:
            self.board.push_usi(text)
            self._checks.append(self.board.is_in_check())
            self._note_position()
        self.opening_plies = len(opening.moves)

    @property
    def plies(self) -> int:
        """The moves of the game so far, the opening's included."""
        return len(self._checks)

    @property
    def turn(self) -> Color:
        """The side to move."""
        return self.board.turn

    def _note_position(self) -> int:
        seen = self._seen.setdefault(self.board.zobrist_hash(), [])
        seen.append(self.plies)
        return len(seen)

    def start(self) -> Ending | None:
        """The ending of a game whose opening leaves a side to move with no legal move."""
        return self._after_position()

    def play(self, text: str, score_cp: int | None = None) -> tuple[Move | None, Ending | None]:
        """The side to move plays the USI move `text`, having reported `score_cp` (its exact score,
        from its own view; None when it gave none). Returns the move played (None when it was
        refused) and the ending, if the game ends."""
        mover = self.board.turn
        try:
            move = Move.from_usi(text)
        except ValueError:
            move = None
        if move is None or not self.board.is_legal_move(move):
            return None, win_for(other(mover), "illegal", f"illegal move {text}")
        self.board.push_move(move)
        self._checks.append(self.board.is_in_check())
        count = self._note_position()
        if count >= 4:
            return move, self._repetition()
        ending = self._after_position()
        if ending is None:
            ending = self.adjudicator.after_move(mover, self.plies, score_cp)
        return move, ending

    def _after_position(self) -> Ending | None:
        if self.board.is_mated():
            return win_for(other(self.board.turn), "plain", "checkmate")
        max_plies = self.adjudicator.rules.max_plies
        if self.plies >= max_plies:
            return Ending(GameResult.DRAW_BY_MAX_PLIES, f"{max_plies} plies")
        return None

    def _repetition(self) -> Ending:
        """The fourth occurrence of a position: a draw, unless one side gave check with every one
        of its moves since the first occurrence, which loses."""
        first = self._seen[self.board.zobrist_hash()][0]
        # Move i (0-based) leads to the position of ply i + 1; the side to move now made the
        # moves an even number of plies back.
        span = range(first, self.plies)
        for offset, color in ((1, other(self.board.turn)), (2, self.board.turn)):
            moves = [self._checks[i] for i in span if (self.plies - i) % 2 == offset % 2]
            if moves and all(moves):
                return win_for(other(color), "illegal", "continuous check")
        return Ending(GameResult.DRAW_BY_REPETITION, "fourfold repetition")

    def refuse(self, reason: str) -> Ending:
        """The side to move answered with no move at all, or one the engine layer could not read
        as a legal move: it loses as for an illegal move."""
        return win_for(other(self.board.turn), "illegal", reason)

    def declare(self) -> Ending:
        """The side to move declares a win (`bestmove win`): it wins when the 27-point rule
        allows the declaration, else loses."""
        mover = self.board.turn
        if declaration_holds(self.board):
            return win_for(mover, "declaration", "declaration")
        return win_for(other(mover), "illegal", "wrong declaration")

    def resign(self) -> Ending:
        """The side to move resigns."""
        return win_for(other(self.board.turn), "plain", "resignation")

    def time_loss(self, elapsed_ms: float, reported_ms: int | None = None) -> Ending:
        """The side to move overran its time; the reason gives the time its engine reported too,
        which tells an engine that overran from a slow machine or pipe."""
        reason = f"time forfeit after {elapsed_ms:.0f} ms"
        if reported_ms is not None:
            reason += f" (the engine reported {reported_ms} ms)"
        return win_for(other(self.board.turn), "timeout", reason)

    def forfeit(self, loser: Color, reason: str) -> Ending:
        """`loser`'s engine exited or stopped answering."""
        return win_for(other(loser), "forfeit", reason)
