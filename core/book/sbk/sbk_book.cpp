/*
 * Opens an SBK book by indexing its states and walking them from their root positions along legal
 * moves, which gives each visited state a row with its packed position. The rows are then sorted
 * by position for binary search, while state_rows_ leads from a state index to its row. Lookups by
 * position, state index or state id all end in load_entry, which reads the state's record from the
 * file again. A missing entry is an empty optional; a failed read or decode is an error.
 */
#include "book/sbk/sbk_book.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "board/codecs/packed_sfen.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

// The index order: eight little-endian unsigned 32-bit words, the first deciding.
bool packed_less(const PositionBytes& a, const PositionBytes& b) {
  // Comparing words differs from comparing bytes: on a little-endian machine 00 01 00 00 is 256
  // and sorts after 02 00 00 00, which is 2. Sorting and searching must share this order.
  for (std::size_t offset = 0; offset < a.size(); offset += 4) {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::memcpy(&x, a.data() + offset, 4);
    std::memcpy(&y, b.data() + offset, 4);
    if (x != y) return x < y;
  }
  return false;
}

BookResult<Position> state_position(const std::string& sfen) {
  auto position = Position::from_sfen(sfen);
  if (!position) return book_failure(BookError::invalid_data(format_text("invalid sbk state SFEN: {}", position.error())));
  return std::move(*position);
}

// A position read from the file may not fit 32 bytes (no king, too many pieces).
BookResult<PositionBytes> pack(const Position& position, std::string_view prefix) {
  // The prefix names the state during the opening walk and is empty for a caller's position.
  auto packed = to_packed_sfen(position);
  if (!packed) return book_failure(BookError::invalid_data(format_text("{}{}", prefix, packed.error())));
  return *packed;
}

}  // namespace

// The opening walk over one open file.
class SbkBook::Opening {
 public:
  // reached_ takes its size here, so the book's states must be in place before an Opening is made.
  Opening(SbkBook& book, BookFile& file, const SbkProgressCallback* progress)
      : book_(book), file_(file), progress_(progress), reached_(book.states_.size(), false) {}

  BookResult<void> run() {
    const std::uint64_t total = book_.states_.size();
    for (std::uint64_t root = 0; root < total; ++root) {
      // The queue is empty between roots, so every state reached so far has been visited.
      if (reached_[root]) continue;
      BookResult<SbkState> state = read_state(file_, book_.states_, root);
      if (!state) return book_failure(std::move(state.error()));
      // Without an SFEN a state's position is known only through a move leading to it; state 0
      // alone falls back to a default Position. The skipped state stays unmarked, so a later root
      // can still reach it.
      if (!state->sfen && root != 0) continue;
      BookResult<Position> position = state->sfen ? state_position(*state->sfen) : Position();
      if (!position) return book_failure(std::move(position.error()));
      // Marked before its moves are followed, so a line leading back to the root does not queue it
      // again.
      reached_[root] = true;
      if (BookResult<void> visited = visit(root, *state, *position); !visited) return visited;
      if (BookResult<void> walked = walk(); !walked) return walked;
    }
    return {};
  }

  std::uint64_t visited() const { return visited_; }

 private:
  // A queued successor: its state, and its position packed (or why it cannot be) with its ply.
  // Positions are rebuilt when taken from the queue, so the queue holds no state stacks.
  struct QueuedState {
    std::uint64_t state_index;
    // A packing error is kept rather than reported at once, because it matters only if the state
    // has no SFEN of its own.
    std::expected<PositionBytes, PositionEncodeError> packed;
    std::uint16_t ply;
  };

  BookResult<void> walk() {
    while (!queue_.empty()) {
      // Taking from the front while successors join at the back makes the walk breadth-first from
      // each root.
      QueuedState item = std::move(queue_.front());
      queue_.pop_front();
      BookResult<SbkState> state = read_state(file_, book_.states_, item.state_index);
      if (!state) return book_failure(std::move(state.error()));
      BookResult<Position> position = Position();
      // The state's own SFEN wins over the position reached by the move that queued it.
      if (state->sfen) {
        position = state_position(*state->sfen);
      } else if (!item.packed) {
        position = book_failure(BookError::invalid_data(
            format_text("sbk state {}: {}", item.state_index, item.packed.error())));
      } else if (auto set = set_packed_sfen(*position, *item.packed, item.ply); !set) {
        position = book_failure(BookError::invalid_data(format_text("invalid SBK Packed SFEN index row: {}", set.error())));
      }
      if (!position) return book_failure(std::move(position.error()));
      if (BookResult<void> visited = visit(item.state_index, *state, *position); !visited) return visited;
    }
    return {};
  }

