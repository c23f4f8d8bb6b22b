#include "book/book_builder.h"

#include "records/record_walk.h"
#include "records/replay.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

// Adds every move of the walk under the key of the position before it.
class BookMoveVisitor {
 public:
  using Error = BookError;

  BookMoveVisitor(MemoryBook& book, std::int16_t default_score, std::uint16_t default_depth)
      : book_(book), default_score_(default_score), default_depth_(default_depth) {}

  std::expected<void, BookError> move(const RecordWalkStep& step, Move32) {
    const std::optional<EngineInfo>& info = step.node.engine_info();
    const std::int16_t score = info && info->eval ? info->eval->value : default_score_;
    const std::uint16_t depth = info && info->depth ? *info->depth : default_depth_;
    book_.insert_move(BookKey{step.position.key()}, BookMove{*step.node.move(), score, depth});
    return {};
  }
  // A terminal entry adds nothing.
  std::expected<void, BookError> terminal(const RecordWalkStep&, const SpecialMove&) { return {}; }
  void begin_variation(const RecordWalkStep&) {}
  void end_line() {}
  BookError failed(const RecordWalkStep&, const RecordWalkError& error) {
    return BookError::invalid_data(format_text("traversal failed: {}", error.message()));
  }

 private:
  MemoryBook& book_;
  std::int16_t default_score_;
  std::uint16_t default_depth_;
};

}  // namespace

BookResult<void> BookBuilder::extend_from_game_record(const Record& record, std::int16_t default_score,
                                                      std::uint16_t default_depth) {
  BookMoveVisitor visitor(book_, default_score, default_depth);
  // No book key holds the game ply, so a long line may run it past 16 bits.
  const RecordWalkOptions options{RecordWalkScope::WholeTree, false};
  if (auto walked = walk_record(record, record_start_position(record), visitor, options); !walked) {
    return book_failure(std::move(walked.error()));
  }
  return {};
}

StaticBook BookBuilder::build_static() {
  BookMap map = book_.take();
  for (auto& [key, moves] : map) sort_book_moves(moves);
  return StaticBook::from_memory_book(map);
}

}  // namespace tavlon
