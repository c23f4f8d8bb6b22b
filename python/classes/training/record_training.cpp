/*
 * Adds the training-format conversions to the Python Record class through
 * add_record_training_members. The exporting methods encode one record, with flags choosing main
 * line and variations where the format function takes them. The class methods go the other way and
 * build a Record from bytes. Failures of the format code become ValueError, and the sbinpack and
 * pack helpers are shared with the module functions for those formats.
 */
#include "classes/records/record.h"

#include "classes/training/pack_functions.h"
#include "classes/training/sbinpack_functions.h"
#include "classes/training/training_arguments.h"
#include "training/psv_export.h"
#include "types/text_form.h"

// The Record members over the training formats: PackedSfenValue rows, sbinpack and pack.
namespace tavlon::py {
namespace {

// Returns a list with one bytes object per row, in the order collect_psv_records gives them.
Result<Ref> to_psv(const Record& record, Defaulted<bool, true> include_main, Defaulted<bool, false> include_variations) {
  auto rows = collect_psv_records(record, include_main.value, include_variations.value);
  if (!rows) return std::unexpected(training_value_error(std::move(rows.error())));
  Result<Ref> list = checked(PyList_New(static_cast<Py_ssize_t>(rows->size())));
  if (!list) return list;
  for (std::size_t i = 0; i < rows->size(); ++i) {
    Result<Ref> row = make_bytes((*rows)[i].bytes());
    if (!row) return row;
    // The list takes over the row's reference; releasing it here keeps the Ref from dropping it a
    // second time.
    PyList_SET_ITEM(list->get(), static_cast<Py_ssize_t>(i), row->release());
  }
  return list;
}

Result<Ref> to_sbinpack(const Record& record, Defaulted<std::int16_t, 0> stem_score, Defaulted<bool, true> include_main,
                        Defaulted<bool, false> include_variations, std::optional<ByteVector> metadata) {
  std::optional<std::vector<Bytes>> blobs;
  // One record needs one blob, so the list has length 1. Without metadata the optional stays
  // empty, which is distinct from passing an empty blob.
  if (metadata) blobs.emplace(1, std::move(metadata->bytes));
  auto chains = sbinpack_chains_from_records(std::span(&record, 1), stem_score.value, include_main.value,
                                             include_variations.value, blobs);
  if (!chains) return std::unexpected(training_value_error(std::move(chains.error())));
  return encoded_sbinpack(*chains).and_then([](const Bytes& bytes) { return make_bytes(bytes); });
}

// Shared first step of both from_sbinpack methods, so they accept the same input and fail with the
// same errors; they differ only in whether the metadata is returned.
Result<SbinpackChain> single_chain(PyObject* data) {
  Result<Bytes> bytes = extract_byte_vector(data);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  auto chain = decode_single_sbinpack_chain(*bytes);
  if (!chain) return std::unexpected(training_value_error(std::move(chain.error())));
  return std::move(*chain);
}

Result<Record> from_sbinpack(PyObject* data) {
  return single_chain(data).and_then([](const SbinpackChain& chain) -> Result<Record> {
    auto record = record_from_sbinpack_chain(chain);
    // This error text has no format prefix of its own, so it is added here, just as
    // record_with_metadata does.
    if (!record) return std::unexpected(training_value_error(format_text("sbinpack: {}", record.error())));
    return std::move(*record);
  });
}

Result<Ref> from_sbinpack_with_metadata(PyObject* data) { return single_chain(data).and_then(record_with_metadata); }

Result<Ref> to_pack(const Record& record) {
  auto pack = PackRecord::from_record(record);
  if (!pack) return std::unexpected(pack_error(pack.error()));
  Bytes bytes;
  pack->encode(bytes);
  return make_bytes(bytes);
}

Result<Record> from_pack(PyObject* data) {
  return extract_byte_vector(data).and_then(decode_pack_records).and_then([](std::vector<Record> records) -> Result<Record> {
    // A pack may hold any number of games but this method returns one Record, so zero games and
    // two or more are both errors. decode_pack accepts several and returns a list.
    if (records.empty()) return fail(PyExc_ValueError, "pack: no games found");
    if (records.size() > 1) return fail(PyExc_ValueError, "pack: multiple games not supported");
    return std::move(records.front());
  });
}

}  // namespace

// The parameter names, order and defaults in each signature string have to agree with the C++
// function beside it; for example include_main=True pairs with Defaulted<bool, true>.
void add_record_training_members(ClassDef<Record>& record) {
  record.method<"to_psv($self, *, include_main=True, include_variations=False)", &to_psv>()
      .method<"to_sbinpack($self, stem_score=0, include_main=True, include_variations=False, metadata=None)",
              &to_sbinpack>()
      .classmethod<"from_sbinpack($cls, data)", &from_sbinpack>()
      .classmethod<"from_sbinpack_with_metadata($cls, data)", &from_sbinpack_with_metadata>()
      .method<"to_pack($self)", &to_pack>()
      .classmethod<"from_pack($cls, data)", &from_pack>();
}

}  // namespace tavlon::py
