#pragma once

#include <cstdint>
#include <optional>

#include "training/label_tables.h"
#include "types/color.h"
#include "types/moves.h"

namespace tavlon {

struct MoveLabel;

// A structurally valid label's place among all valid labels, 0-1495.
struct CompactMoveLabel {
  std::uint16_t value;

  // The label it numbers; value must be below COMPACT_MOVE_LABEL_COUNT.
  MoveLabel label() const;
  friend constexpr bool operator==(CompactMoveLabel, CompactMoveLabel) = default;
};

// The policy label of a move, 0-2186: a direction or drop class times 81 plus the destination,
// both seen from the mover, so that Black's and White's mirrored moves share a label.
struct MoveLabel {
  std::uint16_t value;

  // Any well-formed move has a label, whether or not a piece could make it; special values and
  // squares or drop types out of range have none. No position is consulted.
  static std::optional<MoveLabel> from_move(Move move, Color turn);

  // The compact label when this label is structurally valid; value must be below MOVE_LABEL_COUNT.
  std::optional<CompactMoveLabel> compact() const {
    const CompactLabelEntry entry = MOVE_LABEL_TO_COMPACT[value];
    if (entry.present == 0) return std::nullopt;
    return CompactMoveLabel{entry.compact};
  }
  friend constexpr bool operator==(MoveLabel, MoveLabel) = default;
};

inline MoveLabel CompactMoveLabel::label() const { return MoveLabel{COMPACT_TO_MOVE_LABEL[value]}; }

// The compact label of a move, when it has a structurally valid label.
inline std::optional<CompactMoveLabel> compact_move_label(Move move, Color turn) {
  const std::optional<MoveLabel> label = MoveLabel::from_move(move, turn);
  if (!label) return std::nullopt;
  return label->compact();
}

}  // namespace tavlon
