#include <charconv>
#include <span>

#include "records/formats/csa/csa_header.h"
#include "records/formats/csa/csa_move.h"
#include "records/formats/csa/csa_record.h"
#include "records/formats/csa/csa_start_position.h"
#include "records/formats/csa/csa_statements.h"
#include "records/formats/csa/csa_terminal.h"
#include "records/replay.h"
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

// A signed 32-bit number after the prefix, clamped into the eval range; anything else is no eval.
void read_eval(std::string_view statement, NodeAnnotation& annotation) {
  while (statement.starts_with(CSA_EVAL_PREFIX)) statement.remove_prefix(CSA_EVAL_PREFIX.size());
  if (statement.starts_with('+')) {
    statement.remove_prefix(1);
    if (statement.starts_with('-')) return;
  }
  int32_t score = 0;
  const auto [end, error] = std::from_chars(statement.data(), statement.data() + statement.size(), score);
  if (error != std::errc() || end != statement.data() + statement.size()) return;
  EngineInfo info = annotation.engine_info.value_or(EngineInfo{});
  info.eval = EngineEval::from_score(score);
  annotation.set_engine_info(std::move(info));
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

struct MainLine {
  std::vector<AnnotatedMove> moves;
  std::optional<AnnotatedSpecial> terminal;
};

std::expected<MainLine, CsaError> read_moves(Statements statements, Position position,
                                             std::optional<std::string>& initial_comment) {
  MainLine line;
  std::optional<uint32_t> pending_time;
  uint64_t replay_counter = 0;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    const std::string_view statement = trim_unicode_white_space(statements[i]);
    if (statement.empty()) continue;
    if (statement.starts_with(CSA_EVAL_PREFIX)) {
      if (!line.moves.empty()) read_eval(statement, line.moves.back().annotation);
      continue;
    }
    switch (statement[0]) {
      case '%':
        line.terminal = read_terminal(statements.subspan(i), position.side_to_move());
        return line;
      case '\'': add_comment(statement, line.moves.empty() ? initial_comment : line.moves.back().annotation.comment); break;
      case 'T':
        if (const auto time = parse_csa_time_token(statement)) {
          if (line.moves.empty()) {
            pending_time = time;
          } else {
            line.moves.back().annotation.time = ElapsedTime::from_milliseconds(*time);
          }
        }
        break;
      case '+':
      case '-': {
        // Six bytes after the sign, not cutting a character in two; the rest is ignored.
        const auto is_continuation = [&](std::size_t pos) { return (static_cast<unsigned char>(statement[pos]) & 0xC0) == 0x80; };
        if (statement.size() < 7 || is_continuation(1) || (statement.size() > 7 && is_continuation(7))) {
          return std::unexpected(CsaError::invalid_move_line(std::string(statement)));
        }
        // The sign must be the side to move's: a move of the wrong side means a corrupted text.
        const std::optional<Move32> parsed = move_from_csa(position, statement.substr(0, 7));
        const uint64_t index = line.moves.size();
        if (!parsed) return std::unexpected(CsaError::illegal_move(index));
        const auto move = check_record_move(position, parsed->move());
        if (!move) return std::unexpected(csa_move_error(move.error(), index));
        position.do_move(*move);
        NodeAnnotation annotation;
        if (pending_time) annotation.time = ElapsedTime::from_milliseconds(*pending_time);
        pending_time.reset();
        line.moves.push_back({move->move(), std::move(annotation)});
        if (auto compacted = compact_replay_state(position, replay_counter); !compacted) {
          return std::unexpected(CsaError::sfen(std::move(compacted.error())));
        }
        break;
      }
      default: return std::unexpected(CsaError::invalid_line(std::string(statement)));
    }
  }
  return line;
}

}  // namespace

std::expected<Record, CsaError> from_csa_str(std::string_view text) {
  const std::vector<std::string_view> statements = split_csa_statements(text);
  CsaHeader header;
  const std::size_t moves_start = read_header(statements, header);
  auto sfen = csa_start_sfen(header.position, header.side);
  if (!sfen) return std::unexpected(std::move(sfen.error()));
  auto position = Position::from_sfen(*sfen);
  if (!position) return std::unexpected(CsaError::sfen(std::move(position.error())));
  auto line = read_moves(Statements(statements).subspan(moves_start), std::move(*position), header.initial_comment);
  if (!line) return std::unexpected(std::move(line.error()));
  auto record = Record::from_main_line(std::move(*sfen), std::move(line->moves), std::move(line->terminal));
  if (!record) return std::unexpected(CsaError::invalid_line(to_string(record.error())));
  record->set_initial_comment(std::move(header.initial_comment));
  record->metadata() = std::move(header.metadata);
  return std::move(*record);
}

}  // namespace tavlon
