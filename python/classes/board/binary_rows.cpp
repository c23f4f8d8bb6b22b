#include "classes/board/binary_rows.h"

#include "binding/byte_buffer.h"
#include "converters.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

namespace tavlon::py {
namespace {

// The length of the object, or nothing when it has none (the error is dropped).
std::optional<Py_ssize_t> length_of(PyObject* object) {
  const Py_ssize_t length = PyObject_Length(object);
  if (length < 0) {
    PyErr_Clear();
    return std::nullopt;
  }
  return length;
}

Result<void> set_index(PyObject* target, std::size_t index, std::int64_t value) {
  // Indices and byte values are small ints, which the interpreter keeps ready-made.
  Ref key = Ref::steal(PyLong_FromSize_t(index));
  Ref item = Ref::steal(PyLong_FromLongLong(value));
  if (!key || !item || PyObject_SetItem(target, key.get(), item.get()) < 0) return fail_fetched();
  return {};
}

// Straight into the target's memory when it is a byte buffer of the same size, else item by item.
Result<void> assign_bytes(PyObject* target, std::span<const std::uint8_t> bytes) {
  if (ByteBuffer buffer(target, true); buffer && buffer.bytes().size() == bytes.size()) {
    std::ranges::copy(bytes, buffer.bytes().begin());
    return {};
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (auto set = set_index(target, i, bytes[i]); !set) return set;
  }
  return {};
}

Result<Ref> item(PyObject* object, PyObject* key) { return checked(PyObject_GetItem(object, key)); }

Result<Ref> item_at(PyObject* object, Py_ssize_t index) {
  Ref key = Ref::steal(PyLong_FromSsize_t(index));
  if (!key) return fail_fetched();
  return item(object, key.get());
}

Result<Ref> item_named(PyObject* object, const char* name) {
  Ref key = Ref::steal(PyUnicode_FromString(name));
  if (!key) return fail_fetched();
  return item(object, key.get());
}

// The named field of an object when it holds exactly `size` items.
Result<Ref> field_of_size(PyObject* row, const char* field, std::size_t size, const char* refusal) {
  Result<Ref> found = item_named(row, field);
  if (!found) return found;
  if (length_of(found->get()) != static_cast<Py_ssize_t>(size)) return fail(PyExc_TypeError, refusal);
  return found;
}

Result<void> write_named_row(PyObject* row, const TrainingRow& record) {
  Result<Ref> position = field_of_size(row, record.position_field, record.position.size(), record.refusal);
  if (!position) return std::unexpected(std::move(position.error()));
  if (auto written = assign_bytes(position->get(), record.position); !written) return written;
  for (const RowField& field : record.fields) {
    Ref key = Ref::steal(PyUnicode_FromString(field.key));
    Ref value = Ref::steal(PyLong_FromLongLong(field.value));
    if (!key || !value || PyObject_SetItem(row, key.get(), value.get()) < 0) return fail_fetched();
  }
  return {};
}

// A numpy row of the module's own dtype holds exactly the record's bytes at its fields' offsets,
// so one copy writes what the field assignments would. Only numpy's own array and scalar types
// qualify: other objects exporting such a buffer answer item assignment otherwise. Tried after the
// byte rule, which takes an array of exactly the record's length in rows; an empty or read-only
// array is left to the item rules, which refuse it. False, nothing written and no error set, when
// not taken.
bool write_numpy_row(PyObject* out, RowDtype dtype, std::span<const std::uint8_t> record) {
  const auto holds_record = [&](const BufferView& buffer, int ndim) {
    return buffer && buffer.view().ndim == ndim && buffer.view().itemsize == static_cast<Py_ssize_t>(record.size());
  };
  if (is_numpy_array(out)) {
    if (!holds_row_dtype(out, dtype)) return false;
    BufferView rows(out, PyBUF_WRITABLE | PyBUF_STRIDES);
    if (!holds_record(rows, 1)) return false;
    if (rows.view().shape[0] == 0) return false;
    std::ranges::copy(record, static_cast<std::uint8_t*>(rows.view().buf));
    return true;
  }
  if (!is_numpy_structured_scalar(out) || !holds_row_dtype(out, dtype)) return false;
  // numpy exports a structured scalar read-only even when it is a view into a writable array, so
  // its bytes are written only when they lie within the writable memory of the array it views.
  BufferView row(out, PyBUF_STRIDES);
  if (!holds_record(row, 0)) return false;
  Ref base = structured_scalar_base(out);
  if (!base) return false;
  BufferView memory(base.get(), PyBUF_WRITABLE | PyBUF_STRIDES);
  if (!memory) return false;
  const std::span<std::uint8_t> writable = memory.extent();
  auto* first = static_cast<std::uint8_t*>(row.view().buf);
  const std::less<const std::uint8_t*> below;
  if (below(first, writable.data()) || below(writable.data() + writable.size(), first + record.size())) return false;
  std::ranges::copy(record, first);
  return true;
}

}  // namespace

Result<void> write_encoding(PyObject* out, const PositionBytes& bytes, RowDtype dtype, const char* field,
                            const char* refusal) {
  if (length_of(out) == static_cast<Py_ssize_t>(bytes.size())) return assign_bytes(out, bytes);
  if (write_numpy_row(out, dtype, bytes)) return {};
  Result<Ref> row = item_at(out, 0);
  Result<Ref> target = row ? field_of_size(row->get(), field, bytes.size(), refusal) : std::move(row);
  if (!target) return fail(PyExc_TypeError, refusal);
  return assign_bytes(target->get(), bytes);
}

Result<void> write_row(PyObject* out, const TrainingRow& row) {
  if (length_of(out) == static_cast<Py_ssize_t>(row.record.size())) return assign_bytes(out, row.record);
  if (write_numpy_row(out, row.dtype, row.record)) return {};
  if (Result<Ref> first = item_at(out, 0)) {
    if (write_named_row(first->get(), row)) return {};
  }
  if (write_named_row(out, row)) return {};
  return fail(PyExc_TypeError, row.refusal);
}

Result<PositionBytes> read_encoding(PyObject* input, const char* field, const char* wrong_length,
                                    const char* refusal) {
  auto candidate = [&](int step) -> Result<Ref> {
    switch (step) {
      case 0: return Ref::borrow(input);
      case 1: return item_named(input, field);
      case 2: return item_at(input, 0).and_then([&](Ref row) { return item_named(row.get(), field); });
      default: return item_at(input, 0);
    }
  };
  for (int step = 0; step < 4; ++step) {
    Result<Ref> object = candidate(step);
    if (!object) continue;
    PositionBytes result{};
    Result<std::string> bytes = extract_bytes(object->get(), result.size());
    if (!bytes) continue;
    if (bytes->size() != result.size()) return fail(PyExc_ValueError, wrong_length);
    std::ranges::copy(*bytes, result.begin());
    return result;
  }
  return fail(PyExc_TypeError, refusal);
}

}  // namespace tavlon::py
