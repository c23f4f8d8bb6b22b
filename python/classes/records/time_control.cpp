/*
 * Implements the Python class TimeControl and reads time controls from the other forms a caller
 * may pass. extract_time_control looks at the object's type and hands text to read_spec and a dict
 * to read_dict, while time_control_to_dict goes the other way. The dict reader and writer share
 * the DICT_FIELDS table, so their keys cannot drift apart. The class offers no setters, so Python
 * code makes a new object to change a value.
 */
#include "classes/records/time_control.h"

#include "binding/class_def.h"
#include "binding/dict_builder.h"
#include "binding/dict_items.h"
#include "types/text_form.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tavlon::py {
namespace {

// Pairs a dict key with a pointer to the member it fills, which lets one loop serve all the
// fields. A new field in the dict form needs only a new row in the table.
struct DictField {
  const char* key;
  uint32_t TimeControl::*field;
};

// The dict form's keys in the order they are read and written.
constexpr DictField DICT_FIELDS[] = {
    {"base_seconds", &TimeControl::base_seconds},
    {"byoyomi_seconds", &TimeControl::byoyomi_seconds},
    {"increment_seconds", &TimeControl::increment_seconds},
};

std::unexpected<Error> invalid_spec() { return fail(PyExc_ValueError, "invalid time control spec"); }

// Serves both the from_spec class method and the text branch of extract_time_control, so a bad
// spec gives the same ValueError in each.
Result<TimeControl> read_spec(std::string_view spec) {
  if (auto value = TimeControl::from_spec(spec)) return *value;
  return invalid_spec();
}

Result<TimeControl> read_dict(PyObject* dict) {
  TimeControl value;
  for (const DictField& entry : DICT_FIELDS) {
    Result<Ref> item = dict_get_item(dict, entry.key);
    // A failed lookup and a missing key are different: the first carries an error and ends the
    // read, the second is a success with an empty Ref, which leaves the field at its default.
    if (!item) return std::unexpected(std::move(item.error()));
    if (!*item) continue;
    // The conversion's own error says less than the key's message.
    auto seconds = FromPython<uint32_t>::convert(item->get());
    // Whatever made the conversion fail, the caller gets a TypeError naming the key, such as
    // "'byoyomi_seconds' must be int".
    if (!seconds) return fail(PyExc_TypeError, format_text("'{}' must be int", entry.key));
    value.*entry.field = *seconds;
  }
  return value;
}

TimeControl make_time_control(uint32_t base_seconds, uint32_t byoyomi_seconds, uint32_t increment_seconds) {
  return {base_seconds, byoyomi_seconds, increment_seconds};
}

// Parses and prints again, so specs that parse to equal values come out as the same text, and an
// invalid one is raised instead of being passed through.
Result<std::string> normalize_spec(std::string_view spec) {
  return read_spec(spec).transform([](const TimeControl& value) { return value.to_spec(); });
}

// The member is a template argument so that each property gets its own function address to bind.
template <uint32_t TimeControl::*field>
uint32_t seconds(const TimeControl& value) {
  return value.*field;
}

std::string to_spec(const TimeControl& value) { return value.to_spec(); }

std::string time_control_repr(const TimeControl& value) {
  return format_text("TimeControl(base_seconds={}, byoyomi_seconds={}, increment_seconds={})", value.base_seconds,
                     value.byoyomi_seconds, value.increment_seconds);
}

}  // namespace

Result<std::optional<TimeControl>> extract_time_control(PyObject* object) {
  // None is a successful answer holding no time control, which callers must keep apart from an
  // error.
  if (object == Py_None) return std::nullopt;
  if (auto instance = extract_ref<TimeControl>(object)) return instance->value();
  // The readers give a plain TimeControl; this wraps it in the optional that the return type asks
  // for.
  auto present = [](TimeControl value) { return std::optional<TimeControl>(value); };
  if (PyUnicode_Check(object)) {
    // A text that is not even UTF-8 (a lone surrogate) is no spec either.
    Result<std::string_view> text = read_str(object);
    if (!text) return invalid_spec();
    return read_spec(*text).transform(present);
  }
  if (PyDict_Check(object)) return read_dict(object).transform(present);
  return fail(PyExc_TypeError, "time control must be TimeControl, str, dict, or None");
}

Result<Ref> time_control_to_dict(const TimeControl& value) {
  DictBuilder dict;
  // Nothing is tested inside the loop; the outcome, dict or error, is taken from finish(). For
  // 600, 30 and 0 the zero increment is written too, so the dict has all its keys.
  for (const DictField& entry : DICT_FIELDS) dict.set(entry.key, value.*entry.field);
  return dict.finish();
}

ClassRecord& PyClass<TimeControl>::record() {
  static ClassRecord record(
      ClassDef<TimeControl>()
          .constructor<"TimeControl(base_seconds, byoyomi_seconds, increment_seconds)", &make_time_control>()
          .property<"base_seconds", &seconds<&TimeControl::base_seconds>>()
          .property<"byoyomi_seconds", &seconds<&TimeControl::byoyomi_seconds>>()
          .property<"increment_seconds", &seconds<&TimeControl::increment_seconds>>()
          .method<"to_spec($self)", &to_spec>()
          .classmethod<"from_spec($cls, spec)", &read_spec>()
          .classmethod<"normalize_spec($cls, spec)", &normalize_spec>()
          .repr<&time_control_repr>()
          .spec());
  return record;
}

}  // namespace tavlon::py
