/*
 * Converts between Python lists of Record and the sbinpack format, in memory or through a file,
 * with optional metadata per record. Writing turns records into chains and then encodes the
 * chains; reading decodes chains and returns a (Record, metadata) pair for each. The error
 * builders, encoded_sbinpack and record_with_metadata are also used by the Record members, which
 * handle a single chain.
 */
#include "classes/training/sbinpack_functions.h"

#include "binding/class_def.h"
#include "classes/records/record.h"
#include "classes/training/training_arguments.h"
#include "classes/training/training_functions.h"
#include "converters.h"
#include "types/text_form.h"

namespace tavlon::py {
namespace {

constexpr std::string_view SBINPACK_FORMAT = "sbinpack";

// Common path of both write functions. `metadatas` is taken by non-const reference because its
// blobs are moved out, so the caller must not read them afterwards.
Result<Bytes> write_records(PyObject* records, std::int16_t stem_score, bool include_main, bool include_variations,
                            std::optional<MetadataList>& metadatas) {
  Result<std::vector<Record>> copies = extract_record_list(records);
  if (!copies) return std::unexpected(std::move(copies.error()));
  // Keeps None apart from an empty list: None leaves the optional empty, while [] gives an
  // optional that holds zero blobs.
  std::optional<std::vector<Bytes>> blobs;
  if (metadatas) blobs = std::move(metadatas->blobs);
  auto chains = sbinpack_chains_from_records(*copies, stem_score, include_main, include_variations, blobs);
  if (!chains) return std::unexpected(training_value_error(std::move(chains.error())));
  return encoded_sbinpack(*chains);
}

Result<Ref> decoded_sbinpack_list(std::span<const std::uint8_t> data) {
  auto chains = decode_sbinpack_bytes(data);
  if (!chains) return std::unexpected(sbinpack_error(chains.error()));
  Result<Ref> list = checked(PyList_New(static_cast<Py_ssize_t>(chains->size())));
  if (!list) return list;
  for (std::size_t i = 0; i < chains->size(); ++i) {
    // Each item is a new pair and the list takes over its reference below. A chain that cannot
    // become a record fails the whole list.
    Result<Ref> item = record_with_metadata((*chains)[i]);
    if (!item) return item;
    PyList_SET_ITEM(list->get(), static_cast<Py_ssize_t>(i), item->release());
  }
  return list;
}

}  // namespace

// Uses the message unchanged, so a caller that wants a "sbinpack: " prefix has to add it.
Error training_value_error(std::string message) { return Error::message(PyExc_ValueError, std::move(message)); }

Error sbinpack_error(const SbinpackError& error) {
  // Prints the error in its debug form, {:?}, whereas pack_error and sazpack_error use the plain
  // form.
  return Error::message(PyExc_ValueError, format_text("sbinpack: {:?}", error));
}

// Reads any iterable that for_each_item accepts and keeps the blobs in its order. One item that is
// not bytes-like fails the whole argument.
Result<MetadataList> FromPython<MetadataList>::convert(PyObject* object) {
  MetadataList list;
  auto read = for_each_item(object, [&](PyObject* item) -> Result<void> {
    return extract_byte_vector(item).transform([&](Bytes blob) { list.blobs.push_back(std::move(blob)); });
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return list;
}

Result<Bytes> encoded_sbinpack(const std::vector<SbinpackChain>& chains) {
  auto bytes = encode_sbinpack_chains(chains);
  if (!bytes) return std::unexpected(sbinpack_error(bytes.error()));
  return std::move(*bytes);
}

// Returns a Python pair of the record and the chain's metadata as bytes. Both parts are complete
// before the tuple is built, so a failure in either leaves nothing half made.
Result<Ref> record_with_metadata(const SbinpackChain& chain) {
  Result<Ref> metadata = make_bytes(chain.metadata);
  if (!metadata) return metadata;
  auto record = record_from_sbinpack_chain(chain);
  if (!record) return std::unexpected(training_value_error(format_text("sbinpack: {}", record.error())));
  return to_python(std::tuple<Record, Ref>(std::move(*record), std::move(*metadata)));
}

Result<Ref> write_sbinpack(PyObject* records, Defaulted<std::int16_t, 0> stem_score, Defaulted<bool, true> include_main,
                           Defaulted<bool, false> include_variations, std::optional<MetadataList> metadatas) {
  return write_records(records, stem_score.value, include_main.value, include_variations.value, metadatas)
      .and_then([](const Bytes& bytes) { return make_bytes(bytes); });
}

Result<void> write_sbinpack_file(PyObject* path, PyObject* records, Defaulted<std::int16_t, 0> stem_score,
                                 Defaulted<bool, true> include_main, Defaulted<bool, false> include_variations,
                                 std::optional<MetadataList> metadatas) {
  Result<std::string> target = extract_path_like(path);
  if (!target) return std::unexpected(std::move(target.error()));
  // Encoding finishes before write_training_file is called, so bad records or metadata never touch
  // the target file.
  return write_records(records, stem_score.value, include_main.value, include_variations.value, metadatas)
      .and_then([&](const Bytes& bytes) { return write_training_file(SBINPACK_FORMAT, *target, bytes); });
}

Result<Ref> decode_sbinpack(PyObject* data) {
  return extract_byte_vector(data).and_then([](const Bytes& bytes) { return decoded_sbinpack_list(bytes); });
}

// Reads the whole file into memory first and then follows the same path as decode_sbinpack, so
// both return the same list for the same bytes.
Result<Ref> decode_sbinpack_file(PyObject* path) {
  return extract_path_like(path)
      .and_then([](const std::string& target) { return read_training_file(SBINPACK_FORMAT, target); })
      .and_then([](const Bytes& bytes) { return decoded_sbinpack_list(bytes); });
}

}  // namespace tavlon::py
