#include "training/label_tables.h"

namespace tavlon {
namespace {

constexpr int absolute(int x) { return x < 0 ? -x : x; }

// Some piece could make a move from `origin` to `destination` that lands in this label class:
// the squares differ and lie on one line or a knight's jump apart.
constexpr bool reachable(int origin, int destination) {
  const int df = label_file(origin) - label_file(destination);
  const int dr = label_rank(destination) - label_rank(origin);
  if (origin == destination) return false;
  const bool line = df == 0 || dr == 0 || absolute(df) == absolute(dr);
  const bool knight_jump = dr == -2 && absolute(df) == 1;
  return line || knight_jump;
}

constexpr bool is_valid_drop(int piece_type, int destination) {
  const int rank = label_rank(destination);
  if (piece_type == 1 || piece_type == 2) return rank != 0;
  if (piece_type == 3) return rank > 1;
  return true;
}

constexpr bool is_valid_board_move(int label_class, int destination) {
  const bool promotion = label_class >= PROMOTION_LABEL_CLASS_OFFSET;
  const int direction = label_class % PROMOTION_LABEL_CLASS_OFFSET;
  // An unpromoted knight cannot land on the two farthest ranks: it could never move again.
  if (!promotion && (direction == 8 || direction == 9) && label_rank(destination) < 2) return false;
  for (int origin = 0; origin < LABEL_SQUARES; ++origin) {
    if (!reachable(origin, destination) || direction_class(origin, destination) != direction) continue;
    if (!promotion || label_rank(origin) <= 2 || label_rank(destination) <= 2) return true;
  }
  return false;
}

constexpr bool is_structurally_valid(int label) {
  const int label_class = label / LABEL_SQUARES;
  const int destination = label % LABEL_SQUARES;
  if (label_class >= FIRST_DROP_LABEL_CLASS) {
    return is_valid_drop(label_class - FIRST_DROP_LABEL_CLASS + 1, destination);
  }
  return is_valid_board_move(label_class, destination);
}

struct LabelTables {
  std::array<CompactLabelEntry, MOVE_LABEL_COUNT> to_compact{};
  std::array<std::uint16_t, COMPACT_MOVE_LABEL_COUNT> to_label{};
  int valid_count = 0;
};

constexpr LabelTables make_label_tables() {
  LabelTables tables;
  for (int label = 0; label < MOVE_LABEL_COUNT; ++label) {
    if (!is_structurally_valid(label)) continue;
    const auto compact = static_cast<std::uint16_t>(tables.valid_count++);
    tables.to_compact[label] = {1, compact};
    if (compact < COMPACT_MOVE_LABEL_COUNT) tables.to_label[compact] = static_cast<std::uint16_t>(label);
  }
  return tables;
}

constexpr LabelTables label_tables = make_label_tables();
static_assert(label_tables.valid_count == COMPACT_MOVE_LABEL_COUNT);

}  // namespace

constinit const std::array<CompactLabelEntry, MOVE_LABEL_COUNT> MOVE_LABEL_TO_COMPACT = label_tables.to_compact;
constinit const std::array<std::uint16_t, COMPACT_MOVE_LABEL_COUNT> COMPACT_TO_MOVE_LABEL = label_tables.to_label;

}  // namespace tavlon
