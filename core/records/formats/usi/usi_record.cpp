/*
 * Converts between a Record and the text of a USI position command. Writing walks the record's
 * main line and lets a visitor append tokens to the command string. Reading splits the text,
 * builds the start position and has read_moves play the remaining tokens through a RecordEditor,
 * which then gives up the finished record. Both directions pass the side to move when they
 * translate a terminal, so it has to be taken from the position reached so far. The first failure
 * ends either conversion with a UsiRecordError.
 */
#include "records/formats/usi/usi_record.h"

#include <vector>

#include "board/position/parser.h"
#include "board/position/position.h"
#include "records/formats/usi/usi_special_token.h"
#include "records/record_editor.h"
#include "records/record_walk.h"
#include "records/replay.h"
#include "text/unicode.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

using ErrorKind = UsiRecordError::Kind;

// The tokens are views rather than copies, so the text must outlive the returned vector.
std::vector<std::string_view> split_tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  UnicodeTokenizer tokenizer(text);
  for (std::string_view token = tokenizer.next(); !token.empty(); token = tokenizer.next()) tokens.push_back(token);
  return tokens;
}

std::string join_tokens(std::span<const std::string_view> tokens) {
  std::string joined;
  for (const std::string_view token : tokens) {
    if (!joined.empty()) joined += ' ';
    joined += token;
  }
  return joined;
}

// The moves part of a command, played through the editor. Kept out of line: inlined into its
// caller, its loop's branches were measured to predict worse.
[[gnu::noinline]] std::expected<void, UsiRecordError> read_moves(RecordEditor& editor,
                                                                 std::span<const std::string_view> tokens,
                                                                 bool allow_special_tokens) {
  bool terminated = false;
  // i becomes the error's index and counts from the token after "moves": in "startpos moves 7g7f
  // xx" the token xx is reported at index 1.
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string_view token = tokens[i];
    // Checked before the token is looked at, so whatever follows a terminal is refused this way, a
    // second special token included.
    if (terminated) return std::unexpected(UsiRecordError::at_token(ErrorKind::MoveAfterTerminal, i, token));
    // Has to come before the move parse: from_usi also takes words such as resign and win, as
    // moves that are not normal, and the test below would refuse them.
    if (auto special = parse_usi_special_token(token, editor.position().side_to_move())) {
      if (!allow_special_tokens) {
        return std::unexpected(UsiRecordError::at_token(ErrorKind::SpecialTokenInStrictMode, i, token));
      }
      if (auto id = editor.append_special(std::move(*special)); !id) {
        return std::unexpected(UsiRecordError::record(std::move(id.error())));
      }
      terminated = true;
      continue;
    }
    const std::optional<Move> move = Move::from_usi(token);
    if (!move || !move->is_normal()) return std::unexpected(UsiRecordError::at_token(ErrorKind::InvalidMoveToken, i, token));
    // The editor's refusal becomes a Record error, which carries the editor's reason but neither
    // the index nor the token.
    if (auto id = editor.append_move(*move); !id) return std::unexpected(UsiRecordError::record(std::move(id.error())));
  }
  return {};
}

// Appends to the command each move of the main line, then the terminal's token when asked for.
class UsiMoveVisitor {
 public:
  using Error = UsiRecordError;

  UsiMoveVisitor(std::string& command, bool include_special_tokens)
      : command_(command), include_special_tokens_(include_special_tokens) {}

  std::expected<void, UsiRecordError> move(const RecordWalkStep&, Move32 move) {
    add_token(move.move().to_usi());
    return {};
  }
  std::expected<void, UsiRecordError> terminal(const RecordWalkStep& step, const SpecialMove& special) {
    if (!include_special_tokens_) return {};
    // A terminal without a USI token is left out and the walk still succeeds, so the text alone
    // does not show that the record had one.
    if (const std::optional<std::string> token = usi_terminal_token(special, step.position.side_to_move())) {
      add_token(*token);
    }
    return {};
  }
  // Nothing to write for these two: the walk covers the main line only, and the command is one
  // flat list of moves.
  void begin_variation(const RecordWalkStep&) {}
  void end_line() {}
  UsiRecordError failed(const RecordWalkStep&, const RecordWalkError& error) {
    return UsiRecordError::record(refused_move_error(error));
  }

 private:
  // Each token brings its own leading space, so the command must not end in one.
  void add_token(std::string_view token) {
    command_ += ' ';
    command_ += token;
  }

  // The caller's own string, appended to in place; it must outlive the visitor.
  std::string& command_;
  bool include_special_tokens_;
};

}  // namespace

UsiRecordError UsiRecordError::invalid_token_sequence(std::string_view text) {
  UsiRecordError error(ErrorKind::InvalidTokenSequence);
  error.text_ = text;
  return error;
}

UsiRecordError UsiRecordError::invalid_sfen(SfenError sfen_error) {
  UsiRecordError error(ErrorKind::InvalidSfen);
  error.sfen_error_ = std::move(sfen_error);
  return error;
}

