"""The 27-point declaration rule, a condition at a time."""

import pytest

from _tavlon import Board

from tavlon.usi.match.declaration import declaration_holds


@pytest.mark.parametrize("sfen, holds", [
    # Black: eleven pieces in White's camp, 27 points there and a pawn in hand make 28.
    ("GGGGRRBB1/4K4/SSN6/9/9/9/9/9/8k b P 1", True),
    ("GGGGRRBB1/4K4/SSN6/9/9/9/9/9/8k b - 1", False),
    # Promoted pieces count as what they were: a dragon and a horse five, a tokin one.
    ("GGGG+R+R+B+B1/4K4/+P+PN6/9/9/9/9/9/8k b P 1", True),
    # White needs 27.
    ("K8/9/9/9/9/9/6nss/4k4/1bbrrgggg w - 1", True),
    ("K8/9/9/9/9/9/6ns1/4k4/1bbrrgggg w - 1", False),
    # Ten pieces are enough, nine are not, whatever the points.
    ("GGGGRRBB1/4K4/SS7/9/9/9/9/9/8k b 2P 1", True),
    ("GGGGRRBB1/4K4/S8/9/9/9/9/9/8k b 3P 1", False),
    # The king outside the camp, or in check.
    ("GGGGRRBB1/9/SSN6/4K4/9/9/9/9/8k b P 1", False),
    ("GGGGRRBB1/4K4/SSN6/9/4r4/9/9/9/8k b P 1", False),
    # Only the side to move may declare.
    ("GGGGRRBB1/4K4/SSN6/9/9/9/9/9/8k w P 1", False),
    ("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", False),
])
def test_declaration_holds(sfen, holds):
    assert declaration_holds(Board(sfen)) == holds
