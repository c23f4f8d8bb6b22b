#pragma once

#include "binding/convert.h"
#include "binding/error.h"
#include "training/sbinpack_records.h"

#include <Python.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavlon::py {

// ValueError with a message the core built.
Error training_value_error(std::string message);
// ValueError "sbinpack: {text form}".
Error sbinpack_error(const SbinpackError& error);

// The `metadatas` argument: a sequence (not a str) of bytes-like items.
struct MetadataList {
  std::vector<Bytes> blobs;
};

template <>
struct FromPython<MetadataList> {
  using Holder = MetadataList;
  static Result<MetadataList> convert(PyObject* object);
  static MetadataList get(Holder& holder) { return std::move(holder); }
};

// The bytes of one "SBN2" block holding the chains.
Result<Bytes> encoded_sbinpack(const std::vector<SbinpackChain>& chains);
// (Record, metadata bytes) for a decoded chain.
Result<Ref> record_with_metadata(const SbinpackChain& chain);

Result<Ref> write_sbinpack(PyObject* records, Defaulted<std::int16_t, 0> stem_score, Defaulted<bool, true> include_main,
                           Defaulted<bool, false> include_variations, std::optional<MetadataList> metadatas);
Result<void> write_sbinpack_file(PyObject* path, PyObject* records, Defaulted<std::int16_t, 0> stem_score,
                                 Defaulted<bool, true> include_main, Defaulted<bool, false> include_variations,
                                 std::optional<MetadataList> metadatas);
Result<Ref> decode_sbinpack(PyObject* data);
Result<Ref> decode_sbinpack_file(PyObject* path);

}  // namespace tavlon::py
