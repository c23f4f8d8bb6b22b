/*
 * Turns Python arguments into C++ values: moves, 16-bit integers, paths, byte strings and a
 * str-to-str dict. Failures travel back as an Error inside Result. Both extract_move_like and
 * to_move start from read_move_value, which relies on extract_uint16 for ints and, through it, on
 * read_decimal to choose between two range messages. Readers of lists go through for_each_item in
 * the header, which calls check_list_like first, so a str is refused there before any item is
 * read.
 */
#include "converters.h"

#include "binding/byte_buffer.h"
#include "binding/class_table.h"
#include "binding/dict_items.h"
#include "binding/once_cell.h"
#include "classes/move.h"
#include "types/text_form.h"

#include <algorithm>

namespace tavlon::py {
namespace {

// Reading of an int's decimal text: whether it is a signed 128-bit integer, and its value when
// that lies in 0-65535.
struct DecimalReading {
  bool is_int128;
  std::optional<std::uint16_t> value;
};

DecimalReading read_decimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return {false, {}};
  // Leading zeros go first, so "007" becomes "7". For "000" the search finds nothing and the
  // minimum with the size empties the text, which is read as zero below.
  text.remove_prefix(std::min(text.find_first_not_of('0'), text.size()));
  const std::string_view limit =
      negative ? "170141183460469231731687303715884105728" : "170141183460469231731687303715884105727";
  // Without leading zeros a longer text is a larger number, and texts of equal length sort as
  // their numbers do, so no 128-bit arithmetic is needed.
  if (text.size() > limit.size() || (text.size() == limit.size() && text > limit)) return {false, {}};
  if (text.empty()) return {true, 0};
  // "-0" has already been answered as zero, so a negative here is truly below zero. At most five
  // digits reach the loop, so the sum peaks at 99999 and cannot overflow.
  if (negative || text.size() > 5) return {true, {}};
  unsigned value = 0;
  for (char c : text) value = value * 10 + static_cast<unsigned>(c - '0');
  if (value > 0xFFFF) return {true, {}};
  return {true, static_cast<std::uint16_t>(value)};
}

// The forms both move converters accept first: a Move, a Move32's low 16 bits, an int.
// Nothing when the object is none of them.
Result<std::optional<Move>> read_move_value(PyObject* object) {
  if (auto move = borrow_if_instance<Move>(object)) return move->value();
  if (auto move32 = borrow_if_instance<Move32>(object)) return move32->value().move();
  // An int out of range is an error here, not an empty result, so callers report the range and not
  // a wrong type.
  return extract_uint16(object, "move").transform([](std::optional<std::uint16_t> value) -> std::optional<Move> {
    if (!value) return std::nullopt;
    return Move(*value);
  });
}

Result<bool> is_sequence(PyObject* object) {
  // The interpreter's own test first (lists, tuples, numpy arrays), then registered sequences.
  if (PySequence_Check(object) != 0) return true;
  static ObjectCell sequence_type;
  Result<PyObject*> sequence = sequence_type.get_or_init([]() -> Result<Ref> {
    Result<Ref> abc = checked(PyImport_ImportModule("collections.abc"));
    if (!abc) return abc;
    return checked(PyObject_GetAttrString(abc->get(), "Sequence"));
  });
  if (!sequence) return std::unexpected(std::move(sequence.error()));
  const int answer = PyObject_IsInstance(object, *sequence);
  // A negative answer means the check itself raised, so that exception is passed on instead of
  // being read as "no".
  if (answer < 0) return fail_fetched();
  return answer == 1;
}

Result<std::optional<std::string>> read_byte_string(PyObject* item) {
  // None stays an empty optional, which keeps it distinct from b"", an engaged but empty string.
  if (item == Py_None) return std::nullopt;
  return extract_bytes(item);
}

}  // namespace

// A str is a sequence too, but never the list of items a caller means.
Result<void> check_list_like(PyObject* object) {
  if (PyUnicode_Check(object)) return fail(PyExc_TypeError, "a str cannot be extracted into a list");
  return is_sequence(object).and_then([&](bool sequence) -> Result<void> {
    if (!sequence) return std::unexpected(Error::cast(object, "Sequence"));
    return {};
  });
}

Result<std::string> extract_bytes(PyObject* item, std::size_t max_size) {
  if (PyBytes_Check(item)) {
    return std::string(PyBytes_AS_STRING(item), static_cast<std::size_t>(PyBytes_GET_SIZE(item)));
  }
  if (PyByteArray_Check(item)) {
    return std::string(PyByteArray_AS_STRING(item), static_cast<std::size_t>(PyByteArray_GET_SIZE(item)));
  }
  // A sequence of unsigned bytes in one block (a uint8 array, a memoryview) is read in one copy;
  // item by item it would give the same bytes.
  if (PySequence_Check(item) != 0) {
    // If the object offers no such block, the buffer tests false and the item walk below takes
    // over.
    if (ByteBuffer buffer(item, false); buffer) {
      return std::string(reinterpret_cast<const char*>(buffer.bytes().data()), buffer.bytes().size());
    }
  }
  std::string bytes;
  auto read = for_each_item(item, [&](PyObject* element) -> Result<void> {
    return FromPython<std::uint8_t>::convert(element).transform([&](std::uint8_t byte) {
      bytes.push_back(static_cast<char>(byte));
    });
  }, max_size + 1);
  if (!read) return std::unexpected(std::move(read.error()));
  return bytes;
}

