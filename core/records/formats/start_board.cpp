#include "records/formats/start_board.h"

#include <algorithm>
#include <array>
#include <limits>

#include "records/formats/piece_codes.h"
#include "types/square.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

// The order in which each side's held pieces are added, so that the first count refused is
// the one an SFEN hands field in this order would show.
constexpr std::array<PieceType, 7> HAND_ORDER{PAWN, LANCE, KNIGHT, SILVER, GOLD, BISHOP, ROOK};

}  // namespace

std::string unknown_piece_code_message(std::string_view code) { return format_text("unknown piece code: {}", code); }

std::expected<void, SfenError> add_start_hand(PositionState& start, Color color, PieceType type, uint64_t count) {
  const HandPiece kind = to_hand_piece(type);
  const uint64_t total = start.hands[color].count(kind) + count;
  if (total > HAND_MAX_COUNT[kind]) {
    return std::unexpected(SfenError::invalid_hand_count(
        type, static_cast<uint32_t>(std::min<uint64_t>(total, std::numeric_limits<uint32_t>::max()))));
  }
  start.hands[color].add(kind, static_cast<uint32_t>(count));
  return {};
}

std::expected<PositionState, StartMapError> start_from_maps(const CsaBoardMap& board, const CsaHandMap& hands,
                                                            Color side_to_move) {
  PositionState start;
  start.ply = 1;
  start.side_to_move = side_to_move;
  // One pass over the pieces; of several unknown codes the one reported is the first in reading
  // order, top rank first and file 9 first.
  const CsaBoardPiece* unknown = nullptr;
  std::pair<uint8_t, uint8_t> unknown_at{};
  const auto reads_before = [](std::pair<uint8_t, uint8_t> a, std::pair<uint8_t, uint8_t> b) {
    return a.second != b.second ? a.second < b.second : a.first > b.first;
  };
  for (const auto& [square, piece] : board) {
    const auto [file, rank] = square;
    if (file < 1 || file > 9 || rank < 1 || rank > 9) continue;
    const std::optional<PieceType> type = piece_type_from_csa(piece.code);
    if (!type) {
      if (unknown == nullptr || reads_before(square, unknown_at)) {
        unknown = &piece;
        unknown_at = square;
      }
      continue;
    }
    const Color color = piece.sign == '-' ? WHITE : BLACK;
    start.board[make_square(File(file - 1), Rank(rank - 1))] = make_piece(color, *type);
  }
  if (unknown != nullptr) return std::unexpected(unknown_piece_code_message(unknown->code));
  const auto black = hands.find('+');
  const auto white = hands.find('-');
  if (black == hands.end() || white == hands.end()) return std::unexpected(std::string("hand counts missing side"));
  for (const auto& [color, counts] : {std::pair{BLACK, &black->second}, std::pair{WHITE, &white->second}}) {
    for (const PieceType type : HAND_ORDER) {
      const auto it = counts->find(CSA_PIECE_CODES[type]);
      if (it == counts->end()) continue;
      if (auto added = add_start_hand(start, color, type, it->second); !added) return std::unexpected(added.error());
    }
  }
  return start;
}

}  // namespace tavlon
