/*
 * Draws a square set as a text board for messages, with int counters that run rank and file
 * downwards.
 */
#include "types/bitboard.h"

namespace tavlon {

std::string debug_string(const Bitboard& bb) {
  std::string text = "Bitboard(\n";
  for (int rank = RANK_I; rank >= RANK_A; --rank) {
    text += "  ";
    for (int file = FILE_9; file >= FILE_1; --file) {
      text += bb.test(make_square(File(file), Rank(rank))) ? '1' : '0';
    }
    text += '\n';
  }
  text += ')';
  return text;
}

}  // namespace tavlon
