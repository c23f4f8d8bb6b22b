#pragma once

#include <expected>
#include <vector>

#include "board/codecs/packed_sfen.h"
#include "board/position/position.h"
#include "training/move_label.h"
#include "training/sazpack.h"

namespace tavlon {

// The position a stem holds, with game ply 0.
std::expected<Position, PackedSfenError> position_from_stem(const PositionBytes& stem);

// The compact labels of the played moves, replayed from the stem with the legality test.
std::expected<std::vector<CompactMoveLabel>, SazpackError> resolve_compact_labels(const SazGame& game);

// One row of COMPACT_MOVE_LABEL_COUNT probabilities per move, back to back: each policy's visits
// normalised over the compact labels of its entries (all zero for a hard target), replayed
// from the stem with the legality test of the played moves.
std::expected<std::vector<float>, SazpackError> expand_policies(const SazGame& game);

}  // namespace tavlon
