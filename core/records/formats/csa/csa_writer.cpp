#include <array>
#include <limits>

#include "board/position/handicap_preset.h"
#include "records/formats/comment_lines.h"
#include "records/formats/csa/board_lines.h"
#include "records/formats/csa/csa_header.h"
#include "records/formats/csa/csa_move.h"
#include "records/formats/csa/csa_record.h"
#include "records/formats/csa/csa_terminal.h"
#include "records/record_walk.h"
#include "records/replay.h"
#include "types/text_form.h"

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

void append_position(const Position& start, std::vector<std::string>& lines) {
  const HandicapPreset preset = handicap_preset_of(start.to_position_state());
  for (const HandicapLine& handicap : HANDICAP_LINES) {
    if (handicap.preset == preset) {
      lines.emplace_back(handicap.line);
      lines.emplace_back(start.side_to_move() == BLACK ? "+" : "-");
      return;
    }
  }
  to_csa(start, lines);
}

void append_comment(const RecordNode& node, std::vector<std::string>& lines) {
  if (!node.comment()) return;
  for_each_comment_line(*node.comment(), [&](std::string_view line) {
    // "'**" opens an engine line or an evaluation, which readers drop; a space keeps a line that
    // begins with "*" a comment, and the reader trims it.
    lines.push_back((line.starts_with('*') ? "'* " : "'*") + std::string(line));
  });
}

// Whole seconds of a node's time that fits in 32-bit milliseconds.
std::optional<uint64_t> whole_seconds(const RecordNode& node) {
  const std::optional<ElapsedTime> time = node.time();
  if (!time) return std::nullopt;
  const std::optional<uint64_t> milliseconds = time->milliseconds();
  if (!milliseconds || *milliseconds > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  return *milliseconds / 1000;
}

// Writes the main line: each move with its time and comment, then the terminal when CSA has a
// code for it.
class CsaLineVisitor {
 public:
  using Error = CsaError;

  explicit CsaLineVisitor(std::vector<std::string>& lines) : lines_(lines) {}

  std::expected<void, CsaError> move(const RecordWalkStep& step, Move32 move) {
    const std::optional<std::string> text = to_csa(move);
    if (!text) return std::unexpected(CsaError::invalid_move_line(format_text("invalid move at index {}", step.ply)));
    lines_.push_back(format_text("{}{}", step.position.side_to_move() == BLACK ? '+' : '-', *text));
    lines_.push_back(format_text("T{}", whole_seconds(step.node).value_or(0)));
    append_comment(step.node, lines_);
    return {};
  }

  // A terminal CSA cannot name is left out with its time and comment.
  std::expected<void, CsaError> terminal(const RecordWalkStep& step, const SpecialMove& special) {
    auto terminal = csa_terminal_line(special, step.position.side_to_move());
    if (!terminal) return std::unexpected(terminal.error());
    if (!*terminal) return {};
    lines_.push_back(std::move(**terminal));
    if (const auto seconds = whole_seconds(step.node)) lines_.push_back(format_text("T{}", *seconds));
    append_comment(step.node, lines_);
    return {};
  }

  void begin_variation(const RecordWalkStep&) {}
  void end_line() {}
  CsaError failed(const RecordWalkStep& step, const RecordWalkError& error) {
    return csa_move_error(refused_move_error(error), step.ply);
  }

 private:
  std::vector<std::string>& lines_;
};

}  // namespace

std::expected<std::string, CsaError> to_csa(const Record& record) {
  Position position = record_start_position(record);

  std::vector<std::string> lines{"V2.2"};
  if (auto header = append_csa_header(record.metadata(), lines); !header) return std::unexpected(header.error());
  append_position(position, lines);
  append_comment(record.node(ROOT_RECORD_NODE), lines);

  CsaLineVisitor visitor(lines);
  if (auto walked = walk_record(record, std::move(position), visitor, {.scope = RecordWalkScope::MainLine}); !walked) {
    return std::unexpected(std::move(walked.error()));
  }

  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace tavlon
