/*
 * Turns a line of KI2 move tokens into moves. The line is cut at side marks, each token is parsed
 * into a destination, piece, relative words and suffix, and decide then looks for the one move on
 * the current position that fits them. Tokens depend on each other: 同 needs the destination before
 * it, and the attackers change as moves are played, so earlier moves are played on a private copy
 * before the next token is decided.
 */
#include "records/formats/kif/ki2_resolve.h"

#include <array>
#include <utility>

#include "records/formats/kif/kif_text.h"
#include "records/formats/relative_filter.h"
#include "records/formats/relative_words.h"
#include "text/unicode.h"

namespace tavlon {

namespace {

// Piece names in the order they are tried; the two-character names first.
constexpr std::array<std::pair<std::string_view, PieceType>, 19> PIECE_NAMES{{
    {"成銀", PRO_SILVER}, {"成桂", PRO_KNIGHT}, {"成香", PRO_LANCE}, {"王", KING}, {"玉", KING},
    {"飛", ROOK}, {"龍", DRAGON}, {"竜", DRAGON}, {"角", BISHOP}, {"馬", HORSE}, {"金", GOLD},
    {"銀", SILVER}, {"全", PRO_SILVER}, {"桂", KNIGHT}, {"圭", PRO_KNIGHT}, {"香", LANCE},
    {"杏", PRO_LANCE}, {"歩", PAWN}, {"と", PRO_PAWN},
}};

// None is kept apart from NoPromote because only a token without any suffix may be taken as a drop
// that omits 打.
enum class Suffix : uint8_t { None, Promote, NoPromote, Drop };

struct Token {
  Square to = SQ_NONE;
  PieceType pt = NO_PIECE_TYPE;
  RelativeQualifier words;
  Suffix suffix = Suffix::None;
  // The square a token names in parentheses after the move, such as (77); empty when absent or
  // outside 1 to 9.
  std::optional<Square> origin;
};

// Removes the word from the front of the text if it is there; on a mismatch the text is left
// untouched, so alternatives can be tried in turn.
bool consume(std::string_view& text, std::string_view word) {
  if (!text.starts_with(word)) return false;
  text.remove_prefix(word.size());
  return true;
}

std::optional<std::string_view> side_mark_at(std::string_view text) {
  for (const std::string_view mark : SIDE_MARKS) {
    if (text.starts_with(mark)) return mark;
  }
  return std::nullopt;
}

// A token of a move line: its characters without spaces, and the stretch of the line from its
// first character to its last.
struct LineToken {
  std::string compact;
  // A view into the caller's line, so it lives only as long as that line. The reader compares its
  // end with the end of the line to recognise the last token.
  std::string_view text;
};

// The line without spaces, cut before every side mark that is not its first character.
std::vector<LineToken> split_line_tokens(std::string_view line) {
  std::vector<LineToken> tokens;
  LineToken current;
  std::size_t begin = 0;
  std::size_t end = 0;
  const auto close = [&] {
    // The end is the last character that is not a space, so spaces before the next side mark stay
    // out of the token's text.
    current.text = line.substr(begin, end - begin);
    tokens.push_back(std::exchange(current, {}));
  };
  for (std::size_t pos = 0; pos < line.size();) {
    const Utf8Char c = decode_utf8(line, pos);
    const std::string_view character = line.substr(pos, c.length);
    pos += c.length;
    if (c.code_point == ' ' || c.code_point == 0x3000) continue;
    // A mark closes the token before it. For ▲７六歩△３四歩 the △ closes the first token, and the end of
    // the line closes the second.
    if (side_mark_at(character) && !current.compact.empty()) close();
    if (current.compact.empty()) begin = pos - c.length;
    current.compact += character;
    end = pos;
  }
  if (!current.compact.empty()) close();
  return tokens;
}

// Parses from left to right, each part removed before the next is tried. The side mark is dropped
// without being checked, since decide takes the side from the position.
std::optional<Token> parse_token(std::string_view text, std::optional<Square> previous) {
  if (const auto mark = side_mark_at(text)) text.remove_prefix(mark->size());
  const auto square = parse_kif_square(text, previous);
  if (!square) return std::nullopt;
  text.remove_prefix(square->length);
  // The shortest piece name is one kanji of three bytes.
  if (text.size() < 3) return std::nullopt;
  Token token;
  token.to = square->square;
  for (const auto& [name, pt] : PIECE_NAMES) {
    if (name.size() > 3 && text.size() < 6) continue;
    if (consume(text, name)) {
      token.pt = pt;
      break;
    }
  }
  if (token.pt == NO_PIECE_TYPE) return std::nullopt;
  using enum RelativeWord;
  // At most one position word and then one movement word are taken, in that order.
  for (const RelativeWord word : {Straight, Left, Right}) {
    if (consume(text, ki2_relative_word(word))) {
      token.words.position = word;
      break;
    }
  }
  if (consume(text, ki2_relative_word(Up)) || consume(text, "行")) token.words.movement = Up;
  else if (consume(text, ki2_relative_word(Sideways))) token.words.movement = Sideways;
  else if (consume(text, ki2_relative_word(Down))) token.words.movement = Down;
  if (consume(text, "不成")) token.suffix = Suffix::NoPromote;
  else if (consume(text, "成")) token.suffix = Suffix::Promote;
  else if (consume(text, ki2_relative_word(Drop))) token.suffix = Suffix::Drop;
  // The digits are one-based and the board's indices zero-based: (77) gives file 6 and rank 6.
  if (text.size() >= 4 && text[0] == '(' && text[3] == ')') {
    const char file = text[1], rank = text[2];
    if (file >= '1' && file <= '9' && rank >= '1' && rank <= '9') {
      token.origin = make_square(File(file - '1'), Rank(rank - '1'));
    }
  }
  return token;
}

// Tries the most explicit notation first: a written 打, then a written origin, then the pieces that
// can reach the square. Nothing is returned when none or several fit.
std::optional<Move> decide(const Position& position, const Token& token) {
  const Color us = position.side_to_move();
  const bool has_relative_word = token.words.position || token.words.movement;
  const PieceType base = demote(token.pt);
  if (token.suffix == Suffix::Drop) {
    // A drop comes from the hand, so there is no origin for relative words to describe, and a king
    // is never in hand.
    if (has_relative_word || base == KING) return std::nullopt;
    return Move::new_drop(base, token.to);
  }
  // A written origin settles the move without a search for candidates; whether the move is legal
  // is tested after decide returns.
  if (token.origin) {
    return token.suffix == Suffix::Promote ? Move::new_promote(*token.origin, token.to)
                                           : Move::new_normal(*token.origin, token.to);
  }
  const Bitboard candidates =
      named_candidates(position.attackers_to(us, token.to, position.occupied()) & position.pieces(us, token.pt),
                       token.to, us, token.pt, token.words);

  // Relative words have already narrowed the set, so more than one piece left means the token is
  // ambiguous.
  if (candidates.popcount() == 1) {
    const Square from = candidates.lsb();
    return token.suffix == Suffix::Promote ? Move::new_promote(from, token.to) : Move::new_normal(from, token.to);
  }
  // A drop written without 打: no piece can move there and one is in hand.
  if (candidates.empty() && !has_relative_word && token.suffix == Suffix::None && token.pt <= GOLD &&
      token.pt != NO_PIECE_TYPE && token.pt != KING && position.hand(us).has(to_hand_piece(token.pt))) {
    return Move::new_drop(token.pt, token.to);
  }
  return std::nullopt;
}

}  // namespace

std::expected<std::vector<ResolvedKi2Move>, Ki2Error> resolve_ki2_move(const Position& position,
                                                                       std::string_view line,
                                                                       std::optional<Square> previous) {
  std::vector<ResolvedKi2Move> moves;
  const std::vector<LineToken> tokens = split_line_tokens(line);
  // A line of spaces gives no moves and is not an error.
  if (tokens.empty()) return moves;
  // Later tokens need the earlier moves played; resolution needs no history, so a copy of the
  // bare position will do, and a line of one token needs none.
  std::optional<Position> copy;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // Before the copy exists this is the caller's position; afterwards it is the copy with the
    // earlier moves played.
    const Position& current = copy ? *copy : position;
    const auto token = parse_token(tokens[i].compact, previous);
    const auto move = token ? decide(current, *token) : std::nullopt;
    if (!move) return std::unexpected(Ki2Error::invalid_move(line));
    // Stored before the legality test below, so that an illegal move still reaches the caller,
    // which refuses it.
    moves.push_back({*move, token->to, tokens[i].text});
    previous = token->to;
    if (i + 1 == tokens.size()) break;
    const Move32 widened = current.move32_from_move(*move);
    if (!current.is_legal_move32(widened)) break;
    // Made only after the first token, when no move has been played yet, so it starts in the same
    // state the first move was decided on.
    if (!copy) copy = Position::from_position_state(position.to_position_state());
    copy->do_move(widened);
  }
  return moves;
}

}  // namespace tavlon