// Two messages tell the failures apart: 70000 and -1 are integers outside the range and "must fit
// in uint16 range", while 2**127 and True (whose text is not decimal) "must be an integer fitting
// in uint16 range".
Result<std::optional<std::uint16_t>> extract_uint16(PyObject* object, std::string_view name) {
  if (!PyLong_Check(object)) return std::nullopt;
  // An exact int's text is its decimal value, so one in range needs no text; the rest take the
  // text path for its messages.
  if (PyLong_CheckExact(object)) {
    // The overflow flag has to be checked too, because an int too large for long long comes back
    // as -1 without an exception.
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(object, &overflow);
    if (overflow == 0 && value >= 0 && value <= 0xFFFF) return static_cast<std::uint16_t>(value);
  }
  Result<Ref> text = checked(PyObject_Str(object));
  if (!text) return std::unexpected(std::move(text.error()));
  Result<std::string_view> utf8 = read_str(text->get());
  if (!utf8) return std::unexpected(std::move(utf8.error()));
  const DecimalReading reading = read_decimal(*utf8);
  if (!reading.is_int128) return fail(PyExc_ValueError, format_text("{} must be an integer fitting in uint16 range", name));
  if (!reading.value) return fail(PyExc_ValueError, format_text("{} must fit in uint16 range", name));
  return reading.value;
}

Result<Move> extract_move_like(PyObject* object) {
  Result<std::optional<Move>> value = read_move_value(object);
  if (!value) return std::unexpected(std::move(value.error()));
  if (*value) return **value;
  if (PyUnicode_Check(object)) {
    Py_ssize_t size = 0;
    if (const char* text = PyUnicode_AsUTF8AndSize(object, &size)) {
      if (auto move = Move::from_usi(std::string_view(text, static_cast<std::size_t>(size)))) return *move;
      return fail(PyExc_ValueError, "move must be valid USI move when passed as str");
    }
    // A str with lone surrogates has no UTF-8 form and leaves an exception pending; it is cleared
    // so that the TypeError below is the one reported.
    PyErr_Clear();
  }
  return fail(PyExc_TypeError, "move must be Move, Move32, int, or USI str");
}

Result<Move> extract_normal_move(PyObject* object) {
  return extract_move_like(object).and_then([](Move move) -> Result<Move> {
    if (!move.is_normal()) return fail(PyExc_ValueError, "move must be a normal move");
    return move;
  });
}

Result<std::string> extract_path_like(PyObject* object) {
  // The interpreter's own os.fspath, without importing os on every call.
  Result<Ref> path = checked(PyOS_FSPath(object));
  if (!path) return std::unexpected(std::move(path.error()));
  // The view points into the str that `path` owns, which is released on return, so the text must
  // be copied out.
  return read_str(path->get()).transform([](std::string_view text) { return std::string(text); });
}

Result<ByteStrings> FromPython<ByteStrings>::convert(PyObject* object) {
  ByteStrings items;
  auto read = for_each_item(object, [&](PyObject* item) {
    // Each item adds one entry, None included, so positions in the result match those in the
    // input.
    return read_byte_string(item).transform([&](std::optional<std::string> bytes) { items.push_back(std::move(bytes)); });
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return items;
}

Result<std::map<std::string, std::string>> FromPython<std::map<std::string, std::string>>::convert(PyObject* object) {
  if (!PyDict_Check(object)) return std::unexpected(Error::cast(object, "dict"));
  std::map<std::string, std::string> pairs;
  auto read = for_each_dict_item(object, [&](PyObject* key, PyObject* value) -> Result<void> {
    Result<std::string_view> key_text = read_str(key);
    if (!key_text) return std::unexpected(std::move(key_text.error()));
    // Key and value are both copied, so the map does not depend on the dict's strings. The map
    // sorts by key, so the dict's insertion order is lost.
    return read_str(value).transform(
        [&](std::string_view text) { pairs.insert_or_assign(std::string(*key_text), std::string(text)); });
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return pairs;
}

Result<Move> to_move(PyObject* move) {
  Result<std::optional<Move>> value = read_move_value(move);
  if (!value) return std::unexpected(std::move(value.error()));
  // Unlike extract_move_like, a str such as "7g7f" is refused here; an int out of range has
  // already failed with its ValueError.
  if (!*value) return fail(PyExc_TypeError, "to_move() expects Move, Move32, or int");
  return **value;
}

}  // namespace tavlon::py
