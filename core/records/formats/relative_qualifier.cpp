#include "records/formats/relative_qualifier.h"

#include <array>

#include "board/position/position.h"

namespace tavlon {

namespace {

// Where a candidate stands relative to the destination, seen from the mover.
enum Horizontal : uint8_t { LEFT, SAME_FILE, RIGHT };
enum Vertical : uint8_t { UP, SIDEWAYS, DOWN };

constexpr std::array<RelativeWord, 3> MOVEMENT_WORDS{RelativeWord::Up, RelativeWord::Sideways, RelativeWord::Down};
constexpr std::array<RelativeWord, 3> POSITION_WORDS{RelativeWord::Left, RelativeWord::Straight, RelativeWord::Right};

struct Relation {
  Horizontal horizontal;
  Vertical vertical;
};

// White's squares are turned with the board (80 - s), so "left" and "up" mean the same for both.
Relation relation(Square from, Square to, Color us) {
  const int f = us == BLACK ? from : SQ_9I - from;
  const int t = us == BLACK ? to : SQ_9I - to;
  const int from_file = f / 9, to_file = t / 9, from_rank = f % 9, to_rank = t % 9;
  return {from_file > to_file ? LEFT : from_file == to_file ? SAME_FILE : RIGHT,
          from_rank > to_rank ? UP : from_rank == to_rank ? SIDEWAYS : DOWN};
}

// The relations of all candidates that reach the destination, counted every way the choice of
// words needs.
struct CandidateCounts {
  std::array<int, 3> horizontal{};
  std::array<int, 3> vertical{};
  std::array<std::array<int, 3>, 3> both{};
  bool other_left = false;
  bool other_right = false;
  bool other_shares_vertical = false;

  CandidateCounts(Bitboard candidates, Square mover, Square to, Color us) {
    const Vertical mover_vertical = relation(mover, to, us).vertical;
    for (const Square sq : candidates) {
      const Relation r = relation(sq, to, us);
      ++horizontal[r.horizontal];
      ++vertical[r.vertical];
      ++both[r.horizontal][r.vertical];
      if (sq == mover) continue;
      other_left |= r.horizontal == LEFT;
      other_right |= r.horizontal == RIGHT;
      other_shares_vertical |= r.vertical == mover_vertical;
    }
  }
};

// The position and movement words that tell the mover apart from the other candidates.
RelativeQualifier disambiguation(const CandidateCounts& counts, Relation mover, PieceType pt) {
  const RelativeWord movement = MOVEMENT_WORDS[mover.vertical];
  if (!counts.other_shares_vertical) return {.position = std::nullopt, .movement = movement};

  Horizontal word = mover.horizontal;
  if (mover.horizontal == SAME_FILE && (pt == HORSE || pt == DRAGON)) {
    // A horse or dragon on the destination's file is named by the side the others are not on;
    // with others on both sides or on neither, the movement word alone tells it apart.
    if (counts.other_left == counts.other_right) return {.position = std::nullopt, .movement = movement};
    word = counts.other_right ? LEFT : RIGHT;
  }
  RelativeQualifier qualifier{.position = POSITION_WORDS[word], .movement = std::nullopt};

  const int n = counts.horizontal[word];
  const int m = counts.both[word][mover.vertical];
  if (n == 0) return qualifier;
  bool add_movement = m >= 2;
  if (!add_movement && n > m) {
    const auto crowded = [&](Horizontal h, Vertical v) { return counts.both[h][v] >= 1 && counts.vertical[v] >= 2; };
    switch (mover.vertical) {
      case UP:
        add_movement = word != SAME_FILE || crowded(SAME_FILE, DOWN) || crowded(SAME_FILE, SIDEWAYS);
        break;
      case SIDEWAYS:
        add_movement = crowded(mover.horizontal, UP) || crowded(mover.horizontal, DOWN);
        break;
      case DOWN:
        add_movement = crowded(mover.horizontal, UP) || crowded(mover.horizontal, SIDEWAYS);
        break;
    }
  }
  if (add_movement) qualifier.movement = movement;
  return qualifier;
}

}  // namespace

RelativeQualifier relative_qualifier(Bitboard candidates, Square from, Square to, Color us, PieceType pt) {
  if (!candidates.more_than_one()) return {};
  return disambiguation(CandidateCounts(candidates, from, to, us), relation(from, to, us), pt);
}

RelativeQualifier relative_qualifier(const Position& position, Square from, Square to) {
  const Color us = position.side_to_move();
  const PieceType pt = type_of(position.piece_on(from));
  const Bitboard candidates = position.attackers_to(us, to, position.occupied()) & position.pieces(us, pt);
  return relative_qualifier(candidates, from, to, us, pt);
}

}  // namespace tavlon
