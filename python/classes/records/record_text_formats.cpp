/*
 * Connects Record to the CSA and JKF text formats, both as strings and as files. Reading a file
 * decodes it to text and passes that to the same function that serves the string method; writing
 * makes the text first and then encodes it to the path. The steps are chained with and_then, so
 * the first failure ends the chain and its error is returned unchanged. The two formats differ
 * only in their core functions and default encoding: Shift_JIS for CSA, UTF-8 for JKF.
 */
#include "classes/records/record.h"
#include "classes/records/record_files.h"
#include "records/formats/csa/csa_record.h"
#include "records/formats/jkf/jkf_record.h"

namespace tavlon::py {
namespace {

// A reader or writer of the core and its error, raised as ValueError with the error's message.
template <class T, class E>
Result<T> value_or_raise(std::expected<T, E> outcome) {
  // to_string is picked by the error type E, so a further format needs an overload for its own
  // error type before it can use this helper.
  if (!outcome) return fail(PyExc_ValueError, to_string(outcome.error()));
  // The parameter is owned here, so its value is moved out instead of copying a whole record or
  // text.
  return std::move(*outcome);
}

// The tavlon:: qualifier is required: inside this namespace the bare name means this wrapper,
// which would then call itself.
Result<Record> from_csa_str(std::string_view text) { return value_or_raise(tavlon::from_csa_str(text)); }
Result<Record> from_jkf_str(std::string_view text) { return value_or_raise(tavlon::from_jkf_str(text)); }
Result<std::string> record_to_csa_text(const Record& record) { return value_or_raise(tavlon::to_csa(record)); }
Result<std::string> record_to_jkf_text(const Record& record) { return value_or_raise(tavlon::to_jkf(record)); }

// A file that cannot be read or decoded never reaches the parser, so its error comes from
// read_text_file, while bad CSA content gives the ValueError of from_csa_str.
Result<Record> from_csa_file(PyObject* path, std::optional<std::string_view> encoding) {
  return read_text_file(path, encoding, default_encoding_shift_jis).and_then([](const std::string& text) {
    return from_csa_str(text);
  });
}

Result<Record> from_jkf_file(PyObject* path, std::optional<std::string_view> encoding) {
  return read_text_file(path, encoding, default_encoding_utf8).and_then([](const std::string& text) {
    return from_jkf_str(text);
  });
}

// The whole text is made before the file is touched: a record the writer refuses leaves no file.
Result<void> write_csa(const Record& record, PyObject* path, std::optional<std::string_view> encoding) {
  // Capturing by reference is sound because and_then runs the lambda before it returns; it must
  // not be stored for later.
  return record_to_csa_text(record).and_then([&](const std::string& text) {
    return write_text_file(path, text, encoding, default_encoding_shift_jis);
  });
}

Result<void> write_jkf(const Record& record, PyObject* path, std::optional<std::string_view> encoding) {
  return record_to_jkf_text(record).and_then([&](const std::string& text) {
    return write_text_file(path, text, encoding, default_encoding_utf8);
  });
}

}  // namespace

// The encodings quoted in these signatures repeat the defaults passed in the functions above, so
// change both together.
void add_record_text_format_members(ClassDef<Record>& record) {
  record.classmethod<"from_csa_str($cls, text)", &from_csa_str>()
      .classmethod<"from_jkf_str($cls, text)", &from_jkf_str>()
      .method<"to_csa($self)", &record_to_csa_text>()
      .method<"to_jkf($self)", &record_to_jkf_text>()
      .classmethod<"from_csa_file($cls, path, encoding=\"shift_jis\")", &from_csa_file>()
      .classmethod<"from_jkf_file($cls, path, encoding=\"utf-8\")", &from_jkf_file>()
      .method<"write_csa($self, path, encoding=\"shift_jis\")", &write_csa>()
      .method<"write_jkf($self, path, encoding=\"utf-8\")", &write_jkf>();
}

}  // namespace tavlon::py
