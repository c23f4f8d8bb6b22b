/*
 * Adds the KIF and KI2 readers and writers to the Python `Record` class. The text functions call
 * the core's reader or writer and turn its error into a Python exception; the file functions join
 * them to `read_text_file` and `write_text_file`. Reading decodes the file and then parses it,
 * while writing formats the record and then opens the file, and the first failure ends either
 * chain.
 */
#include "classes/records/record.h"
#include "classes/records/record_files.h"
#include "records/formats/kif/ki2_reader.h"
#include "records/formats/kif/ki2_writer.h"
#include "records/formats/kif/kif_reader.h"
#include "records/formats/kif/kif_writer.h"

namespace tavlon::py {
namespace {

// A KIF or KI2 reader or writer and its error, raised as ValueError with the error's message.
template <class T, class E>
Result<T> value_or_raise(std::expected<T, E> outcome) {
  // `outcome` is taken by value, so the result can be moved out below without a copy.
  if (!outcome) return fail(PyExc_ValueError, outcome.error().message());
  return std::move(*outcome);
}

Result<Record> from_kif_str(std::string_view text) { return value_or_raise(record_from_kif(text)); }
Result<Record> from_ki2_str(std::string_view text) { return value_or_raise(record_from_ki2(text)); }
Result<std::string> to_kif(const Record& record) { return value_or_raise(record_to_kif(record)); }
Result<std::string> to_ki2(const Record& record) { return value_or_raise(record_to_ki2(record)); }

Result<Record> from_kif_file(PyObject* path, std::optional<std::string_view> encoding) {
  // Parsing runs only if the file was read and decoded; otherwise the host's error is returned
  // unchanged. So a caller sees a ValueError from the parser only for text that decoded correctly.
  return read_text_file(path, encoding, default_kif_encoding).and_then([](const std::string& text) {
    return from_kif_str(text);
  });
}

Result<Record> from_ki2_file(PyObject* path, std::optional<std::string_view> encoding) {
  return read_text_file(path, encoding, default_ki2_encoding).and_then([](const std::string& text) {
    return from_ki2_str(text);
  });
}

// The whole text is made before the file is touched: a record the writer refuses leaves no file.
Result<void> write_kif(const Record& record, PyObject* path, std::optional<std::string_view> encoding) {
  return to_kif(record).and_then([&](const std::string& text) {
    // Capturing by reference is fine because `and_then` calls the lambda before `write_kif`
    // returns.
    return write_text_file(path, text, encoding, default_kif_encoding);
  });
}

Result<void> write_ki2(const Record& record, PyObject* path, std::optional<std::string_view> encoding) {
  // As in `write_kif`, formatting must come first, so that a refused record never reaches
  // `write_text_file` and an existing file keeps its content.
  return to_ki2(record).and_then([&](const std::string& text) {
    return write_text_file(path, text, encoding, default_ki2_encoding);
  });
}

}  // namespace

void add_record_kif_format_members(ClassDef<Record>& record) {
  // The parameters named after `$cls` or `$self` stand in the same order as those of the C++
  // function, so a change to one side needs the same change to the other.
  record.classmethod<"from_kif_str($cls, text)", &from_kif_str>()
      .classmethod<"from_ki2_str($cls, text)", &from_ki2_str>()
      .method<"to_kif($self)", &to_kif>()
      .method<"to_ki2($self)", &to_ki2>()
      .classmethod<"from_kif_file($cls, path, encoding=None)", &from_kif_file>()
      .classmethod<"from_ki2_file($cls, path, encoding=\"shift_jis\")", &from_ki2_file>()
      .method<"write_kif($self, path, encoding=None)", &write_kif>()
      .method<"write_ki2($self, path, encoding=\"shift_jis\")", &write_ki2>();
}

}  // namespace tavlon::py
