/*
 * Turns a USI position command into a played-out Position and the parts it was made of. The parse
 * trims and tokenizes the text, sets up the start from startpos or from SFEN tokens, then hands
 * the move tokens one by one to play_token. That advances the same Position the next token is
 * tested against, so the order of the tokens matters. The first failure ends the parse, and no
 * partial result comes out.
 */
#include "records/formats/usi/usi_position.h"

#include <array>

#include "board/position/handicap_preset.h"
#include "board/position/parser.h"
#include "text/unicode.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

using PositionErrorKind = UsiPositionError::Kind;

// The trailing space is part of the match: a lone "position " is trimmed to "position" first,
// stays a token and ends as TooFewTokens.
constexpr std::string_view POSITION_KEYWORD = "position ";

// The four SFEN tokens starting at `first`, joined with single spaces; the tokens must exist.
std::string join_sfen_tokens(const std::vector<std::string_view>& tokens, std::size_t first) {
  std::string sfen(tokens[first]);
  for (std::size_t i = first + 1; i < first + SFEN_TOKEN_COUNT; ++i) {
    sfen += ' ';
    sfen += tokens[i];
  }
  return sfen;
}

// Plays one move token on the position: read, widen, test, make.
std::expected<Move, PositionErrorKind> play_token(Position& position, std::string_view token) {
  const std::optional<Move> move = Move::from_usi(token);
  if (!move) return std::unexpected(PositionErrorKind::InvalidMove);
  // Widening reads the position the move is made from, so it has to come before do_move.
  const Move32 widened = position.move32_from_move(*move);
  // The words none, null, 0000, resign and win, and every move that cannot be widened here.
  if (!widened.move().is_normal()) return std::unexpected(PositionErrorKind::InvalidMoveValue);
  if (!position.is_legal_move32(widened)) return std::unexpected(PositionErrorKind::IllegalMove);
  position.do_move(widened);
  // Hands back the move as read, not the widened one; parts.moves stores this form.
  return *move;
}

}  // namespace

std::string to_string(const UsiPositionError& error) {
  const std::string& text = error.text();
  switch (error.kind()) {
    case PositionErrorKind::Empty: return "USI position string must not be empty";
    case PositionErrorKind::SfenFieldsMissing:
      return format_text("invalid USI position (expected 'sfen <board> <turn> <hand> <ply>'): {}", text);
    // The dereference relies on the parser attaching an SfenError to this kind and to
    // BareSfenInvalid.
    case PositionErrorKind::SfenInvalid: return format_text("invalid USI position SFEN: {} ({})", text, *error.sfen_error());
    case PositionErrorKind::TooFewTokens: return format_text("invalid USI position token sequence: {}", text);
    case PositionErrorKind::BareSfenInvalid: return format_text("invalid SFEN token: {} ({})", text, *error.sfen_error());
    case PositionErrorKind::UnexpectedToken: return format_text("unexpected token sequence in USI position: {}", text);
    case PositionErrorKind::InvalidMove: return format_text("invalid move '{}' in USI position: {}", error.move_token(), text);
    case PositionErrorKind::InvalidMoveValue:
      return format_text("invalid move value '{}' in USI position: {}", error.move_token(), text);
    case PositionErrorKind::IllegalMove: return format_text("illegal move '{}' in USI position: {}", error.move_token(), text);
  }
  return "";
}

std::expected<UsiPositionResult, UsiPositionError> UsiPositionParts::parse(std::string_view text) {
  std::string_view command = trim_unicode_white_space(text);
  if (command.empty()) return std::unexpected(UsiPositionError(PositionErrorKind::Empty, text));
  // Only the exact keyword followed by one ASCII space is removed; "position\t" stays a token.
  if (command.starts_with(POSITION_KEYWORD)) {
    command = trim_unicode_white_space(command.substr(POSITION_KEYWORD.size()));
  }
  std::vector<std::string_view> tokens;
  UnicodeTokenizer tokenizer(command);
  // An empty token ends the loop, so the vector never holds one.
  for (std::string_view token = tokenizer.next(); !token.empty(); token = tokenizer.next()) tokens.push_back(token);

  // The startpos branch keeps this default-constructed Position, so it has to be the standard
  // start.
  UsiPositionResult result{Position(), {}};
  std::size_t next = 0;
  if (!tokens.empty() && tokens[0] == "startpos") {
    result.parts.initial_sfen = START_SFEN;
    next = 1;
  } else {
    // With the keyword the SFEN follows it; without, the command is a bare SFEN.
    const bool keyword = !tokens.empty() && tokens[0] == "sfen";
    // Index of the board token. After sfen it is 1, so five tokens are needed and next becomes 5;
    // a bare SFEN needs four and gives 4.
    const std::size_t first = keyword ? 1 : 0;
    if (tokens.size() < first + SFEN_TOKEN_COUNT) {
      return std::unexpected(UsiPositionError(keyword ? PositionErrorKind::SfenFieldsMissing : PositionErrorKind::TooFewTokens, text));
    }
    result.parts.initial_sfen = join_sfen_tokens(tokens, first);
    auto state = parse_sfen(result.parts.initial_sfen);
    if (!state) {
      return std::unexpected(
          UsiPositionError(keyword ? PositionErrorKind::SfenInvalid : PositionErrorKind::BareSfenInvalid, text, std::move(state.error())));
    }
    result.position = Position::from_position_state(*state);
    next = first + SFEN_TOKEN_COUNT;
  }

  if (next < tokens.size()) {
    if (tokens[next] != "moves") return std::unexpected(UsiPositionError(PositionErrorKind::UnexpectedToken, text));
    // The first increment steps over "moves"; with nothing after it the command is still accepted
    // and the move list stays empty.
    for (++next; next < tokens.size(); ++next) {
      const auto move = play_token(result.position, tokens[next]);
      if (!move) return std::unexpected(UsiPositionError(move.error(), text, tokens[next]));
      result.parts.moves.push_back(*move);
    }
  }
  // Must follow the last move. Unlike initial_sfen, this text is written by the position itself,
  // even when no move was played.
  result.parts.final_sfen = result.position.to_sfen();
  return result;
}

}  // namespace tavlon
