
/*
 * Checks each bit field of an SBK move word, spells the move as USI text and lets Move::from_usi
 * build the result. The destination is tested first; the low byte then decides between a board
 * move and a drop.
 */
#include "book/sbk/sbk_file.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

// Files and ranks run from 1 to 9, so nibbles 0 and 10-15 are refused.
constexpr bool on_board(std::uint32_t nibble) { return nibble >= 1 && nibble <= 9; }

void append_square(std::string& usi, std::uint32_t file, std::uint32_t rank) {
  usi += static_cast<char>('0' + file);
  usi += static_cast<char>('a' + rank - 1);
}

std::unexpected<BookError> word_failure(std::string_view what, std::uint32_t word) {
  return book_failure(BookError::invalid_data(format_text("invalid SBK {}: 0x{:08x}", what, word)));
}

}  // namespace

BookResult<Move> decode_sbk_move(std::int32_t signed_word) {
  const auto word = static_cast<std::uint32_t>(signed_word);
  const std::uint32_t to_file = word >> 12 & 0xF;
  const std::uint32_t to_rank = word >> 8 & 0xF;
  if (!on_board(to_file) || !on_board(to_rank)) return word_failure("move destination", word);
  std::string usi;
  // A nonzero origin byte means a board move: 0x7677 has destination 7,6 and origin 7,7 and
  // becomes "7g7f". A zero byte means a drop: 0x01005500 becomes "P*5e".
  if ((word & 0xFF) != 0) {
    const std::uint32_t from_file = word >> 4 & 0xF;
    const std::uint32_t from_rank = word & 0xF;
    if (!on_board(from_file) || !on_board(from_rank)) return word_failure("move source", word);
    append_square(usi, from_file, from_rank);
    append_square(usi, to_file, to_rank);
    if ((word >> 19 & 1) != 0) usi += '+';
  } else {
    // The drop codes 1-7 name pawn, lance, knight, silver, gold, bishop, rook.
    const std::uint32_t piece = word >> 24 & 0xF;
    // This range check also keeps the index into the seven letters below in bounds.
    if (piece < 1 || piece > 7) return word_failure("drop piece", word);
    usi += "PLNSGBR"[piece - 1];
    usi += '*';
    append_square(usi, to_file, to_rank);
  }
  const std::optional<Move> move = Move::from_usi(usi);
  if (!move) return book_failure(BookError::invalid_data(format_text("invalid SBK move USI: {}", usi)));
  return *move;
}

}  // namespace tavlon
