#pragma once

#include "binding/error.h"

#include <Python.h>

#include <vector>

#include "records/record.h"

namespace tavlon::py {

// Copies of the records an iterable yields, all taken before any is converted; an item that is
// not a Record (or cannot be read now) is TypeError "records must contain Record instances".
Result<std::vector<Record>> extract_record_list(PyObject* records);

// A new list holding a new Record object for each record, in order.
Result<Ref> record_list(std::vector<Record> records);

// Adds decode_pack, decode_pack_file, decode_sbinpack, decode_sbinpack_file, write_pack,
// write_pack_file, write_sbinpack and write_sbinpack_file, in that order.
Result<void> register_pack_and_sbinpack_functions(PyObject* module);

}  // namespace tavlon::py
