#include "classes/records/record.h"
#include "classes/records/record_files.h"
#include "records/formats/csa/csa_record.h"
#include "records/formats/jkf/jkf_record.h"
#include "records/formats/kif/ki2_reader.h"
#include "records/formats/kif/ki2_writer.h"
#include "records/formats/kif/kif_reader.h"
#include "records/formats/kif/kif_writer.h"

// The Record members of the record text formats: each format's row gives the four member
// signatures, the core's reader and writer and the codec of its files; one set of members
// serves every row.
namespace tavlon::py {
namespace {

template <FixedString FromStr, FixedString ToText, FixedString FromFile, FixedString WriteFile, auto Read, auto Write,
          DefaultEncoding Encoding>
struct TextFormat {
  static constexpr auto FROM_STR = FromStr;
  static constexpr auto TO_TEXT = ToText;
  static constexpr auto FROM_FILE = FromFile;
  static constexpr auto WRITE_FILE = WriteFile;
  static constexpr auto read = Read;
  static constexpr auto write = Write;
  static constexpr DefaultEncoding encoding = Encoding;
};

using CsaFormat = TextFormat<"from_csa_str($cls, text)", "to_csa($self)", "from_csa_file($cls, path, encoding=\"shift_jis\")",
                             "write_csa($self, path, encoding=\"shift_jis\")", &from_csa_str, &to_csa,
                             &default_encoding_shift_jis>;
using JkfFormat = TextFormat<"from_jkf_str($cls, text)", "to_jkf($self)", "from_jkf_file($cls, path, encoding=\"utf-8\")",
                             "write_jkf($self, path, encoding=\"utf-8\")", &from_jkf_str, &to_jkf,
                             &default_encoding_utf8>;
using KifFormat = TextFormat<"from_kif_str($cls, text)", "to_kif($self)", "from_kif_file($cls, path, encoding=None)",
                             "write_kif($self, path, encoding=None)", &record_from_kif, &record_to_kif,
                             &default_kif_encoding>;
using Ki2Format = TextFormat<"from_ki2_str($cls, text)", "to_ki2($self)", "from_ki2_file($cls, path, encoding=None)",
                             "write_ki2($self, path, encoding=None)", &record_from_ki2, &record_to_ki2,
                             &default_ki2_encoding>;

// A reader or writer of the core and its error, raised as ValueError with the error's message.
template <class T, class E>
Result<T> value_or_raise(std::expected<T, E> outcome) {
  if (!outcome) return fail(PyExc_ValueError, to_string(outcome.error()));
  return std::move(*outcome);
}

template <class Format>
Result<Record> from_str(std::string_view text) {
  return value_or_raise(Format::read(text));
}

template <class Format>
Result<std::string> to_text(const Record& record) {
  return value_or_raise(Format::write(record));
}

template <class Format>
Result<Record> from_file(PyObject* path, std::optional<std::string_view> encoding) {
  return read_text_file(path, encoding, Format::encoding).and_then(from_str<Format>);
}

// The whole text is made before the file is touched: a record the writer refuses leaves no file.
template <class Format>
Result<void> write_file(const Record& record, PyObject* path, std::optional<std::string_view> encoding) {
  return to_text<Format>(record).and_then([&](const std::string& text) {
    return write_text_file(path, text, encoding, Format::encoding);
  });
}

template <class... Formats>
void add_format_members(ClassDef<Record>& record) {
  (record.template classmethod<Formats::FROM_STR, &from_str<Formats>>()
       .template method<Formats::TO_TEXT, &to_text<Formats>>()
       .template classmethod<Formats::FROM_FILE, &from_file<Formats>>()
       .template method<Formats::WRITE_FILE, &write_file<Formats>>(),
   ...);
}

}  // namespace

void add_record_format_members(ClassDef<Record>& record) {
  add_format_members<CsaFormat, JkfFormat, KifFormat, Ki2Format>(record);
}

}  // namespace tavlon::py
