/*
 * Gives Python an object for a record node id that converts to and compares with plain integers.
 * Python sees the 0-based number, while the stored id is one higher: `RecordNodeId(5)` holds 6 and
 * equals 5.
 */
#include "classes/records/record_node_id.h"

#include <limits>
#include <optional>
#include <string>

#include "types/text_form.h"

namespace tavlon::py {
namespace {

Result<RecordNodeIdValue> make_node_id(std::uint64_t raw) {
  // The maximum itself is refused because adding 1 would overflow; the largest accepted value is
  // one below it. Whether a record has such a node isn't checked here.
  if (raw >= std::numeric_limits<RecordNodeId>::max()) return fail(PyExc_IndexError, "node_id out of range");
  return RecordNodeIdValue{static_cast<RecordNodeId>(raw + 1)};
}

std::uint64_t raw(const RecordNodeIdValue& value) { return node_index(value.id); }

std::string repr(const RecordNodeIdValue& value) { return format_text("RecordNodeId({})", raw(value)); }

// Equal to another id or an integer naming the same node; anything else is simply unequal, and
// the ordering operators are always false.
bool compare(const RecordNodeIdValue& self, PyObject* other, int op) {
  if (op != Py_EQ && op != Py_NE) return false;
  std::optional<std::uint64_t> theirs;
  if (auto instance = extract_ref<RecordNodeIdValue>(other)) {
    theirs = raw(instance->value());
  } else if (auto number = read_unsigned(other)) {
    theirs = *number;
  }
  // If `other` was neither an id nor a readable integer, `theirs` is empty, so `==` gives false
  // and `!=` gives true.
  const bool equal = theirs && raw(self) == *theirs;
  return op == Py_EQ ? equal : !equal;
}

}  // namespace

ClassRecord& PyClass<RecordNodeIdValue>::record() {
  static ClassRecord record(ClassDef<RecordNodeIdValue>()
                                .constructor<"RecordNodeId(raw)", &make_node_id>()
                                .property<"raw", &raw>()
                                .int_conversion<&raw>()
                                .index_conversion<&raw>()
                                .richcompare<&compare>()
                                .repr<&repr>()
                                .spec());
  return record;
}

}  // namespace tavlon::py
