#include "records/formats/csa/csa_start_position.h"

#include <algorithm>
#include <limits>
#include <variant>

#include "board/position/position.h"
#include "records/formats/piece_codes.h"
#include "records/formats/start_board.h"
#include "text/unicode.h"

namespace tavlon {

namespace {

// The whole set of pieces, both sides together: "00AL" gives its side every piece of the set
// that is neither on the board nor in a hand.
struct SetCount {
  std::string_view code;
  uint8_t count;
};
constexpr std::array<SetCount, 7> PIECE_SET{{
    {"FU", 18}, {"KY", 4}, {"KE", 4}, {"GI", 4}, {"KI", 4}, {"KA", 2}, {"HI", 2},
}};

// Promoted codes count as the kind they promote from.
std::string_view csa_base_code(std::string_view code) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> BASES{{
      {"TO", "FU"}, {"NY", "KY"}, {"NK", "KE"}, {"NG", "GI"}, {"UM", "KA"}, {"RY", "HI"},
  }};
  for (const auto& [promoted, base] : BASES) {
    if (code == promoted) return base;
  }
  return code;
}

constexpr bool is_square_digit(char c) { return c >= '1' && c <= '9'; }

// The map key of two square digits, file then rank.
CsaBoardMap::key_type square_key(std::string_view digits) {
  return {static_cast<uint8_t>(digits[0] - '0'), static_cast<uint8_t>(digits[1] - '0')};
}

// Two bytes that form whole UTF-8 characters by themselves (a real U+FFFD needs three).
bool is_utf8_pair(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const Utf8Char c = decode_utf8(bytes, pos);
    if (c.code_point == 0xFFFD) return false;
    pos += c.length;
  }
  return true;
}

// The text with its spaces left out, into a buffer the caller reuses.
void copy_without_spaces(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (const char c : text) {
    if (c != ' ') out += c;
  }
}

CsaBoardMap start_board_map() {
  Position position;
  position.set_startpos();
  CsaBoardMap map;
  for (uint8_t sq = 0; sq < SQ_NB; ++sq) {
    const Piece piece = position.piece_on(Square(sq));
    if (piece == NO_PIECE) continue;
    map.insert_or_assign({static_cast<uint8_t>(file_of(Square(sq)) + 1), static_cast<uint8_t>(rank_of(Square(sq)) + 1)},
                         CsaBoardPiece{std::string(CSA_PIECE_CODES[type_of(piece)]), color_of(piece) == BLACK ? '+' : '-'});
  }
  return map;
}

std::expected<void, CsaError> remove_handicap(std::string_view statement, CsaBoardMap& board) {
  const std::string_view rest = trim_unicode_white_space(statement.substr(2));
  if (rest.size() % 4 != 0) return std::unexpected(CsaError::invalid_board_line(std::string(statement)));
  for (std::size_t pos = 0; pos < rest.size(); pos += 4) {
    const std::string_view square = rest.substr(pos, 2);
    if (!is_utf8_pair(square)) return std::unexpected(CsaError::invalid_board_line(std::string(statement)));
    if (is_square_digit(square[0]) && is_square_digit(square[1])) {
      board.erase(square_key(square));
    }
  }
  return {};
}

// One row: "*" for an empty square, a sign and a two-character code for a piece, files 9 to 1.
// Each piece goes to `place(file, code, sign)`; `text` is a buffer the caller reuses.
template <class Place>
std::expected<void, CsaError> read_row(std::string_view row, std::string& text, Place place) {
  copy_without_spaces(row, text);
  std::size_t pos = 0;
  for (uint8_t file = 9; file >= 1 && pos < text.size(); --file) {
    const char c = text[pos];
    if (c == '*') {
      ++pos;
      continue;
    }
    if (c == '+' || c == '-') {
      const std::size_t code_start = pos + 1;
      std::size_t code_end = code_start;
      for (int characters = 0; characters < 2 && code_end < text.size(); ++characters) {
        code_end += decode_utf8(text, code_end).length;
      }
      if (code_end > code_start && decode_utf8(text, code_start).length + code_start < code_end) {
        place(file, std::string_view(text).substr(code_start, code_end - code_start), c);
        pos = code_end;
        continue;
      }
    }
    return std::unexpected(CsaError::invalid_board_line(std::string(row)));
  }
  return {};
}

