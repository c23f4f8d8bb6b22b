/*
 * Turns SFEN text into a PositionState, or into the first error found. parse_sfen splits the text
 * into tokens and hands each to the parser of its field, copying a result into the state only once
 * that field has parsed whole. The field parsers share no state and check form only, so a position
 * that breaks the rules of the game can still come out.
 */
#include "board/position/parser.h"

#include <limits>

#include "text/unicode.h"
#include "types/saturating.h"

namespace tavlon {

namespace {

// Folds ASCII letters only; other code points pass unchanged and match no case in the letter
// switches.
constexpr char32_t fold_ascii_lower(char32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }
// Whatever is not an ASCII capital counts as White, so callers first make sure the character is a
// piece letter.
constexpr Color case_color(char32_t c) { return c >= 'A' && c <= 'Z' ? BLACK : WHITE; }

constexpr PieceType board_piece_type(char32_t lower) {
  switch (lower) {
    case 'p': return PAWN;
    case 'l': return LANCE;
    case 'n': return KNIGHT;
    case 's': return SILVER;
    case 'b': return BISHOP;
    case 'r': return ROOK;
    case 'g': return GOLD;
    case 'k': return KING;
    default: return NO_PIECE_TYPE;
  }
}

// Walks the rows from rank 0 and, within a row, from file 8 down to 0; file is -1 once a row is
// full. In the row 1r5b1 at rank 1, the 1 moves to file 7, r lands on index 7 * 9 + 1 = 64, the 5
// moves from file 6 to 1, and b lands on index 10.
std::expected<std::array<Piece, SQ_NB>, SfenError> parse_board(std::string_view token) {
  std::array<Piece, SQ_NB> board{};
  int file = 8;
  int rank = 0;
  auto place = [&](Piece piece) {
    board[static_cast<std::size_t>(file * 9 + rank)] = piece;
    --file;
  };
  for (std::size_t pos = 0; pos < token.size();) {
    const Utf8Char c = decode_utf8(token, pos);
    pos += c.length;
    if (c.code_point == '/') {
      // A row must be exactly full before the next begins, which also refuses an empty row.
      if (file != -1) return std::unexpected(SfenError::invalid_square());
      ++rank;
      file = 8;
    } else if (c.code_point >= '1' && c.code_point <= '9') {
      // Empty squares need no write, since the board starts zeroed. A 9 on a fresh row gives 8 - 9
      // = -1, a full row; anything lower has run off the edge.
      file -= static_cast<int>(c.code_point - '0');
      if (file < -1) return std::unexpected(SfenError::invalid_square());
    } else if (c.code_point == '+') {
      // Keeps place inside the array: file is negative after a full row, and rank reaches 9 after
      // a ninth slash.
      if (file < 0 || rank > 8) return std::unexpected(SfenError::invalid_square());
      if (pos >= token.size()) return std::unexpected(SfenError::invalid_piece('+'));
      const Utf8Char next = decode_utf8(token, pos);
      pos += next.length;
      const PieceType base = board_piece_type(fold_ascii_lower(next.code_point));
      // An unknown letter arrives here as NO_PIECE_TYPE, and the error names the character after
      // the plus sign.
      if (!is_promotable(base)) return std::unexpected(SfenError::invalid_piece(next.code_point));
      place(make_piece(case_color(next.code_point), promote(base)));
    } else {
      if (file < 0 || rank > 8) return std::unexpected(SfenError::invalid_square());
      const PieceType type = board_piece_type(fold_ascii_lower(c.code_point));
      if (type == NO_PIECE_TYPE) return std::unexpected(SfenError::invalid_piece(c.code_point));
      place(make_piece(case_color(c.code_point), type));
    }
  }
  // Catches too few rows, a short last row and a trailing slash, none of which the loop refuses.
  if (rank != 8 || file != -1) return std::unexpected(SfenError::invalid_square());
  return board;
}

std::expected<Color, SfenError> parse_turn(std::string_view token) {
  if (token == "b") return BLACK;
  if (token == "w") return WHITE;
  // The token is not empty here, as parse_sfen has checked, so there is a first character to
  // report.
  return std::unexpected(SfenError::invalid_turn(decode_utf8(token, 0).code_point));
}

constexpr int hand_piece_index(char32_t lower) {
  switch (lower) {
    case 'p': return HAND_PAWN;
    case 'l': return HAND_LANCE;
    case 'n': return HAND_KNIGHT;
    case 's': return HAND_SILVER;
    case 'b': return HAND_BISHOP;
    case 'r': return HAND_ROOK;
    case 'g': return HAND_GOLD;
    default: return -1;
  }
}

// Counts are summed per kind and checked against the width of the packed field, so a large
// count is refused instead of spilling into the neighbouring field. Digit runs saturate rather
// than wrap, so no oversized number can come back as a small one.
std::expected<std::array<Hand, COLOR_NB>, SfenError> parse_hands(std::string_view token) {
  std::array<Hand, COLOR_NB> hands{};
  if (token == "-") return hands;
  std::array<std::array<uint32_t, HAND_PIECE_NB>, COLOR_NB> counts{};
  // A letter with no number before it counts as one piece.
  uint32_t pending = 1;
  bool in_number = false;
  for (std::size_t pos = 0; pos < token.size();) {
    const Utf8Char c = decode_utf8(token, pos);
    pos += c.length;
    if (c.code_point >= '0' && c.code_point <= '9') {
      const uint32_t digit = c.code_point - '0';
      // The first digit must not build on the default of 1, or 2P would read as 12 pawns.
      const uint32_t base = in_number ? pending : 0;
      constexpr uint32_t limit = std::numeric_limits<uint32_t>::max();
      // The test runs before the multiplication, which could wrap. Once at the limit, further
      // digits leave it there.
      pending = base > (limit - digit) / 10 ? limit : base * 10 + digit;
      in_number = true;
      continue;
    }
    in_number = false;
    const int kind = hand_piece_index(fold_ascii_lower(c.code_point));
    if (kind < 0) return std::unexpected(SfenError::invalid_piece(c.code_point));
    const auto hand_piece = static_cast<HandPiece>(kind);
    const Color color = case_color(c.code_point);
    uint32_t& total = counts[color][hand_piece];
    total = saturating_add(total, pending);
    if (total > HAND_MAX_COUNT[hand_piece]) {
      return std::unexpected(SfenError::invalid_hand_count(to_piece_type(hand_piece), total));
    }
    // Added only after the check: pending is at most total, so the packed field cannot overflow.
    hands[color].add(hand_piece, pending);
    pending = 1;
  }
  return hands;
}

std::expected<uint16_t, SfenError> parse_ply(std::string_view token) {
  if (token.empty()) return std::unexpected(SfenError::invalid_ply(IntErrorKind::Empty));
  std::string_view digits = token;
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::unexpected(SfenError::invalid_ply(IntErrorKind::InvalidDigit));
  uint32_t value = 0;
  // Errors are reported in reading order: a non-digit after an overflowing prefix is an overflow.
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::unexpected(SfenError::invalid_ply(IntErrorKind::InvalidDigit));
    value = value * 10 + static_cast<uint32_t>(c - '0');
    // Testing after each digit keeps value at 65535 or less before the next step, so value * 10 +
    // 9 fits in 32 bits.
    if (value > std::numeric_limits<uint16_t>::max()) {
      return std::unexpected(SfenError::invalid_ply(IntErrorKind::PosOverflow));
    }
  }
  return static_cast<uint16_t>(value);
}

}  // namespace

