/*
 * Defines the Python classes for a book key, a book move and a book entry, and two functions that
 * derive keys from a board. Small free functions read the fields and are plugged into the class
 * records as template arguments. A key is a single 64-bit number shown to Python as a low and a
 * high half, and the hash, the equality and the integer conversion all come from that one number.
 */
#include "binding/class_def.h"
#include "classes/book/book_classes.h"
#include "classes/move.h"
#include "types/text_form.h"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace tavlon::py {
namespace {

// Also serves the integer conversion, so int(key) equals key.low.
std::uint64_t key_low(const BookKey& key) { return key.value; }
// The key has no upper half, so this is constant. key_repr prints high=0x0 as fixed text and would
// have to change along with it.
std::uint64_t key_high(const BookKey&) { return 0; }
// The hash and the equality read the key as a signed 64-bit integer.
std::int64_t signed_key(const BookKey& key) { return std::bit_cast<std::int64_t>(key.value); }
// Hexadecimal without leading zeros: a value of 255 gives 0xff here and BookKey(low=0xff,
// high=0x0) in key_repr.
std::string key_text(const BookKey& key) { return format_text("0x{:x}", key.value); }
std::string key_repr(const BookKey& key) { return format_text("BookKey(low=0x{:x}, high=0x0)", key.value); }

// The parameter types set the limits: score runs from -32768 to 32767 and depth from 0 to 65535.
// The move is stored without a check.
BookMove make_book_move(const Move& mv, std::int16_t score, std::uint16_t depth) { return BookMove{mv, score, depth}; }
Move book_move_move(const BookMove& move) { return move.move; }
std::int16_t book_move_score(const BookMove& move) { return move.score; }
std::uint16_t book_move_depth(const BookMove& move) { return move.depth; }
// str gives just the move in USI form; score and depth appear in the repr.
std::string book_move_text(const BookMove& move) { return move.move.to_usi(); }
std::string book_move_repr(const BookMove& move) {
  return format_text("BookMove(move={}, score={}, depth={})", move.move.to_usi(), move.score, move.depth);
}

BookKey entry_key(const BookEntry& entry) { return entry.key; }
// Builds a new list on each access, so appending to it in Python does not change the entry.
Result<Ref> entry_moves(const BookEntry& entry) { return create_list(entry.moves); }
std::size_t entry_len(const BookEntry& entry) { return entry.moves.size(); }
// Prints the number of moves rather than the moves, which keeps the text short for large entries.
std::string entry_repr(const BookEntry& entry) {
  return format_text("BookEntry(key=0x{:x}, moves={})", entry.key.value, entry.moves.size());
}

}  // namespace

BookKey book_key_from_position(const PyBoard& board) { return book_key(board.position); }

Result<BookKey> book_key_after(const PyBoard& board, const Move& mv) {
  // The qualified name selects the core function instead of this wrapper of the same name. Its
  // failure becomes a ValueError.
  return book_result(tavlon::book_key_after(board.position, mv));
}

ClassRecord& PyClass<BookKey>::record() {
  // Hash and equality must use the same function, because Python needs equal keys to have equal
  // hashes for dicts and sets to work. No constructor is registered, so Python code obtains keys
  // from the module functions or from an entry.
  static ClassRecord record(ClassDef<BookKey>()
                                .property<"low", &key_low>()
                                .property<"high", &key_high>()
                                .int_conversion<&key_low>()
                                .hash<&signed_key>()
                                .equality<NoIntegers, &signed_key, OrderingText::ClassNamed>()
                                .str<&key_text>()
                                .repr<&key_repr>()
                                .spec());
  return record;
}

ClassRecord& PyClass<BookMove>::record() {
  static ClassRecord record(ClassDef<BookMove>()
                                .constructor<"BookMove(mv, score, depth)", &make_book_move>()
                                .property<"mv", &book_move_move>()
                                .property<"score", &book_move_score>()
                                .property<"depth", &book_move_depth>()
                                .str<&book_move_text>()
                                .repr<&book_move_repr>()
                                .spec());
  return record;
}

ClassRecord& PyClass<BookEntry>::record() {
  // No constructor here either; MemoryBook.get is one source of entries.
  static ClassRecord record(ClassDef<BookEntry>()
                                .property<"key", &entry_key>()
                                .property<"moves", &entry_moves>()
                                .len<&entry_len>()
                                .repr<&entry_repr>()
                                .spec());
  return record;
}

}  // namespace tavlon::py
