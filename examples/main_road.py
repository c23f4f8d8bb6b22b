"""A first look at tavlon: moves in any form a caller holds, and the policy label space."""

import _tavlon

# A move given as a 16-bit integer: origin 7g (square 60) in bits 7-13, destination 7f (59).
move = _tavlon.to_move(60 << 7 | 59)
print(move, "value", move.value)

# The low 16 bits of a 32-bit move (bits 16-20 hold the piece after the move).
print(_tavlon.to_move(_tavlon.Move32(1 << 16 | move.value)))

# Special moves pass unchanged.
print(_tavlon.to_move(258))

try:
    _tavlon.to_move(70000)
except ValueError as error:
    print("refused:", error)

# The policy label space and its compact numbering.
print("labels", _tavlon.MOVE_LABEL_COUNT, "compact", _tavlon.COMPACT_MOVE_LABEL_COUNT)
label = 59  # a straight step forward onto 7f, seen from the mover
compact = _tavlon.MOVE_LABEL_TO_COMPACT[label]
print("label", label, "-> compact", compact, "-> label", _tavlon.COMPACT_TO_MOVE_LABEL[compact])
print("label 8 is structurally valid:", _tavlon.MOVE_LABEL_TO_COMPACT[8] is not None)