  // Gives the state its row, queues the states its moves lead to, and reports progress.
  BookResult<void> visit(std::uint64_t index, const SbkState& state, Position& position) {
    ++visited_;
    BookResult<PositionBytes> packed = pack(position, format_text("sbk state {}: ", index));
    if (!packed) return book_failure(std::move(packed.error()));
    book_.rows_.push_back(SbkPositionRow{*packed, index, position.game_ply()});
    // Stores the row number plus one, since 0 means no row: the first visited state gets 1 and its
    // row is rows_[0].
    book_.state_rows_[index] = book_.rows_.size();
    for (const SbkMoveRecord& record : state.moves) queue_successor(record, position);
    // Called once per visited state, after its row is added; a false return abandons the opening,
    // and open then returns Cancelled instead of a book.
    if (progress_ != nullptr && !(*progress_)(SbkOpenProgress{visited_, book_.states_.size()})) {
      return book_failure(BookError::cancelled());
    }
    return {};
  }

  void queue_successor(const SbkMoveRecord& record, Position& position) {
    // A record that names no known state, or whose move is undecodable or illegal here, is passed
    // over without an error, so one bad move does not stop the book from opening.
    if (!record.next_state_id || !record.raw_move) return;
    const auto child = book_.state_ids_.find(*record.next_state_id);
    if (child == book_.state_ids_.end() || child->second >= reached_.size() || reached_[child->second]) return;
    const BookResult<Move> move = decode_sbk_move(*record.raw_move);
    if (!move) return;
    const Move32 widened = position.move32_from_move(*move);
    if (!position.is_legal_move32(widened)) return;
    // The move is made only long enough to pack the position and read its ply, then undone,
    // because visit passes the same Position for the state's next record.
    position.do_move(widened);
    queue_.push_back(QueuedState{child->second, to_packed_sfen(position), position.game_ply()});
    (void)position.undo_move();
    // Set only once the state is queued; a move rejected above leaves the state open to another
    // route.
    reached_[child->second] = true;
  }

  SbkBook& book_;
  BookFile& file_;
  const SbkProgressCallback* progress_;
  // Visited or queued: a state is queued at most once, as only its first queuing can be visited.
  std::vector<bool> reached_;
  std::deque<QueuedState> queue_;
  std::uint64_t visited_ = 0;
};

BookResult<SbkBook> SbkBook::open(std::string path, const SbkProgressCallback* progress) {
  BookResult<BookFile> file = BookFile::open(path);
  if (!file) return book_failure(std::move(file.error()));
  BookResult<SbkScan> scan = index_states(*file);
  if (!scan) return book_failure(std::move(scan.error()));
  if (scan->states.empty()) return book_failure(BookError::invalid_format("sbk contains no states"));
  SbkBook book;
  // The file opened here closes on return, so the path is kept for load_entry to open it again.
  book.path_ = std::move(path);
  book.states_ = std::move(scan->states);
  book.author_ = std::move(scan->author);
  book.description_ = std::move(scan->description);
  book.state_ids_ = build_state_id_index(book.states_);
  book.state_rows_.assign(book.states_.size(), 0);
  // Every state usually gets a row; reserving avoids the doubling peak of a growing table.
  book.rows_.reserve(book.states_.size());
  Opening opening(book, *file, progress);
  if (BookResult<void> walked = opening.run(); !walked) return book_failure(std::move(walked.error()));

  // Rows of equal positions keep their walk order, so the first visited stays.
  book.sorted_rows_.resize(book.rows_.size());
  // Row numbers are sorted instead of the rows, because state_rows_ refers to places in rows_ that
  // must not change.
  for (std::uint64_t i = 0; i < book.rows_.size(); ++i) book.sorted_rows_[i] = i;
  const auto by_position = [&](std::uint64_t a, std::uint64_t b) {
    return packed_less(book.rows_[a].packed, book.rows_[b].packed);
  };
  std::ranges::stable_sort(book.sorted_rows_, by_position);
  // unique keeps the first of each equal run: if rows 0, 1 and 2 hold positions B, A and B,
  // sorting gives 1, 0, 2 and row 2 is dropped. It stays in rows_, so its state can still be found
  // by index or id.
  const auto duplicates = std::ranges::unique(book.sorted_rows_, [&](std::uint64_t a, std::uint64_t b) {
    return book.rows_[a].packed == book.rows_[b].packed;
  });
  book.sorted_rows_.erase(duplicates.begin(), duplicates.end());
  book.sorted_rows_.shrink_to_fit();
  // The first figure counts rows dropped for an equal position, the second the states that no root
  // or legal move reached.
  book.diagnostics_ = SbkDiagnostics{book.rows_.size() - book.sorted_rows_.size(),
                                     book.states_.size() - opening.visited()};
  return book;
}

