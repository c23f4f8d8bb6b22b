#include "records/formats/csa/board_lines.h"

#include <array>
#include <utility>

#include "records/formats/piece_codes.h"

namespace tavlon {
namespace {

// Hand lines list the kinds from pawn up to rook, gold before bishop.
constexpr std::array<HandPiece, HAND_PIECE_NB> CSA_HAND_ORDER{
    HAND_PAWN, HAND_LANCE, HAND_KNIGHT, HAND_SILVER, HAND_GOLD, HAND_BISHOP, HAND_ROOK};

// A byte whose type has no code (0 with a colour bit, 15) is written as a king.
std::string_view code_of(PieceType pt) {
  return CSA_PIECE_CODES[pt].empty() ? CSA_PIECE_CODES[KING] : CSA_PIECE_CODES[pt];
}

}  // namespace

void to_csa(const Position& position, std::vector<std::string>& lines) {
  for (uint8_t r = RANK_A; r < RANK_NB; ++r) {
    std::string line = "P";
    line += static_cast<char>('1' + r);
    for (int f = FILE_9; f >= FILE_1; --f) {
      const Piece piece = position.piece_on(make_square(File(f), Rank(r)));
      if (piece == NO_PIECE) {
        line += " * ";
        continue;
      }
      line += color_of(piece) == BLACK ? '+' : '-';
      line += code_of(type_of(piece));
    }
    lines.push_back(std::move(line));
  }
  for (const Color c : {BLACK, WHITE}) {
    std::string line = c == BLACK ? "P+" : "P-";
    for (const HandPiece kind : CSA_HAND_ORDER) {
      for (uint32_t n = position.hand(c).count(kind); n > 0; --n) {
        line += "00";
        line += CSA_PIECE_CODES[to_piece_type(kind)];
      }
    }
    lines.push_back(std::move(line));
  }
  lines.emplace_back(position.side_to_move() == BLACK ? "+" : "-");
}

}  // namespace tavlon
