/*
 * Walks the top-level protobuf fields of a book once, keeping the author and description texts but
 * only the offset, length and id of each state. The states are decoded later from those offsets by
 * read_state. The first failure ends the scan and no partial result is returned.
 */
#include "book/sbk/proto_reader.h"
#include "book/sbk/sbk_file.h"

namespace tavlon {

namespace {

enum BookField : std::uint32_t { AUTHOR = 1, DESCRIPTION = 2, STATE = 3 };
constexpr std::uint32_t STATE_ID = 1;

// Reads one state message's length and finds its id, skipping everything else.
BookResult<SbkStateRef> scan_state(FileProtoSource& source) {
  BookResult<std::uint64_t> length = read_length(source);
  if (!length) return book_failure(std::move(length.error()));
  // The length has been consumed by now, so the position is that of the first payload byte.
  SbkStateRef state{.has_id = false, .state_id = 0, .payload_offset = source.position(), .payload_length = *length};
  const std::uint64_t end = state.payload_offset + *length;
  while (source.position() < end) {
    BookResult<FieldKey> key = read_key(source);
    if (!key) return book_failure(std::move(key.error()));
    const bool is_id = key->is(STATE_ID, WireType::Varint);
    std::uint64_t id = 0;
    if (is_id) {
      BookResult<std::uint64_t> value = read_varint(source);
      if (!value) return book_failure(std::move(value.error()));
      id = *value;
    } else if (BookResult<void> skipped = skip_field(source, key->wire_type); !skipped) {
      return book_failure(std::move(skipped.error()));
    }
    // A field can end beyond its state while still lying inside the file. This test must come
    // before the subtraction below, which would wrap to a huge unsigned distance if the position
    // were past the end.
    if (source.position() > end) return book_failure(BookError::invalid_format("protobuf field exceeds state payload"));
    if (is_id) {
      state.has_id = true;
      state.state_id = low_32_bits(id);
      // Jumping to the end also ends the loop, so the first id wins and later fields of the state
      // are not looked at. With a payload at 100 of length 50 and an id ending at 102, this skips
      // 48 bytes.
      if (BookResult<void> skipped = source.advance(end - source.position()); !skipped) {
        return book_failure(std::move(skipped.error()));
      }
    }
  }
  return state;
}

}  // namespace

BookResult<SbkScan> index_states(BookFile& file) {
  BookResult<std::uint64_t> size = file.size();
  if (!size) return book_failure(std::move(size.error()));
  if (BookResult<void> sought = file.seek(0); !sought) return book_failure(std::move(sought.error()));
  FileProtoSource source(file, *size);
  SbkScan scan;
  while (source.position() < *size) {
    BookResult<FieldKey> key = read_key(source);
    if (!key) return book_failure(std::move(key.error()));
    // A known field number with another wire type falls through to skip_field. When a text field
    // is repeated, the last one replaces the earlier ones.
    if (key->is(AUTHOR, WireType::LengthDelimited) || key->is(DESCRIPTION, WireType::LengthDelimited)) {
      BookResult<std::string> text = read_string(source);
      if (!text) return book_failure(std::move(text.error()));
      (key->number == AUTHOR ? scan.author : scan.description) = std::move(*text);
    } else if (key->is(STATE, WireType::LengthDelimited)) {
      BookResult<SbkStateRef> state = scan_state(source);
      if (!state) return book_failure(std::move(state.error()));
      scan.states.push_back(*state);
    } else if (BookResult<void> skipped = skip_field(source, key->wire_type); !skipped) {
      return book_failure(std::move(skipped.error()));
    }
  }
  return scan;
}

SbkStateIdMap build_state_id_index(const std::vector<SbkStateRef>& states) {
  SbkStateIdMap ids;
  ids.reserve(states.size());
  for (std::uint64_t index = 0; index < states.size(); ++index) {
    const SbkStateRef& state = states[index];
    // try_emplace leaves an existing entry alone: ids 5, 7, 5 at indices 0, 1, 2 give 5 -> 0 and 7
    // -> 1.
    if (state.has_id && state.state_id >= 0) ids.try_emplace(state.state_id, index);
  }
  return ids;
}

}  // namespace tavlon
