#include <algorithm>
#include <charconv>
#include <span>

#include "records/formats/csa/csa_header.h"
#include "records/formats/csa/csa_move.h"
#include "records/formats/csa/csa_record.h"
#include "records/formats/csa/csa_start_position.h"
#include "records/formats/csa/csa_statements.h"
#include "records/formats/csa/csa_terminal.h"
#include "records/record_editor.h"
#include "text/unicode.h"

namespace tavlon {

namespace {

using Statements = std::span<const std::string_view>;

struct CsaHeader {
  RecordMetadata metadata;
  std::optional<std::string> initial_comment;
  // The sign of the last side line.
  std::optional<char> side;
  CsaPositionStatements position;
};

void add_comment(std::string_view statement, std::optional<std::string>& comment) {
  if (const auto text = csa_comment_text(statement); text && !text->empty()) append_comment_line(comment, *text);
}

// As add_comment, a first line written into the buffer's storage, which the caller takes back
// once the comment is handed over: one allocation serves the comments of every move.
void add_comment(std::string_view statement, std::optional<std::string>& comment, std::string& buffer) {
  const auto text = csa_comment_text(statement);
  if (!text || text->empty()) return;
  if (comment) {
    append_comment_line(comment, *text);
    return;
  }
  buffer.assign(*text);
  comment.emplace(std::move(buffer));
}

// Reads statements up to the end of the header part and gives the index where the moves begin.
std::size_t read_header(Statements statements, CsaHeader& header) {
  for (std::size_t i = 0; i < statements.size(); ++i) {
    const std::string_view statement = trim_unicode_white_space(statements[i]);
    if (statement.empty()) return i + 1;
    switch (statement[0]) {
      case '$': read_csa_header_line(statement.substr(1), header.metadata); break;
      case '\'': add_comment(statement, header.initial_comment); break;
      case 'N':
        if (statement.starts_with("N+") || statement.starts_with("N-")) {
          header.metadata.set(statement[1] == '+' ? RecordMetadataKey::BlackPlayer : RecordMetadataKey::WhitePlayer,
                              std::string(trim_unicode_white_space(statement.substr(2))));
        }
        break;
      case '%': return i;
      case '+':
      case '-':
        // Longer statements are moves.
        if (statement.size() > 6) return i;
        header.side = statement[0];
        break;
      case 'P': header.position.add(statement); break;
      default: break;
    }
  }
  return statements.size();
}

// The evaluation of an evaluation statement: "'**評価値=" (repeated or not) before a signed 32-bit
// number, or "'** " before one followed by a space or nothing (the form game servers write for
// engine games: score, then the expected line, which is not kept). Nothing for anything else.
std::optional<int32_t> csa_eval(std::string_view statement) {
  // Both forms begin with "'**", which a move, a time or most comments rule out at once.
  if (statement.size() < 3 || statement[0] != '\'' || statement[1] != '*' || statement[2] != '*') return std::nullopt;
  if (statement.starts_with(CSA_EVAL_PREFIX)) {
    while (statement.starts_with(CSA_EVAL_PREFIX)) statement.remove_prefix(CSA_EVAL_PREFIX.size());
  } else if (statement.starts_with(CSA_ENGINE_LINE_PREFIX)) {
    statement.remove_prefix(CSA_ENGINE_LINE_PREFIX.size());
    statement = statement.substr(0, statement.find(' '));
  } else {
    return std::nullopt;
  }
  if (statement.starts_with('+')) {
    statement.remove_prefix(1);
    if (statement.starts_with('-')) return std::nullopt;
  }
  int32_t score = 0;
  const auto [end, error] = std::from_chars(statement.data(), statement.data() + statement.size(), score);
  if (error != std::errc() || end != statement.data() + statement.size()) return std::nullopt;
  return score;
}

// The score, clamped into the eval range, becomes the eval of the move's engine information,
// which is then never empty; the information is changed in place, not copied.
void set_eval(int32_t score, NodeAnnotation& annotation) {
  if (!annotation.engine_info) annotation.engine_info.emplace();
  annotation.engine_info->eval = EngineEval::from_score(score);
}

// The time, comment and evaluation statements after a move, into its annotation; gives the
// index of the first statement of another kind. A comment starts in the buffer's storage. A
// null annotation passes over them unread, for a line that keeps none.
std::size_t read_move_annotation(Statements statements, std::size_t i, NodeAnnotation* annotation,
                                 std::string& comment_buffer) {
  for (; i < statements.size(); ++i) {
    const std::string_view statement = trim_unicode_white_space(statements[i]);
    if (statement.empty()) continue;
    if (statement[0] != '\'' && statement[0] != 'T') return i;
    if (annotation == nullptr) continue;
    if (statement[0] == '\'') {
      if (const auto score = csa_eval(statement)) {
        set_eval(*score, *annotation);
      } else {
        add_comment(statement, annotation->comment, comment_buffer);
      }
    } else if (const auto time = parse_csa_time_token(statement)) {
      annotation->time = ElapsedTime::from_milliseconds(*time);
    }
  }
  return i;
}

// The terminal statement, then the comment and time statements after it; whatever follows
// them, a further game included, is not read.
AnnotatedSpecial read_terminal(Statements statements, Color side_to_move) {
  const std::string_view name = trim_unicode_white_space(statements[0]);
  AnnotatedSpecial terminal{parse_csa_special(name, side_to_move), {}};
  terminal.special.raw = std::string(name);
  for (const std::string_view raw : statements.subspan(1)) {
    const std::string_view statement = trim_unicode_white_space(raw);
    if (statement.empty()) continue;
    if (statement[0] == '\'') {
      add_comment(statement, terminal.annotation.comment);
    } else if (statement[0] == 'T') {
      if (const auto time = parse_csa_time_token(statement)) {
        terminal.annotation.time = ElapsedTime::from_milliseconds(*time);
      }
    } else {
      break;
    }
  }
  return terminal;
}

// A game ended by an illegal move: a refused move of the side to move, then a terminal that
// says that side lost by it. The terminal is read without the move, whose text opens its comment
// before the move's own comment lines.
std::optional<AnnotatedSpecial> illegal_move_terminal(Statements rest, Color mover, std::string_view move_text,
                                                      const NodeAnnotation& move_annotation) {
  if (rest.empty() || move_text[0] != (mover == BLACK ? '+' : '-')) return std::nullopt;
  const std::string_view name = trim_unicode_white_space(rest[0]);
  if (!name.starts_with('%')) return std::nullopt;
  if (parse_csa_special(name, mover).result != (mover == BLACK ? GameResult::WhiteWinByIllegalMove : GameResult::BlackWinByIllegalMove)) {
    return std::nullopt;
  }
  AnnotatedSpecial terminal = read_terminal(rest, mover);
  std::optional<std::string> comment(move_text);
  if (move_annotation.comment) append_comment_line(comment, *move_annotation.comment);
  if (terminal.annotation.comment) append_comment_line(comment, *terminal.annotation.comment);
  terminal.annotation.comment = std::move(comment);
  return terminal;
}

std::expected<void, CsaError> append_terminal(CsaLine& line, AnnotatedSpecial terminal) {
  if (auto added = line.append_terminal(std::move(terminal)); !added) {
    return std::unexpected(CsaError::invalid_line(to_string(added.error())));
  }
  return {};
}

// floodgate ends a game stopped at its move limit with no terminal line, only its summary comment
// "'summary:max_moves:BLACK draw:WHITE draw" after the last move; other summaries follow a terminal.
bool ended_by_move_limit(Statements statements) {
  return std::ranges::any_of(statements, [](std::string_view statement) {
    return trim_unicode_white_space(statement).starts_with("'summary:max_moves:");
  });
}

std::expected<void, CsaError> read_moves(Statements statements, CsaLine& line,
                                         std::optional<std::string>& initial_comment) {
  std::optional<uint32_t> pending_time;
  uint64_t index = 0;
  // Every move's annotation is read into this one; a node keeps a copy of a comment alone, so
  // the comment's storage is taken back after each append for the next move's comment.
  NodeAnnotation annotation;
  std::string comment_buffer;
  for (std::size_t i = 0; i < statements.size();) {
    const std::string_view statement = trim_unicode_white_space(statements[i]);
    if (statement.empty() || csa_eval(statement)) {
      // An evaluation before the first move has no move to go to.
      ++i;
      continue;
    }
    switch (statement[0]) {
      case '%': return append_terminal(line, read_terminal(statements.subspan(i), line.position().side_to_move()));
      case '\'': add_comment(statement, initial_comment); break;
      case 'T':
        if (const auto time = parse_csa_time_token(statement)) pending_time = time;
        break;
      case '+':
      case '-': {
        // Six bytes after the sign, not cutting a character in two; the rest is ignored.
        const auto is_continuation = [&](std::size_t pos) { return (static_cast<unsigned char>(statement[pos]) & 0xC0) == 0x80; };
        if (statement.size() < 7 || is_continuation(1) || (statement.size() > 7 && is_continuation(7))) {
          return std::unexpected(CsaError::invalid_move_line(std::string(statement)));
        }
        annotation.engine_info.reset();
        annotation.comment.reset();
        annotation.time.reset();
        if (pending_time) annotation.time = ElapsedTime::from_milliseconds(*pending_time);
        pending_time.reset();
        const std::size_t next =
            read_move_annotation(statements, i + 1, line.keeps_annotations() ? &annotation : nullptr, comment_buffer);
        // The sign must be the side to move's: a move of the wrong side means a corrupted text.
        const std::optional<Move32> parsed = move_from_csa(line.position(), statement.substr(0, 7));
        RecordError refusal = RecordError::illegal_move();
        if (parsed) {
          auto added = line.append_move(*parsed, std::move(annotation));
          if (annotation.comment) comment_buffer = std::move(*annotation.comment);
          if (added) {
            ++index;
            i = next;
            continue;
          }
          refusal = std::move(added.error());
        }
        if (refusal.kind() == RecordError::Kind::IllegalMove) {
          // The annotation went to the refused append; the comment is read again for the terminal.
          NodeAnnotation refused;
          read_move_annotation(statements, i + 1, &refused, comment_buffer);
          auto terminal = illegal_move_terminal(statements.subspan(next), line.position().side_to_move(), statement, refused);
          if (terminal) return append_terminal(line, std::move(*terminal));
        }
        return std::unexpected(csa_move_error(refusal, index));
      }
      default: return std::unexpected(CsaError::invalid_line(std::string(statement)));
    }
    ++i;
  }
  if (!ended_by_move_limit(statements)) return {};
  return append_terminal(line, {parse_csa_special("%MAX_MOVES", line.position().side_to_move()), {}});
}

// The header, the start position and the main line, into `line`.
std::expected<void, CsaError> read_csa(std::string_view text, CsaHeader& header, CsaLine& line) {
  const std::vector<std::string_view> statements = split_csa_statements(text);
  const std::size_t moves_start = read_header(statements, header);
  auto start = csa_start_position(header.position, header.side);
  if (!start) return std::unexpected(std::move(start.error()));
  line.start(std::move(*start));
  return read_moves(Statements(statements).subspan(moves_start), line, header.initial_comment);
}

// A record's main line, told to the hook (when not null) move by move.
class RecordLine final : public CsaLine {
 public:
  explicit RecordLine(CsaMoveHook* hook) : hook_(hook) {}

