#include <array>
#include <format>
#include <limits>

#include "board/position/handicap_preset.h"
#include "records/formats/comment_lines.h"
#include "records/formats/csa/board_lines.h"
#include "records/formats/csa/csa_header.h"
#include "records/formats/csa/csa_move.h"
#include "records/formats/csa/csa_record.h"
#include "records/formats/csa/csa_terminal.h"
#include "records/replay.h"

namespace tavlon {

namespace {

// The standard arrangements CSA writes as "PI" and the pieces removed from it.
struct HandicapLine {
  HandicapPreset preset;
  std::string_view line;
};
constexpr std::array<HandicapLine, 11> HANDICAP_LINES{{
    {HandicapPreset::Even, "PI"},
    {HandicapPreset::Lance, "PI11KY"},
    {HandicapPreset::RightLance, "PI91KY"},
    {HandicapPreset::Bishop, "PI22KA"},
    {HandicapPreset::Rook, "PI82HI"},
    {HandicapPreset::RookLance, "PI82HI11KY"},
    {HandicapPreset::TwoPieces, "PI82HI22KA"},
    {HandicapPreset::FourPieces, "PI82HI22KA11KY91KY"},
    {HandicapPreset::SixPieces, "PI82HI22KA21KE81KE11KY91KY"},
    {HandicapPreset::EightPieces, "PI82HI22KA31GI71GI21KE81KE11KY91KY"},
    {HandicapPreset::TenPieces, "PI82HI22KA41KI61KI31GI71GI21KE81KE11KY91KY"},
}};

void append_position(const Record& record, const Position& start, std::vector<std::string>& lines) {
  const std::optional<std::string>& sfen = record.init_position_sfen();
  const HandicapPreset preset = handicap_preset_from_sfen(sfen ? std::string_view(*sfen) : START_SFEN);
  for (const HandicapLine& handicap : HANDICAP_LINES) {
    if (handicap.preset == preset) {
      lines.emplace_back(handicap.line);
      lines.emplace_back(start.side_to_move() == BLACK ? "+" : "-");
      return;
    }
  }
  to_csa(start, lines);
}

void append_comment(const NodeAnnotation& annotation, std::vector<std::string>& lines) {
  if (!annotation.comment) return;
  for (const std::string_view line : comment_lines(*annotation.comment)) lines.push_back(std::format("'*{}", line));
}

// Whole seconds of a node's time that fits in 32-bit milliseconds.
std::optional<uint64_t> whole_seconds(const NodeAnnotation& annotation) {
  if (!annotation.time) return std::nullopt;
  const std::optional<uint64_t> milliseconds = annotation.time->milliseconds();
  if (!milliseconds || *milliseconds > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  return *milliseconds / 1000;
}

}  // namespace

std::expected<std::string, CsaError> to_csa(const Record& record) {
  Position position = record_start_position(record);

  std::vector<std::string> lines{"V2.2"};
  if (auto header = append_csa_header(record.metadata(), lines); !header) return std::unexpected(header.error());
  append_position(record, position, lines);
  append_comment(record.node(ROOT_RECORD_NODE).annotation, lines);

  uint64_t replay_counter = 0;
  const std::vector<RecordNodeId> main_line = record.main_line_ids();
  for (std::size_t index = 0; index < main_line.size(); ++index) {
    const RecordNode& node = record.node(main_line[index]);
    const auto move = check_record_move(position, *node.move());
    if (!move) return std::unexpected(csa_move_error(move.error(), index));
    const std::optional<std::string> text = to_csa(*move);
    if (!text) return std::unexpected(CsaError::invalid_move_line(std::format("invalid move at index {}", index)));
    lines.push_back(std::format("{}{}", position.side_to_move() == BLACK ? '+' : '-', *text));
    lines.push_back(std::format("T{}", whole_seconds(node.annotation).value_or(0)));
    append_comment(node.annotation, lines);
    position.do_move(*move);
    if (auto compacted = compact_replay_state(position, replay_counter); !compacted) {
      return std::unexpected(CsaError::sfen(std::move(compacted.error())));
    }
  }

  const RecordNode& last = record.node(record.main_line_last());
  if (const SpecialMove* special = last.special()) {
    // A terminal CSA cannot name is left out with its time and comment.
    auto terminal = csa_terminal_line(*special, position.side_to_move());
    if (!terminal) return std::unexpected(terminal.error());
    if (*terminal) {
      lines.push_back(std::move(**terminal));
      if (const auto seconds = whole_seconds(last.annotation)) lines.push_back(std::format("T{}", *seconds));
      append_comment(last.annotation, lines);
    }
  }

  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace tavlon
