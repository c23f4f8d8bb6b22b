
/*
 * Reads one state's payload into memory and decodes it into an SbkState with its moves and
 * evaluations. One generic loop, decode_message, reads the keys, and a field reader per message
 * type stores the values it knows. Submessages run the same loop over their own slice of the
 * payload. Unknown fields are skipped, while a failure at any depth abandons the whole state.
 */
#include "book/sbk/proto_reader.h"
#include "book/sbk/sbk_file.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

// Decodes a message key by key until its end; `field` takes each key and reads or skips its
// value, reporting whether it used the field.
template <class Field>
BookResult<void> decode_message(BufferProtoSource& source, Field&& field) {
  // An empty message succeeds at once and leaves the record's optional fields unset.
  while (source.position() < source.limit()) {
    BookResult<FieldKey> key = read_key(source);
    if (!key) return book_failure(std::move(key.error()));
    BookResult<bool> used = field(*key);
    if (!used) return book_failure(std::move(used.error()));
    // A field reader that answers false must not have consumed any of the value, because
    // skip_field starts from the position just after the key.
    if (!*used) {
      if (BookResult<void> skipped = skip_field(source, key->wire_type); !skipped) return skipped;
    }
  }
  return {};
}

// Protobuf writes a negative int32 sign-extended to 64 bits, so the low half carries the whole
// value: -1 arrives as 0xFFFFFFFFFFFFFFFF and its low half is 0xFFFFFFFF. A repeated field
// overwrites the earlier value.
BookResult<bool> read_int32(BufferProtoSource& source, std::optional<std::int32_t>& target) {
  return read_varint(source).transform([&](std::uint64_t value) {
    target = low_32_bits(value);
    return true;
  });
}

// Returns true on success so that decode_message does not skip a value already read; a read error
// passes through transform unchanged.
BookResult<bool> read_text(BufferProtoSource& source, std::optional<std::string>& target) {
  return read_string(source).transform([&](std::string text) {
    target = std::move(text);
    return true;
  });
}

// A submessage: its length, checked against the enclosing message, then its bytes decoded by a
// reader of their own into a new record appended to `list`.
template <class Record, class ReadField>
BookResult<bool> read_submessage(BufferProtoSource& source, std::vector<Record>& list, ReadField read_field) {
  BookResult<std::uint64_t> length = read_length(source);
  if (!length) return book_failure(std::move(length.error()));
  BufferProtoSource inner(source.take_view(*length));
  Record record;
  // The key comes from `inner`, so the value must be read from `inner` too; using the outer
  // `source` here would consume the parent's bytes.
  BookResult<void> decoded = decode_message(inner, [&](FieldKey key) { return read_field(inner, key, record); });
  if (!decoded) return book_failure(std::move(decoded.error()));
  // The record is appended only once it has decoded completely, and repeated submessages keep
  // their file order.
  list.push_back(std::move(record));
  return true;
}

BookResult<bool> read_move_field(BufferProtoSource& source, FieldKey key, SbkMoveRecord& move) {
  // The wire type is tested before the number, so a known number with an unexpected encoding
  // counts as unknown and is skipped instead of being misread as a varint.
  if (key.wire_type != static_cast<std::uint8_t>(WireType::Varint)) return false;
  switch (key.number) {
    case 1: return read_int32(source, move.raw_move);
    case 2: return read_int32(source, move.evaluation);
    case 3: return read_int32(source, move.weight);
    case 4: return read_int32(source, move.next_state_id);
    default: return false;
  }
}

BookResult<bool> read_eval_field(BufferProtoSource& source, FieldKey key, SbkEval& eval) {
  // The node count is a 64-bit field and is handled apart from the others, since read_int32 would
  // cut it to 32 bits.
  if (key.is(4, WireType::Varint)) {
    return read_varint(source).transform([&](std::uint64_t value) {
      eval.nodes = static_cast<std::int64_t>(value);
      return true;
    });
  }
  if (key.is(5, WireType::LengthDelimited)) return read_text(source, eval.variation);
  if (key.is(6, WireType::LengthDelimited)) return read_text(source, eval.engine_name);
  if (key.wire_type != static_cast<std::uint8_t>(WireType::Varint)) return false;
  switch (key.number) {
    case 1: return read_int32(source, eval.evaluation_value);
    case 2: return read_int32(source, eval.depth);
    case 3: return read_int32(source, eval.sel_depth);
    default: return false;
  }
}

// Scalars and length-delimited fields have separate switches, so a number is accepted only with
// the wire type its field uses. A new field has to go into the switch that matches its encoding.
BookResult<bool> read_state_field(BufferProtoSource& source, FieldKey key, SbkState& state) {
  if (key.wire_type == static_cast<std::uint8_t>(WireType::Varint)) {
    switch (key.number) {
      case 1: return read_int32(source, state.state_id);
      case 4: return read_int32(source, state.games);
      case 5: return read_int32(source, state.won_black);
      case 6: return read_int32(source, state.won_white);
      default: return false;
    }
  }
  if (key.wire_type != static_cast<std::uint8_t>(WireType::LengthDelimited)) return false;
  switch (key.number) {
    case 7: return read_text(source, state.sfen);
    case 8: return read_text(source, state.comment);
    case 9: return read_submessage(source, state.moves, read_move_field);
    case 10: return read_submessage(source, state.evals, read_eval_field);
    default: return false;
  }
}

}  // namespace

BookResult<SbkState> read_state(BookFile& file, const std::vector<SbkStateRef>& states, std::uint64_t index) {
  // The test comes before the element access and makes every index fail when the book has no
  // states.
  if (index >= states.size()) return book_failure(BookError::invalid_data(format_text("missing sbk state {}", index)));
  const SbkStateRef& ref = states[index];
  if (BookResult<void> sought = file.seek(ref.payload_offset); !sought) return book_failure(std::move(sought.error()));
  // The length was checked against the file's size when the file was scanned.
  std::string payload(static_cast<std::size_t>(ref.payload_length), '\0');
  if (BookResult<void> read = file.read_exact(payload.data(), payload.size()); !read) {
    return book_failure(std::move(read.error()));
  }
  // The reader works over `payload`, which must stay alive until decoding ends. The texts in
  // `state` are strings of their own, so the result can outlive the buffer.
  BufferProtoSource source(payload);
  SbkState state;
  BookResult<void> decoded = decode_message(source, [&](FieldKey key) { return read_state_field(source, key, state); });
  if (!decoded) return book_failure(std::move(decoded.error()));
  return state;
}

}  // namespace tavlon
