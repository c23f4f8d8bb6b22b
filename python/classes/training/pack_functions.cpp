/*
 * Converts between Python lists of Record and the pack format, in memory or through a file.
 * Writing copies the records out of Python, encodes them all to PackRecord and only then produces
 * bytes or opens the file. Reading collects the whole input as bytes and decodes it in
 * decode_pack_records, which Record.from_pack shares. Format errors pass through pack_error, so
 * they carry the same prefix.
 */
#include "binding/class_def.h"
#include "classes/records/record.h"
#include "classes/training/pack_functions.h"
#include "classes/training/training_arguments.h"
#include "classes/training/training_functions.h"
#include "converters.h"
#include "training/pack.h"
#include "types/text_form.h"

namespace tavlon::py {
namespace {

constexpr std::string_view PACK_FORMAT = "pack";

// Encodes every record before the caller writes anything, so one record that cannot be encoded
// fails the whole call with no partial output.
Result<std::vector<PackRecord>> pack_records_of(PyObject* records) {
  Result<std::vector<Record>> copies = extract_record_list(records);
  if (!copies) return std::unexpected(std::move(copies.error()));
  auto packs = encode_pack_records(*copies);
  if (!packs) return std::unexpected(pack_error(packs.error()));
  return std::move(*packs);
}

Result<Ref> decoded_pack_list(std::span<const std::uint8_t> data) {
  return decode_pack_records(data).and_then([](std::vector<Record> records) { return record_list(std::move(records)); });
}

// A write failure keeps what was written; a failure found before the file is created leaves
// any existing file untouched.
Result<void> write_packs(const std::string& path, const std::vector<PackRecord>& packs) {
  auto file = BufferedFileWriter::create(path);
  if (!file) return std::unexpected(file_error("write", PACK_FORMAT, path, file.error()));
  Bytes bytes;
  for (const PackRecord& pack : packs) {
    // encode appends, as write_pack relies on, so without this clear each write would repeat all
    // earlier records: the third would hold records one, two and three.
    bytes.clear();
    pack.encode(bytes);
    if (auto written = file->write(bytes); !written) {
      return std::unexpected(pack_error(PackError(PackError::Io{to_string(written.error())})));
    }
  }
  // Buffered bytes may reach the file only here, so a full disk can first show up at this point
  // and the result has to be checked.
  if (auto flushed = file->flush(); !flushed) return std::unexpected(file_error("flush", PACK_FORMAT, path, flushed.error()));
  return {};
}

}  // namespace

Error pack_error(const PackError& error) { return Error::message(PyExc_ValueError, format_text("pack: {}", error)); }

Result<std::vector<Record>> decode_pack_records(std::span<const std::uint8_t> data) {
  auto records = decode_pack_bytes(data);
  if (!records) return std::unexpected(pack_error(records.error()));
  return std::move(*records);
}

Result<Ref> write_pack(PyObject* records) {
  return pack_records_of(records).and_then([](const std::vector<PackRecord>& packs) {
    Bytes bytes;
    // The records are joined back to back in list order, with nothing added between them.
    for (const PackRecord& pack : packs) pack.encode(bytes);
    return make_bytes(bytes);
  });
}

Result<Ref> decode_pack(PyObject* data) {
  return extract_byte_vector(data).and_then([](const Bytes& bytes) { return decoded_pack_list(bytes); });
}

Result<void> write_pack_file(PyObject* path, PyObject* records) {
  // The path is converted first, so a bad path is reported before any record is read.
  Result<std::string> target = extract_path_like(path);
  if (!target) return std::unexpected(std::move(target.error()));
  return pack_records_of(records).and_then([&](const std::vector<PackRecord>& packs) { return write_packs(*target, packs); });
}

Result<Ref> decode_pack_file(PyObject* path) {
  return extract_path_like(path)
      .and_then([](const std::string& target) { return read_training_file(PACK_FORMAT, target); })
      .and_then([](const Bytes& bytes) { return decoded_pack_list(bytes); });
}

}  // namespace tavlon::py
