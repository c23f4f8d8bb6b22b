#include "ext/record_rows.h"

#include "binding/class_def.h"
#include "classes/records/record.h"
#include "ext/row_skip_key.h"
#include "training/csa_hcpe_rows.h"
#include "training/hcpe_export.h"
#include "training/psv_export.h"

#include <cstring>
#include <tuple>
#include <utility>

namespace tavlon::py {
namespace {

// The rows' bytes one after another, written straight into one new bytes object.
template <class Row>
Result<Ref> joined_rows(const std::vector<Row>& rows) {
  constexpr std::size_t size = std::tuple_size_v<decltype(std::declval<const Row&>().bytes())>;
  Result<Ref> bytes = checked(PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(rows.size() * size)));
  if (!bytes) return bytes;
  char* out = PyBytes_AS_STRING(bytes->get());
  for (const Row& row : rows) {
    std::memcpy(out, row.bytes().data(), size);
    out += size;
  }
  return bytes;
}

// The rows made, or the key of why the record is skipped.
template <class Row>
Result<Ref> rows_or_skip(const Record& record, const std::expected<std::vector<Row>, RowSkip>& rows) {
  if (!rows) return row_skip_key(rows.error(), record.result());
  return joined_rows(*rows);
}

Result<Ref> hcpe_rows(const Record& record) { return rows_or_skip(record, hcpe_command_rows(record)); }
Result<Ref> psv_rows(const Record& record) { return rows_or_skip(record, psv_command_rows(record)); }

// The record Record.from_csa_str reads, or its ValueError, with hcpe_rows of that record.
Result<Ref> csa_hcpe_rows(std::string_view text) {
  auto read = read_csa_hcpe_rows(text);
  if (!read) return fail(PyExc_ValueError, to_string(read.error()));
  Result<Ref> rows = rows_or_skip(read->record, read->rows);
  if (!rows) return rows;
  return to_python(std::tuple{std::move(read->record), std::move(*rows)});
}

}  // namespace

Result<void> register_record_rows(PyObject* module) {
  return add_function<"hcpe_rows(record)", &hcpe_rows>(module)
      .and_then([&] { return add_function<"psv_rows(record)", &psv_rows>(module); })
      .and_then([&] { return add_function<"csa_hcpe_rows(text)", &csa_hcpe_rows>(module); });
}

}  // namespace tavlon::py
