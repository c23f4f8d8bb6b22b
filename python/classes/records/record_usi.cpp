#include "classes/records/record.h"

#include "records/formats/usi/usi_record.h"

namespace tavlon::py {
namespace {

std::unexpected<Error> usi_failure(const UsiRecordError& error) { return fail(PyExc_ValueError, to_string(error)); }

Result<Record> from_usi_position(std::string_view position, Defaulted<bool, false> allow_special_tokens) {
  auto record = record_from_usi_position(position, allow_special_tokens.value);
  if (!record) return usi_failure(record.error());
  return std::move(*record);
}

Result<std::string> to_usi_position(const Record& record, Defaulted<bool, false> include_special_tokens) {
  auto command = record_to_usi_position(record, include_special_tokens.value);
  if (!command) return usi_failure(command.error());
  return std::move(*command);
}

}  // namespace

void add_record_usi_members(ClassDef<Record>& record) {
  record.classmethod<"from_usi_position($cls, position, *, allow_special_tokens=False)", &from_usi_position>()
      .method<"to_usi_position($self, *, include_special_tokens=False)", &to_usi_position>();
}

}  // namespace tavlon::py
