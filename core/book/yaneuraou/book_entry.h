#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "types/moves.h"

namespace tavlon {

// One move line of a book entry.
struct YaneuraOuBookMove {
  Move move;
  Move ponder;
  std::optional<std::int32_t> score;
  std::optional<std::uint32_t> depth;
  std::optional<std::uint64_t> count;
  // The line's own comment and the comment lines after it, joined by LF.
  std::string comment;

  friend bool operator==(const YaneuraOuBookMove&, const YaneuraOuBookMove&) = default;
};

// One "sfen " row with the lines that follow it up to the next row.
struct YaneuraOuBookEntry {
  std::string sfen;
  std::uint32_t min_ply = 0;
  std::string comment;
  std::vector<YaneuraOuBookMove> moves;

  // A comment line goes to the last move, or to the entry while it has none; empty ones are
  // dropped.
  void append_comment(std::string_view text);

  friend bool operator==(const YaneuraOuBookEntry&, const YaneuraOuBookEntry&) = default;
};

}  // namespace tavlon