BookResult<SbkEntry> SbkBook::load_entry(const SbkPositionRow& row) const {
  BookResult<SbkState> state = [&]() -> BookResult<SbkState> {
    BookResult<BookFile> file = BookFile::open(path_);
    if (!file) return book_failure(std::move(file.error()));
    return read_state(*file, states_, row.state_index);
  }();
  if (!state) return book_failure(std::move(state.error()));
  // The position comes from the row and not from the record, as a state may have no SFEN; the ply
  // is handed over separately.
  Position position;
  if (auto set = set_packed_sfen(position, row.packed, row.ply); !set) {
    return book_failure(BookError::invalid_data(format_text("invalid SBK Packed SFEN index row: {}", set.error())));
  }
  SbkEntry entry;
  entry.sfen = position.to_sfen();
  for (const SbkMoveRecord& record : state->moves) {
    // Skipped records leave no gap, so an index into entry.moves can differ from the record's
    // place in the file.
    if (!record.raw_move) continue;
    const BookResult<Move> move = decode_sbk_move(*record.raw_move);
    if (!move) continue;
    entry.moves.push_back(SbkMove{record.evaluation, record.weight, record.next_state_id, *record.raw_move, *move});
  }
  entry.evals = std::move(state->evals);
  entry.comment = std::move(state->comment);
  entry.state_id = state->state_id;
  entry.games = state->games;
  entry.won_black = state->won_black;
  entry.won_white = state->won_white;
  entry.state_index = row.state_index;
  return entry;
}

SbkBook::Lookup SbkBook::load_state_row(std::uint64_t state_index) const {
  // An index out of range and a state the walk never visited both count as not found.
  if (state_index >= state_rows_.size() || state_rows_[state_index] == 0) return std::optional<SbkEntry>();
  return load_entry(rows_[state_rows_[state_index] - 1]).transform([](SbkEntry entry) {
    return std::optional<SbkEntry>(std::move(entry));
  });
}

SbkBook::Lookup SbkBook::lookup_position(const Position& position) const {
  BookResult<PositionBytes> packed = pack(position, "");
  if (!packed) return book_failure(std::move(packed.error()));
  // Finds the first row not below the wanted position, which may be a different one, hence the
  // equality test that follows. The ply stored in the row takes no part in the match.
  const auto found = std::ranges::lower_bound(sorted_rows_, *packed, packed_less,
                                              [&](std::uint64_t row) -> const PositionBytes& { return rows_[row].packed; });
  if (found == sorted_rows_.end() || rows_[*found].packed != *packed) return std::optional<SbkEntry>();
  return load_entry(rows_[*found]).transform([](SbkEntry entry) { return std::optional<SbkEntry>(std::move(entry)); });
}

SbkBook::Lookup SbkBook::lookup_sfen(std::string_view sfen) const {
  auto position = Position::from_sfen(sfen);
  if (!position) return book_failure(BookError::invalid_data(format_text("{}", position.error())));
  return lookup_position(*position);
}

SbkBook::Lookup SbkBook::lookup_state_index(std::uint64_t state_index) const { return load_state_row(state_index); }

SbkBook::Lookup SbkBook::lookup_state_id(std::int32_t state_id) const {
  // Negative ids are answered as not found without consulting the index.
  if (state_id < 0) return std::optional<SbkEntry>();
  const auto found = state_ids_.find(state_id);
  if (found == state_ids_.end()) return std::optional<SbkEntry>();
  return load_state_row(found->second);
}

SbkBook::Lookup SbkBook::child_entry(const SbkEntry& parent, std::uint64_t move_index) const {
  // move_index counts within parent.moves as load_entry filled it. The entry returned is the child
  // state's own row, whose position comes from its SFEN or the route that first queued it, not
  // from replaying this move.
  if (move_index >= parent.moves.size() || !parent.moves[move_index].next_state_id) return std::optional<SbkEntry>();
  return lookup_state_id(*parent.moves[move_index].next_state_id);
}

}  // namespace tavlon
