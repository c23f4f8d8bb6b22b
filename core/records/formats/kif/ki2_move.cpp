#include "records/formats/kif/ki2_move.h"

#include "board/position/position.h"
#include "text/kanji.h"
#include "types/promotion.h"

namespace tavlon {

namespace {

constexpr std::string_view SAME_SQUARE = "同";
constexpr std::string_view IDEOGRAPHIC_SPACE = "\u3000";

// Where a candidate stands relative to the destination, seen from the mover.
enum Horizontal : uint8_t { LEFT, SAME_FILE, RIGHT };
enum Vertical : uint8_t { UP, SIDEWAYS, DOWN };

constexpr std::array<std::string_view, 3> MOVEMENT_WORDS{"上", "寄", "引"};
constexpr std::array<std::string_view, 3> POSITION_WORDS{"左", "直", "右"};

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
std::string disambiguation(const CandidateCounts& counts, Relation mover, PieceType pt) {
  const std::string_view movement = MOVEMENT_WORDS[mover.vertical];
  if (!counts.other_shares_vertical) return std::string(movement);

  Horizontal word = mover.horizontal;
  if (mover.horizontal == SAME_FILE && (pt == HORSE || pt == DRAGON)) {
    // A horse or dragon on the destination's file is named by the side the others are not on;
    // with others on both sides or on neither, the movement word alone tells it apart.
    if (counts.other_left == counts.other_right) return std::string(movement);
    word = counts.other_right ? LEFT : RIGHT;
  }
  std::string text(POSITION_WORDS[word]);

  const int n = counts.horizontal[word];
  const int m = counts.both[word][mover.vertical];
  if (n == 0) return text;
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
  if (add_movement) text += movement;
  return text;
}

}  // namespace

std::string ki2_square(Square sq) {
  std::string text(FULLWIDTH_DIGITS[file_of(sq)]);
  text += KANJI_NUMERALS[rank_of(sq)];
  return text;
}

std::optional<std::string> move_to_ki2(const Position& position, Move32 move) {
  if (!move.move().is_normal()) return std::nullopt;
  const Color us = position.side_to_move();
  const Square to = move.to();
  const bool same_square = position.last_move().move().is_normal() && position.last_move().to() == to;
  const Bitboard occupied = position.occupied();

  std::string text(us == BLACK ? "▲" : "△");
  text += same_square ? std::string(SAME_SQUARE) : ki2_square(to);

  if (move.is_drop()) {
    const PieceType pt = move.dropped_piece();
    text += KI2_PIECE_NAMES[pt];
    if ((position.attackers_to(us, to, occupied) & position.pieces(us, pt)).any()) text += "打";
  } else {
    const int after = type_of(move.piece_after_move());
    const int moving = move.is_promotion() ? after - PROMOTED : after;
    if (moving < PAWN || moving > DRAGON) return std::nullopt;
    const PieceType pt = PieceType(moving);
    const Square from = move.from();
    text += KI2_PIECE_NAMES[pt];

    const Bitboard candidates = position.attackers_to(us, to, occupied) & position.pieces(us, pt);
    if (candidates.popcount() >= 2) {
      text += disambiguation(CandidateCounts(candidates, from, to, us), relation(from, to, us), pt);
    }
    const bool promotion_optional = is_promotable(pt) && candidates.test(from) &&
                                    (in_promotion_zone(us, from) || in_promotion_zone(us, to)) &&
                                    !is_dead_square(us, pt, to);
    if (move.is_promotion()) {
      text += "成";
    } else if (promotion_optional) {
      text += "不成";
    }
  }

  // "同" and a one-character name are padded to the width of a square: ▲同　歩. Every
  // character of a KI2 text is three bytes in UTF-8.
  constexpr std::size_t CHARACTER_BYTES = 3;
  if (same_square && text.size() == 3 * CHARACTER_BYTES) text.insert(2 * CHARACTER_BYTES, IDEOGRAPHIC_SPACE);
  return text;
}

}  // namespace tavlon
