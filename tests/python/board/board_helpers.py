"""Small helpers shared by the Board tests."""

from _tavlon import Board, Color, Square

START = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"
MIDGAME = "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 124"
BLACK = Color.BLACK
WHITE = Color.WHITE


def play(sfen, moves=""):
    """A board set from the SFEN (None: the start) after the USI moves."""
    board = Board(sfen)
    for usi in moves.split():
        board.push_usi(usi)
    return board


def sq(usi):
    return Square.from_usi(usi)


def usi_list(moves):
    return [move.to_usi() for move in moves]


def history(board):
    """What a failed member must leave unchanged: the position and every move made."""
    copy = board.copy()
    moves = []
    while (move := copy.pop()) is not None:
        moves.append(move.value)
    return board.to_sfen(), moves

