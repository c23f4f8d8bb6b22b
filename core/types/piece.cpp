/*
 * Converts piece types to and from USI letters through one table indexed by type; piece texts add
 * the colour by letter case.
 */
#include "types/piece.h"

#include <array>

#include "types/text_form.h"

namespace tavlon {

namespace {

constexpr std::array<std::string_view, PIECE_TYPE_NB> PIECE_TYPE_USI{
    "?", "P", "L", "N", "S", "B", "R", "G", "K", "+P", "+L", "+N", "+S", "+B", "+R", "?",
};

}  // namespace

std::expected<PieceType, std::string> piece_type_from_usi(std::string_view text) {
  // Stops at DRAGON and skips type 0, so the "?" placeholders are never accepted as input.
  for (uint8_t pt = PAWN; pt <= DRAGON; ++pt) {
    if (PIECE_TYPE_USI[pt] == text) return PieceType(pt);
  }
  return std::unexpected(format_text("invalid piece type: {}", text));
}

std::string to_string(PieceType pt) {
  return std::string(pt < PIECE_TYPE_NB ? PIECE_TYPE_USI[pt] : "?");
}

std::string to_string(Piece pc) {
  // Tested first, because type 0 would otherwise print as "?".
  if (pc == NO_PIECE) return " ";
  std::string text = to_string(type_of(pc));
  if (color_of(pc) == WHITE) {
    // The '+' is left alone: W_PRO_PAWN is 25, type 9 with colour 1, and becomes "+p".
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return text;
}

std::string debug_string(PieceType pt) { return format_text("PieceType({})", static_cast<unsigned>(pt)); }

std::string debug_string(HandPiece hp) { return format_text("HandPiece({})", static_cast<unsigned>(hp)); }

}  // namespace tavlon
