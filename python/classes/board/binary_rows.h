#pragma once

#include "binding/error.h"
#include "board/codecs/bit_io.h"
#include "numpy_rows.h"

#include <Python.h>

#include <cstdint>
#include <span>

// Where the binary forms of a position go and come from on the Python side: caller-supplied
// buffers, lists, numpy arrays and structured rows, all reached by item access alone.
namespace tavlon::py {

// A 32-byte encoding: byte by byte into an object of exactly that length, else in one copy into
// a numpy row of `dtype`, else into the named field of its first row; `refusal` is the TypeError
// text when none fits.
Result<void> write_encoding(PyObject* out, const PositionBytes& bytes, RowDtype dtype, const char* field,
                            const char* refusal);

// A keyed field of a training row and its value.
struct RowField {
  const char* key;
  std::int64_t value;
};

// A training row: the whole record as bytes and the module dtype it fills, and the same record as
// a 32-byte field followed by keyed fields, for rows that are written by name.
struct TrainingRow {
  std::span<const std::uint8_t> record;
  RowDtype dtype;
  const char* position_field;
  const PositionBytes& position;
  std::span<const RowField> fields;
  const char* refusal;
};

// Byte by byte into an object of the record's length, else in one copy into a numpy row of the
// record's dtype, else by name into its first row, else into the object itself taken as one row
// (a structured scalar, a mapping).
Result<void> write_row(PyObject* out, const TrainingRow& row);

// The 32 bytes of the first byte-like candidate among the input, input[field], input[0][field]
// and input[0]; `wrong_length` and `refusal` are the ValueError and TypeError texts.
Result<PositionBytes> read_encoding(PyObject* input, const char* field, const char* wrong_length,
                                    const char* refusal);

}  // namespace tavlon::py
