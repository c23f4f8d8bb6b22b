/*
 * Numbers a move from its mover's viewpoint: the direction or the dropped piece picks a class, and
 * the destination picks the place within that class's block of labels.
 */
#include "training/move_label.h"

namespace tavlon {
namespace {

constexpr int FIRST_DROP_LABEL = FIRST_DROP_LABEL_CLASS * LABEL_SQUARES;

}  // namespace

std::optional<MoveLabel> MoveLabel::from_move(Move move, Color turn) {
  if (move.is_special() || move.to() >= SQ_NB) return std::nullopt;
  // White's squares are turned by 180 degrees so that forward is toward rank index 0 for both.
  const auto seen = [turn](Square sq) { return turn == BLACK ? int{sq} : SQ_NB - 1 - int{sq}; };
  const int to = seen(move.to());
  if (move.is_drop()) {
    const PieceType type = move.dropped_piece();
    if (type < PAWN || type > GOLD) return std::nullopt;
    // Drop classes follow piece-type order from PAWN: a PAWN dropped on seen square 40 gets
    // FIRST_DROP_LABEL + 40, and the next type's block starts LABEL_SQUARES higher.
    return MoveLabel{static_cast<std::uint16_t>(FIRST_DROP_LABEL + (type - PAWN) * LABEL_SQUARES + to)};
  }
  if (move.from() >= SQ_NB) return std::nullopt;
  const int label_class =
      direction_class(seen(move.from()), to) + (move.is_promotion() ? PROMOTION_LABEL_CLASS_OFFSET : 0);
  return MoveLabel{static_cast<std::uint16_t>(label_class * LABEL_SQUARES + to)};
}

}  // namespace tavlon