// Rows and no hand lines, the form of most handicap and problem starts: the pieces go straight
// into the start. Of several codes that name no piece the first in reading order is reported,
// once every row has been read, as the maps report it.
std::expected<PositionState, CsaError> start_from_rows(const CsaPositionStatements& statements, Color side_to_move) {
  PositionState start;
  start.ply = 1;
  start.side_to_move = side_to_move;
  std::optional<std::string> unknown;
  std::string text;
  for (uint8_t rank = 1; rank <= 9; ++rank) {
    if (!statements.rows[rank]) continue;
    const auto place = [&](uint8_t file, std::string_view code, char sign) {
      const std::optional<PieceType> type = piece_type_from_csa(code);
      if (!type) {
        if (!unknown) unknown.emplace(code);
        return;
      }
      start.board[make_square(File(file - 1), Rank(rank - 1))] = make_piece(sign == '-' ? WHITE : BLACK, *type);
    };
    if (auto read = read_row(*statements.rows[rank], text, place); !read) return std::unexpected(read.error());
  }
  if (unknown) return std::unexpected(CsaError::invalid_board_line(unknown_piece_code_message(*unknown)));
  return start;
}

void add_to_hand(CsaHandMap& hands, char side, std::string_view code, uint8_t count) {
  uint8_t& held = hands[side][std::string(code)];
  // Saturates: a count this large is refused as a hand count rather than wrapped.
  held = static_cast<uint8_t>(std::min<unsigned>(held + count, std::numeric_limits<uint8_t>::max()));
}

std::expected<void, CsaError> read_hand_line(std::string_view statement, CsaBoardMap& board, CsaHandMap& hands,
                                             std::array<bool, 2>& all_remaining) {
  const char side = statement[1];
  std::string rest;
  copy_without_spaces(statement.substr(2), rest);
  if (rest.size() % 4 != 0) return std::unexpected(CsaError::invalid_line(std::string(statement)));
  for (std::size_t pos = 0; pos < rest.size(); pos += 4) {
    const std::string_view square = std::string_view(rest).substr(pos, 2);
    const std::string_view code = std::string_view(rest).substr(pos + 2, 2);
    if (!is_utf8_pair(square) || !is_utf8_pair(code)) {
      return std::unexpected(CsaError::invalid_line(std::string(statement)));
    }
    if (square == "00") {
      if (code == "AL") {
        all_remaining[side == '-' ? 1 : 0] = true;
      } else {
        add_to_hand(hands, side, code, 1);
      }
    } else if (is_square_digit(square[0]) && is_square_digit(square[1])) {
      board.insert_or_assign(square_key(square), CsaBoardPiece{std::string(code), side});
    }
  }
  return {};
}

void complete_hand(char side, const CsaBoardMap& board, CsaHandMap& hands) {
  for (const SetCount& set : PIECE_SET) {
    unsigned placed = 0;
    for (const auto& [square, piece] : board) {
      if (csa_base_code(piece.code) == set.code) ++placed;
    }
    for (const auto& [owner, counts] : hands) {
      for (const auto& [code, count] : counts) {
        if (csa_base_code(code) == set.code) placed += count;
      }
    }
    if (placed < set.count) add_to_hand(hands, side, set.code, static_cast<uint8_t>(set.count - placed));
  }
}

// The rows of the standard arrangement, P1 to P9, without their spaces.
constexpr std::array<std::string_view, 9> STANDARD_ROWS{
    "-KY-KE-GI-KI-OU-KI-GI-KE-KY", "*-HI*****-KA*", "-FU-FU-FU-FU-FU-FU-FU-FU-FU", "*********", "*********",
    "*********", "+FU+FU+FU+FU+FU+FU+FU+FU+FU", "*+KA*****+HI*", "+KY+KE+GI+KI+OU+KI+GI+KE+KY",
};

