#include "mate/table.h"

#include <bit>

#include "mate/neighbors.h"
#include "types/piece.h"

namespace tavlon {

namespace {

inline constexpr std::array<HandPiece, 5> TABLE_KINDS{HAND_LANCE, HAND_SILVER, HAND_BISHOP, HAND_ROOK,
                                                      HAND_GOLD};

// Whether a piece of this kind and side on neighbour c covers neighbour j. Pure geometry: the
// only square that could lie between two neighbours is the king's, and the king has moved.
constexpr bool covers(HandPiece kind, Color side, int c, int j) {
  const int dx = NEIGHBOR_FILE_DELTA[j] - NEIGHBOR_FILE_DELTA[c];
  const int dy = NEIGHBOR_RANK_DELTA[j] - NEIGHBOR_RANK_DELTA[c];
  const int forward = side == BLACK ? -1 : 1;
  const int adx = dx < 0 ? -dx : dx;
  const int ady = dy < 0 ? -dy : dy;
  const bool step = adx <= 1 && ady <= 1;
  switch (kind) {
    case HAND_LANCE: return dx == 0 && dy * forward > 0;
    case HAND_SILVER: return step && !(dx == 0 && dy == -forward) && !(dy == 0 && adx == 1);
    case HAND_GOLD: return step && !(adx == 1 && dy == -forward);
    case HAND_BISHOP: return adx == ady;
    case HAND_ROOK: return dx == 0 || dy == 0;
    default: return false;
  }
}

// The neighbours a piece of this kind and side on neighbour c covers, as a pattern.
constexpr uint8_t coverage(HandPiece kind, Color side, int c) {
  uint8_t pattern = 0;
  for (int j = 0; j < NEIGHBOR_NB; ++j) {
    if (covers(kind, side, c, j)) pattern |= static_cast<uint8_t>(1u << j);
  }
  return pattern;
}

}  // namespace

static_assert(sizeof(MateTable) == 128 * 1024);

const MateTable& MateTable::get() {
  // The initialisation guard makes concurrent first callers wait for the one build.
  static const MateTable table;
  return table;
}

void MateTable::build() {
  for (int side = 0; side < COLOR_NB; ++side) {
    // What a kind dropped on neighbour c can cover never depends on the patterns.
    std::array<std::array<uint8_t, TABLE_KINDS.size()>, NEIGHBOR_NB> cover{};
    for (int c = 0; c < NEIGHBOR_NB; ++c) {
      for (std::size_t i = 0; i < TABLE_KINDS.size(); ++i) cover[c][i] = coverage(TABLE_KINDS[i], Color(side), c);
    }
    for (int escape = 0; escape < 256; ++escape) {
      // The kinds that cover every escape from each neighbour; a drop pattern's byte is then its
      // lowest neighbour's kinds joined to the byte of the pattern without it.
      std::array<uint8_t, NEIGHBOR_NB> from_neighbor{};
      for (int c = 0; c < NEIGHBOR_NB; ++c) {
        for (std::size_t i = 0; i < TABLE_KINDS.size(); ++i) {
          if ((escape & ~cover[c][i]) == 0) from_neighbor[c] |= static_cast<uint8_t>(1u << TABLE_KINDS[i]);
        }
      }
      uint8_t* row = &bytes_[static_cast<std::size_t>(escape) * 512 + static_cast<std::size_t>(side)];
      row[0] = 0;
      for (int drop = 1; drop < 256; ++drop) {
        row[drop * 2] = static_cast<uint8_t>(row[(drop & (drop - 1)) * 2] | from_neighbor[std::countr_zero(static_cast<unsigned>(drop))]);
      }
    }
  }
}

}  // namespace tavlon