// text_ holds just the one token here, while invalid_token_sequence stores the whole command body
// in it; to_string prints either.
UsiRecordError UsiRecordError::at_token(Kind kind, uint64_t index, std::string_view token) {
  UsiRecordError error(kind);
  error.index_ = index;
  error.text_ = token;
  return error;
}

UsiRecordError UsiRecordError::record(RecordError record_error) {
  UsiRecordError error(ErrorKind::Record);
  error.record_error_ = std::move(record_error);
  return error;
}

std::string to_string(const UsiRecordError& error) {
  switch (error.kind()) {
    case ErrorKind::Empty: return "USI position command must not be empty";
    case ErrorKind::InvalidTokenSequence: return format_text("invalid USI position token sequence: {}", error.text());
    // The dereference needs an error built by invalid_sfen, which fills this field; the Record
    // case likewise needs one built by record.
    case ErrorKind::InvalidSfen: return format_text("invalid USI position SFEN: {}", *error.sfen_error());
    case ErrorKind::InvalidMoveToken: return format_text("invalid move token at index {}: {}", error.index(), error.text());
    case ErrorKind::SpecialTokenInStrictMode:
      return format_text("special token is not allowed in strict USI position mode at index {}: {}", error.index(),
                         error.text());
    case ErrorKind::MoveAfterTerminal:
      return format_text("move appears after terminal special token at index {}: {}", error.index(), error.text());
    case ErrorKind::Record: return format_text("record construction failed: {}", *error.record_error());
  }
  return "";
}

std::expected<std::string, UsiRecordError> record_to_usi_position(const Record& record, bool include_special_tokens) {
  std::string command = "position";
  if (const std::optional<std::string> sfen = record.init_position_sfen()) {
    command += " sfen ";
    command += *sfen;
  } else {
    command += " startpos";
  }
  // The keyword goes before the first token and comes out again when none follows.
  constexpr std::string_view MOVES_KEYWORD = " moves";
  command += MOVES_KEYWORD;
  const std::size_t without_tokens = command.size();
  UsiMoveVisitor visitor(command, include_special_tokens);
  if (auto walked = walk_record(record, record_start_position(record), visitor, {.scope = RecordWalkScope::MainLine});
      !walked) {
    return std::unexpected(std::move(walked.error()));
  }
  // An unchanged length means no token was added. From the standard start that is "position
  // startpos moves", 23 characters, cut by 6 to "position startpos". Comparing lengths instead of
  // counting moves keeps the keyword when a terminal's token is the only one.
  if (command.size() == without_tokens) command.resize(without_tokens - MOVES_KEYWORD.size());
  return command;
}

std::expected<Record, UsiRecordError> record_from_usi_position(std::string_view text, bool allow_special_tokens) {
  static constexpr std::string_view POSITION_KEYWORD = "position ";
  std::string_view body = trim_unicode_white_space(text);
  if (body.empty()) return std::unexpected(UsiRecordError::empty());
  // From here on the sequence errors quote body, trimmed and without the keyword, whereas
  // UsiPositionParts::parse quotes the caller's whole text.
  if (body.starts_with(POSITION_KEYWORD)) body = trim_unicode_white_space(body.substr(POSITION_KEYWORD.size()));
  const std::vector<std::string_view> tokens = split_tokens(body);
  if (tokens.empty()) return std::unexpected(UsiRecordError::empty());

  // Stays empty for startpos, so Record::from_start has to take an empty value as the standard
  // start.
  std::optional<PositionState> start;
  std::size_t next = 1;
  if (tokens[0] != "startpos") {
    const std::size_t first = tokens[0] == "sfen" ? 1 : 0;
    // Must come before subspan, which requires that all the SFEN tokens exist.
    if (tokens.size() < first + SFEN_TOKEN_COUNT) return std::unexpected(UsiRecordError::invalid_token_sequence(body));
    auto parsed = parse_sfen(join_tokens(std::span(tokens).subspan(first, SFEN_TOKEN_COUNT)));
    if (!parsed) return std::unexpected(UsiRecordError::invalid_sfen(std::move(parsed.error())));
    start = *parsed;
    next = first + SFEN_TOKEN_COUNT;
  }

  RecordEditor editor = RecordEditor::from_record(Record::from_start(start), RecordEditor::History::Bounded);
  if (next < tokens.size()) {
    if (tokens[next] != "moves") return std::unexpected(UsiRecordError::invalid_token_sequence(body));
    // The span starts after "moves" and may be empty; read_moves then succeeds without touching
    // the editor.
    auto read = read_moves(editor, std::span(tokens).subspan(next + 1), allow_special_tokens);
    if (!read) return std::unexpected(std::move(read.error()));
  }
  // The record leaves the editor only here; on an earlier error return the partly built record is
  // dropped with it.
  return std::move(editor).into_record();
}

}  // namespace tavlon
