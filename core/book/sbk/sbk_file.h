#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "book/book_error.h"
#include "book/book_file.h"
#include "book/sbk/sbk_records.h"
#include "book/seeded_hash.h"

namespace tavlon {

// What one scan of an SBK file finds: where each state lies, the author and the description.
struct SbkScan {
  std::vector<SbkStateRef> states;
  std::optional<std::string> author;
  std::optional<std::string> description;
};

// Scans the open file once from its start. Lengths are checked against the file size before
// anything is read or kept, so nothing larger than the file is ever allocated.
BookResult<SbkScan> index_states(BookFile& file);

// State id to state index: rows without an id or with a negative id are left out, and the
// first state of an id wins.
using SbkStateIdMap = std::unordered_map<std::int32_t, std::uint64_t, SeededHash<std::int32_t>>;
SbkStateIdMap build_state_id_index(const std::vector<SbkStateRef>& states);

// Decodes the state with that index; "missing sbk state {}" when there is none.
BookResult<SbkState> read_state(BookFile& file, const std::vector<SbkStateRef>& states, std::uint64_t index);

// The 16-bit move of an SBK move word (destination nibbles at bits 12-15 and 8-11, origin
// nibbles at 4-7 and 0-3 or a drop piece code at 24-27, promotion at bit 19).
BookResult<Move> decode_sbk_move(std::int32_t word);

}  // namespace tavlon
