#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/position/position.h"
#include "records/formats/kif/handicap_names.h"
#include "records/formats/kif/kif_board.h"
#include "records/formats/kif/kif_header.h"
#include "records/formats/kif/kif_text.h"
#include "records/record.h"
#include "records/record_walk.h"
#include "records/replay.h"
#include "types/text_form.h"

namespace tavlon {

// A custom header key whose "key：value" line the KIF or KI2 reader would take for a move, a
// comment, a diagram or a section line rather than a header line; the message when it is one.
std::optional<std::string> misread_header_key_problem(const RecordMetadata& metadata);

// The failure of a text writer's walk: an illegal move on the main line by its index, one in a
// variation by its ply.
template <class Error>
Error text_record_walk_error(const RecordWalkStep& step, const RecordWalkError&) {
  if (step.main_line) return Error::illegal_move(step.ply);
  return Error::invalid_move(format_text("illegal variation move at ply {}", step.ply + 1));
}

// The two lines that open a variation block: an empty line and "変化：{}手" with its first ply.
void begin_variation_block(std::vector<std::string>& lines, const RecordWalkStep& step);

// Writes a record the way both formats do: the header, a 手合割 line or a diagram, the lines
// `before_moves` (the KIF move-table header), the root comment, then the walk of every line
// through `LineVisitor(record, lines)`, a visitor of walk_record that writes its moves, its
// terminals and the block of each variation.
template <class Error, class LineVisitor>
std::expected<std::string, Error> write_text_record(const Record& record, std::vector<std::string> before_moves) {
  Position start = record_start_position(record);
  std::vector<std::string> lines;
  if (auto header = write_kif_header(lines, record.metadata()); !header) {
    return std::unexpected(Error::invalid_line(header.error()));
  }
  if (const auto problem = misread_header_key_problem(record.metadata())) {
    return std::unexpected(Error::invalid_line(*problem));
  }
  if (const auto name = handicap_name(handicap_preset_of(start.to_position_state()))) {
    lines.push_back(format_text("手合割：{}", *name));
  } else {
    for (std::string& line : write_kif_board(start)) lines.push_back(std::move(line));
  }
  for (std::string& line : before_moves) lines.push_back(std::move(line));
  const RecordNode& root = record.node(ROOT_RECORD_NODE);
  if (const auto& comment = root.comment()) write_kif_comment(lines, *comment);

  LineVisitor visitor(record, lines);
  if (auto walked = walk_record(record, std::move(start), visitor); !walked) return std::unexpected(walked.error());

  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace tavlon
