#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/position/position.h"
#include "book/book_error.h"
#include "book/sbk/sbk_file.h"
#include "book/sbk/sbk_records.h"

namespace tavlon {

struct SbkDiagnostics {
  std::uint64_t duplicate_positions = 0;
  std::uint64_t unresolved_next_states = 0;
};

struct SbkOpenProgress {
  std::uint64_t indexed_states = 0;
  std::uint64_t total_states = 0;
};

// Called once per visited state while a book opens; false stops opening with Cancelled.
using SbkProgressCallback = std::function<bool(const SbkOpenProgress&)>;

// An SBK book after opening: where each state lies, the position the opening walk gave every
// state it reached, and those positions sorted for lookup. No decoded state is kept: every
// lookup opens the file again and decodes the one state it needs, whatever now lies at the
// recorded offsets.
class SbkBook {
 public:
  // Scans the file, then walks breadth-first from the first state (the start position when it
  // has no SFEN) and from every state with an SFEN, along legal, decodable moves.
  static BookResult<SbkBook> open(std::string path, const SbkProgressCallback* progress = nullptr);

  using Lookup = BookResult<std::optional<SbkEntry>>;
  // The state whose position equals the position's board, hands and side to move.
  Lookup lookup_position(const Position& position) const;
  Lookup lookup_sfen(std::string_view sfen) const;
  Lookup lookup_state_index(std::uint64_t state_index) const;
  Lookup lookup_state_id(std::int32_t state_id) const;
  // The state that the parent's move leads to, by the move's next_state_id.
  Lookup child_entry(const SbkEntry& parent, std::uint64_t move_index) const;

  // Distinct positions in the index.
  std::size_t size() const { return sorted_rows_.size(); }
  const std::optional<std::string>& author() const { return author_; }
  const std::optional<std::string>& description() const { return description_; }
  SbkDiagnostics diagnostics() const { return diagnostics_; }

 private:
  class Opening;

  SbkBook() = default;
  BookResult<SbkEntry> load_entry(const SbkPositionRow& row) const;
  Lookup load_state_row(std::uint64_t state_index) const;

  std::string path_;
  std::vector<SbkStateRef> states_;
  std::optional<std::string> author_;
  std::optional<std::string> description_;
  // One row per visited state, in walk order.
  std::vector<SbkPositionRow> rows_;
  // Per state index: its row's index + 1, or 0 when the walk did not reach it.
  std::vector<std::uint64_t> state_rows_;
  // Row indices by packed position (eight little-endian 32-bit words compared in order), one
  // per position: the state visited first.
  std::vector<std::uint64_t> sorted_rows_;
  SbkStateIdMap state_ids_;
  SbkDiagnostics diagnostics_;
};

}  // namespace tavlon