  void start(PositionState start) override {
    editor_.emplace(RecordEditor::from_record(Record::from_start(std::move(start)), RecordEditor::History::Bounded));
  }
  const Position& position() const override { return editor_->position(); }
  bool keeps_annotations() const override { return true; }
  std::expected<void, RecordError> append_move(Move32 move, NodeAnnotation&& annotation) override {
    if (hook_ != nullptr) hook_->trying(editor_->position());
    auto added = editor_->append_move32(move, std::move(annotation));
    if (!added) return std::unexpected(std::move(added.error()));
    if (hook_ != nullptr) hook_->appended(editor_->record().node(*added));
    return {};
  }
  std::expected<void, RecordError> append_terminal(AnnotatedSpecial terminal) override {
    auto added = editor_->append_special(std::move(terminal.special), std::move(terminal.annotation));
    if (!added) return std::unexpected(std::move(added.error()));
    return {};
  }

  Record into_record() && { return std::move(*editor_).into_record(); }

 private:
  CsaMoveHook* hook_;
  std::optional<RecordEditor> editor_;
};

}  // namespace

std::expected<Record, CsaError> from_csa_str(std::string_view text) { return from_csa_str_hooked(text, nullptr); }

std::expected<Record, CsaError> from_csa_str_hooked(std::string_view text, CsaMoveHook* hook) {
  CsaHeader header;
  RecordLine line(hook);
  if (auto read = read_csa(text, header, line); !read) return std::unexpected(std::move(read.error()));
  Record record = std::move(line).into_record();
  record.set_initial_comment(std::move(header.initial_comment));
  record.metadata() = std::move(header.metadata);
  return record;
}

std::expected<void, CsaError> read_csa_main_line(std::string_view text, CsaLine& line) {
  CsaHeader header;
  return read_csa(text, header, line);
}

}  // namespace tavlon
