/*
 * Declares the pack conversions offered to Python, along with the error mapping and the decoder
 * that the Record members also use, so both report failures alike.
 */
#pragma once

#include "binding/error.h"
#include "training/pack.h"

#include <Python.h>

#include <span>
#include <vector>

namespace tavlon::py {

// ValueError "pack: {message}".
Error pack_error(const PackError& error);
Result<std::vector<Record>> decode_pack_records(std::span<const std::uint8_t> data);

Result<Ref> write_pack(PyObject* records);
Result<Ref> decode_pack(PyObject* data);
Result<void> write_pack_file(PyObject* path, PyObject* records);
Result<Ref> decode_pack_file(PyObject* path);

}  // namespace tavlon::py
