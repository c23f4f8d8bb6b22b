/*
 * Lets Python collect book moves in a BookBuilder and turn them into a MemoryBook or a StaticBook.
 * Moves arrive one at a time, under a given key or under the key of a board, or in bulk from a
 * game record. book_builder_from_game_record joins the bulk path and the conversion in one call,
 * using a builder of its own that Python never sees.
 */
#include "binding/class_def.h"
#include "classes/book/book_classes.h"
#include "classes/move.h"
#include "classes/records/record.h"

#include <cstdint>

namespace tavlon::py {
namespace {

BookBuilder make_builder() { return BookBuilder(); }

// The key is taken as given, so nothing here ties the move to a position.
void insert(BookBuilder& builder, const BookKey& key, const Move& mv, std::int16_t score, std::uint16_t depth) {
  builder.insert(key, BookMove{mv, score, depth});
}

// The move is not checked against the board.
void insert_for_position(BookBuilder& builder, const PyBoard& board, const Move& mv, std::int16_t score,
                         std::uint16_t depth) {
  // The key comes from the board as it stands at the call, so it names the position before mv is
  // played.
  builder.insert(book_key(board.position), BookMove{mv, score, depth});
}

// Score and depth fall back to 0 when the caller omits them. A failure reported by the builder
// becomes a ValueError through book_result.
Result<void> extend_from_game_record(BookBuilder& builder, const Record& record, Defaulted<std::int16_t, 0> default_score,
                                     Defaulted<std::uint16_t, 0> default_depth) {
  return book_result(builder.extend_from_game_record(record, default_score.value, default_depth.value));
}

MemoryBook into_memory(BookBuilder& builder) { return builder.into_memory(); }
StaticBook build_static(BookBuilder& builder) { return builder.build_static(); }
std::string_view repr(const BookBuilder&) { return "BookBuilder()"; }

}  // namespace

// Nothing of a failed walk survives.
Result<MemoryBook> book_builder_from_game_record(const Record& record, Defaulted<std::int16_t, 0> default_score,
                                                 Defaulted<std::uint16_t, 0> default_depth) {
  BookBuilder builder;
  // The step before yields no value, so the lambda takes no argument. It runs only on success; on
  // failure the error is returned and the local builder is destroyed unused.
  return extend_from_game_record(builder, record, default_score, default_depth).transform([&] {
    return builder.into_memory();
  });
}

ClassRecord& PyClass<BookBuilder>::record() {
  // A function-local static is built on the first call and then returned by reference, so later
  // calls see the same record. The other record() functions of the book classes work the same way.
  static ClassRecord record(ClassDef<BookBuilder>()
                                .constructor<"BookBuilder()", &make_builder>()
                                .method<"insert($self, key, mv, score, depth)", &insert>()
                                .method<"insert_for_position($self, board, mv, score, depth)", &insert_for_position>()
                                .method<"extend_from_game_record($self, record, default_score=0, default_depth=0)",
                                        &extend_from_game_record>()
                                .method<"into_memory($self)", &into_memory>()
                                .method<"build_static($self)", &build_static>()
                                .repr<&repr>()
                                .spec());
  return record;
}

}  // namespace tavlon::py