std::expected<PositionState, SfenError> parse_sfen(std::string_view text) {
  // All four tokens are taken before any is parsed, so a missing field is reported ahead of a
  // malformed earlier one.
  UnicodeTokenizer tokens(text);
  const std::string_view board_token = tokens.next();
  const std::string_view turn_token = tokens.next();
  const std::string_view hand_token = tokens.next();
  const std::string_view ply_token = tokens.next();
  if (board_token.empty()) return std::unexpected(SfenError::missing_field(SfenField::Placement));
  if (turn_token.empty()) return std::unexpected(SfenError::missing_field(SfenField::Turn));
  if (hand_token.empty()) return std::unexpected(SfenError::missing_field(SfenField::Hand));

  PositionState state;
  auto board = parse_board(board_token);
  if (!board) return std::unexpected(std::move(board.error()));
  state.board = *board;
  auto turn = parse_turn(turn_token);
  if (!turn) return std::unexpected(std::move(turn.error()));
  state.side_to_move = *turn;
  auto hands = parse_hands(hand_token);
  if (!hands) return std::unexpected(std::move(hands.error()));
  state.hands = *hands;
  // Without a fourth token the state keeps its default ply.
  if (!ply_token.empty()) {
    auto ply = parse_ply(ply_token);
    if (!ply) return std::unexpected(std::move(ply.error()));
    state.ply = *ply;
  }
  return state;
}

}  // namespace tavlon
