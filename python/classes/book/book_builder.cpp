#include "binding/class_def.h"
#include "classes/book/book_classes.h"
#include "classes/move.h"

#include <cstdint>

namespace tavlon::py {
namespace {

BookBuilder make_builder() { return BookBuilder(); }

void insert(BookBuilder& builder, const BookKey& key, const Move& mv, std::int16_t score, std::uint16_t depth) {
  builder.insert(key, BookMove{mv, score, depth});
}

// The move is not checked against the board.
void insert_for_position(BookBuilder& builder, const PyBoard& board, const Move& mv, std::int16_t score,
                         std::uint16_t depth) {
  builder.insert(book_key(board.position), BookMove{mv, score, depth});
}

MemoryBook into_memory(BookBuilder& builder) { return builder.into_memory(); }
StaticBook build_static(BookBuilder& builder) { return builder.build_static(); }
std::string_view repr(const BookBuilder&) { return "BookBuilder()"; }

}  // namespace

ClassRecord& PyClass<BookBuilder>::record() {
  static ClassRecord record(ClassDef<BookBuilder>()
                                .constructor<"BookBuilder()", &make_builder>()
                                .method<"insert($self, key, mv, score, depth)", &insert>()
                                .method<"insert_for_position($self, board, mv, score, depth)", &insert_for_position>()
                                .method<"into_memory($self)", &into_memory>()
                                .method<"build_static($self)", &build_static>()
                                .repr<&repr>()
                                .spec());
  return record;
}

}  // namespace tavlon::py