// True when the text, its spaces left out, is the expected text.
bool equal_without_spaces(std::string_view text, std::string_view expected) {
  std::size_t at = 0;
  for (const char c : text) {
    if (c == ' ') continue;
    if (at == expected.size() || c != expected[at]) return false;
    ++at;
  }
  return at == expected.size();
}

// The statements place the standard arrangement and nothing else: no rows and no hand lines
// with a bare PI or no position statement at all, or the standard rows.
bool places_standard_start(const CsaPositionStatements& statements, bool has_rows) {
  if (!statements.hands.empty()) return false;
  if (!has_rows) {
    return !statements.any || (statements.handicap && trim_unicode_white_space(statements.handicap->substr(2)).empty());
  }
  for (std::size_t rank = 1; rank <= 9; ++rank) {
    if (!statements.rows[rank] || !equal_without_spaces(*statements.rows[rank], STANDARD_ROWS[rank - 1])) return false;
  }
  return true;
}

}  // namespace

void CsaPositionStatements::add(std::string_view statement) {
  any = true;
  if (statement.size() >= 2 && statement[1] >= '0' && statement[1] <= '9') {
    rows[static_cast<std::size_t>(statement[1] - '0')] = statement.substr(2);
  } else if (statement.starts_with("PI")) {
    if (!handicap) handicap = statement;
  } else if (statement.starts_with("P+") || statement.starts_with("P-")) {
    hands.push_back(statement);
  }
}

std::expected<PositionState, CsaError> csa_start_position(const CsaPositionStatements& statements,
                                                          std::optional<char> side) {
  CsaBoardMap board;
  const bool has_rows = std::ranges::any_of(statements.rows, [](const auto& row) { return row.has_value(); });
  // The standard arrangement with nothing removed or added, most records' start, is built once.
  if (places_standard_start(statements, has_rows)) {
    static const PositionState black = *start_from_maps(start_board_map(), CsaHandMap{{'+', {}}, {'-', {}}}, BLACK);
    static const PositionState white = *start_from_maps(start_board_map(), CsaHandMap{{'+', {}}, {'-', {}}}, WHITE);
    return side == '-' ? white : black;
  }
  if (has_rows && statements.hands.empty()) return start_from_rows(statements, side == '-' ? WHITE : BLACK);
  if (!statements.any) {
    board = start_board_map();
  } else if (has_rows) {
    std::string text;
    for (uint8_t rank = 1; rank <= 9; ++rank) {
      if (!statements.rows[rank]) continue;
      const auto place = [&](uint8_t file, std::string_view code, char sign) {
        board.insert_or_assign({file, rank}, CsaBoardPiece{std::string(code), sign});
      };
      if (auto read = read_row(*statements.rows[rank], text, place); !read) return std::unexpected(read.error());
    }
  } else if (statements.handicap) {
    board = start_board_map();
    if (auto removed = remove_handicap(*statements.handicap, board); !removed) return std::unexpected(removed.error());
  }

  CsaHandMap hands;
  hands['+'];
  hands['-'];
  std::array<bool, 2> all_remaining{};
  for (const std::string_view line : statements.hands) {
    if (auto read = read_hand_line(line, board, hands, all_remaining); !read) return std::unexpected(read.error());
  }
  if (all_remaining[0]) complete_hand('+', board, hands);
  if (all_remaining[1]) complete_hand('-', board, hands);

  auto start = start_from_maps(board, hands, side == '-' ? WHITE : BLACK);
  if (!start) {
    if (const auto* sfen_error = std::get_if<SfenError>(&start.error())) return std::unexpected(CsaError::sfen(*sfen_error));
    return std::unexpected(CsaError::invalid_board_line(std::get<std::string>(start.error())));
  }
  return *start;
}

}  // namespace tavlon
