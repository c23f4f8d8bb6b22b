#include "records/board_maps.h"

#include <array>
#include <format>

#include "records/formats/piece_codes.h"
#include "types/piece.h"

namespace tavlon {

namespace {

// The order in which the hands field lists each side's pieces.
constexpr std::array<PieceType, 7> HAND_FIELD_ORDER{PAWN, LANCE, KNIGHT, SILVER, GOLD, BISHOP, ROOK};

}  // namespace

std::optional<std::string> csa_code_to_sfen(std::string_view code, char sign) {
  for (uint8_t pt = PAWN; pt <= DRAGON; ++pt) {
    if (CSA_PIECE_CODES[pt] == code) return to_string(make_piece(sign == '-' ? WHITE : BLACK, PieceType(pt)));
  }
  return std::nullopt;
}

std::expected<std::string, std::string> sfen_board_from_map(const CsaBoardMap& board) {
  std::string field;
  for (uint8_t rank = 1; rank <= 9; ++rank) {
    if (rank > 1) field += '/';
    int empty = 0;
    for (uint8_t file = 9; file >= 1; --file) {
      const auto it = board.find({file, rank});
      if (it == board.end()) {
        ++empty;
        continue;
      }
      if (empty > 0) field += std::to_string(empty);
      empty = 0;
      const auto piece = csa_code_to_sfen(it->second.code, it->second.sign);
      if (!piece) return std::unexpected(std::format("unknown piece code: {}", it->second.code));
      field += *piece;
    }
    if (empty > 0) field += std::to_string(empty);
  }
  return field;
}

std::expected<std::string, std::string> sfen_hands_from_map(const CsaHandMap& hands) {
  const auto black = hands.find('+');
  const auto white = hands.find('-');
  if (black == hands.end() || white == hands.end()) return std::unexpected(std::string("hand counts missing side"));
  std::string field;
  for (const auto& [color, counts] : {std::pair{BLACK, &black->second}, std::pair{WHITE, &white->second}}) {
    for (const PieceType pt : HAND_FIELD_ORDER) {
      const auto it = counts->find(CSA_PIECE_CODES[pt]);
      if (it == counts->end() || it->second == 0) continue;
      if (it->second > 1) field += std::to_string(it->second);
      field += to_string(make_piece(color, pt));
    }
  }
  return field.empty() ? std::string("-") : field;
}

}  // namespace tavlon
