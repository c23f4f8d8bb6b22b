/*
 * Lets Python create, read and edit the engine data of a move, and reads the same data from a
 * plain dict. The fixed numbers are optional fields of EngineInfo, while the wall time and latency
 * delta are ordinary entries in its extras map, reached through properties. Values from Python
 * pass through extract_extra_value, which decides the stored kind; extra_value_to_py takes the way
 * back. Readers collect their result in a local object, so an error midway hands out nothing
 * half-filled.
 */
#include "classes/records/engine_info.h"

#include "binding/class_def.h"
#include "binding/dict_builder.h"
#include "binding/dict_items.h"
#include "classes/records/optional_repr.h"
#include "types/text_form.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tavlon::py {
namespace {

using Extras = decltype(EngineInfo::extras);

// The two time values live in the extras under a key of their own, with an alternative key
// that other tools write.
struct TimeKeys {
  std::string_view key;
  std::string_view alternative;
};
// These need static storage, because time_extra and set_time_extra take them as reference template
// arguments.
constexpr TimeKeys WALL_TIME{"wall_time_ms", "arena.wall_time_ms"};
constexpr TimeKeys LATENCY_DELTA{"latency_delta_ms", "arena.latency_delta_ms"};

// The keys strict mode accepts. The time keys are not among them: in a dict they belong inside
// "extras".
constexpr std::array<std::string_view, 5> DICT_KEYS{"eval", "depth", "nodes", "seldepth", "extras"};

Result<Ref> extra_value_to_py(const EngineExtraValue& value) {
  return std::visit(
      [](const auto& held) -> Result<Ref> {
        using Held = std::decay_t<decltype(held)>;
        // Doubles are turned into a Python float directly; the other kinds go through the general
        // to_python conversion.
        if constexpr (std::is_same_v<Held, double>) {
          return checked(PyFloat_FromDouble(held));
        } else {
          return to_python(held);
        }
      },
      value);
}

// A missing score stays missing and does not become a score of 0.
std::optional<EngineEval> eval_of(std::optional<int32_t> score) {
  if (!score) return std::nullopt;
  return EngineEval::from_score(*score);
}

// Both keys are erased before the value is written. If only the main key went, setting None on
// extras that hold "arena.wall_time_ms": 5 would leave the getter still returning 5.
void set_time_extra(Extras& extras, const TimeKeys& keys, std::optional<int64_t> value) {
  extras.erase(std::string(keys.key));
  extras.erase(std::string(keys.alternative));
  if (value) extras.insert_or_assign(std::string(keys.key), *value);
}

// The value under the key, else under the alternative; one of another kind reads as None.
template <const TimeKeys& keys>
std::optional<int64_t> time_extra(const EngineInfo& info) {
  // The first key that is present decides. A text under the main key gives None even when the
  // alternative holds an integer.
  for (std::string_view key : {keys.key, keys.alternative}) {
    const auto found = info.extras.find(std::string(key));
    if (found == info.extras.end()) continue;
    if (const auto* integer = std::get_if<int64_t>(&found->second)) return *integer;
    return std::nullopt;
  }
  return std::nullopt;
}

// Fixes the keys at compile time, which gives the property a setter with the plain (info, value)
// form.
template <const TimeKeys& keys>
void set_time_extra(EngineInfo& info, std::optional<int64_t> value) {
  set_time_extra(info.extras, keys, value);
}

Result<EngineInfo> make_engine_info(std::optional<int32_t> eval, std::optional<uint16_t> depth,
                                    std::optional<uint64_t> nodes, std::optional<uint16_t> seldepth,
                                    std::optional<int64_t> wall_time_ms, std::optional<int64_t> latency_delta_ms,
                                    PyObject* extras) {
  // Designated initialisers have to follow the order in which EngineInfo declares its fields,
  // which is why eval stands last.
  EngineInfo info{.nodes = nodes, .extras = {}, .depth = depth, .seldepth = seldepth, .eval = eval_of(eval)};
  set_time_extra(info.extras, WALL_TIME, wall_time_ms);
  set_time_extra(info.extras, LATENCY_DELTA, latency_delta_ms);
  // The extras come last, so an entry under a time key replaces the keyword's value.
  if (extras != nullptr && extras != Py_None) {
    auto read = extract_engine_extras(extras);
    if (!read) return std::unexpected(std::move(read.error()));
    // Entries are merged one by one, so keyword values under other keys survive. With
    // wall_time_ms=5 and extras {"arena.wall_time_ms": 7} both entries are kept and the property
    // reads 5, as the main key is looked up first.
    for (auto& [key, value] : *read) info.extras.insert_or_assign(key, std::move(value));
  }
  return info;
}

// Hands out 16 bits while the setter accepts 32; EngineEval::from_score stands between the two and
// decides what is stored.
std::optional<int16_t> eval_value(const EngineInfo& info) {
  if (!info.eval) return std::nullopt;
  return info.eval->value;
}
void set_eval(EngineInfo& info, std::optional<int32_t> score) { info.eval = eval_of(score); }

template <auto field>
auto get_field(const EngineInfo& info) {
  return info.*field;
}
// The parameter type is taken from the field itself. For an optional field, None from Python
// therefore clears it.
template <auto field>
void set_field(EngineInfo& info, std::remove_cvref_t<decltype(info.*field)> value) {
  info.*field = value;
}

// The dict is built anew on each read, so editing it does not reach the EngineInfo; set_extra or
// assigning to extras does.
Result<Ref> extras_dict(const EngineInfo& info) { return extras_to_dict(info.extras); }

// Read whole before anything changes, so a failed assignment keeps the old extras.
Result<void> set_extras(EngineInfo& info, PyObject* value) {
  if (value == Py_None) {
    info.extras.clear();
    return {};
  }
  return extract_engine_extras(value).transform([&](Extras read) { info.extras = std::move(read); });
}

// The value is read before the map is touched, so one of a wrong kind leaves an existing entry
// under the key as it was.
Result<void> set_extra(EngineInfo& info, std::string key, PyObject* value) {
  return extract_extra_value(value).transform(
      [&](EngineExtraValue read) { info.extras.insert_or_assign(std::move(key), std::move(read)); });
}

Result<Ref> remove_extra(EngineInfo& info, std::string key) {
  const auto found = info.extras.find(key);
  // A missing key gives None and no KeyError, so removing twice does no harm.
  if (found == info.extras.end()) return Ref::borrow(Py_None);
  // Converted before the erase, which destroys the stored value. If the conversion fails, the
  // entry stays in the map.
  Result<Ref> removed = extra_value_to_py(found->second);
  if (removed) info.extras.erase(found);
  return removed;
}

void clear_extras(EngineInfo& info) { info.extras.clear(); }

// Shows the four number fields only; the extras, and with them the two times, are left out.
std::string engine_info_repr(const EngineInfo& info) {
  return format_text("EngineInfo(eval={}, depth={}, nodes={}, seldepth={})", optional_repr(eval_value(info)),
                     optional_repr(info.depth), optional_repr(info.nodes), optional_repr(info.seldepth));
}

template <class T>
Result<std::optional<T>> read_dict_number(PyObject* dict, const char* key) {
  Result<Ref> item = dict_get_item(dict, key);
  if (!item) return std::unexpected(std::move(item.error()));
  // An empty Ref means that the key is absent, which counts the same as an explicit None.
  if (!*item || item->get() == Py_None) return std::nullopt;
  auto number = FromPython<T>::convert(item->get());
  // The converter's own error is replaced by a TypeError that names the key, whatever the reason
  // for the failure.
  if (!number) return fail(PyExc_TypeError, format_text("engine_info dict: '{}' must be int or None", key));
  return *number;
}

// Looks at the keys only. It runs before any value is read, so an unknown key is reported ahead of
// a bad value.
Result<void> check_strict_engine_info_keys(PyObject* dict) {
  return for_each_dict_item(dict, [](PyObject* key, PyObject*) -> Result<void> {
    if (!PyUnicode_Check(key)) return fail(PyExc_TypeError, "engine_info dict keys must be str");
    Result<std::string_view> text = read_str(key);
    if (!text) return std::unexpected(std::move(text.error()));
    if (std::ranges::find(DICT_KEYS, *text) == DICT_KEYS.end()) {
      return fail(PyExc_ValueError, format_text("engine_info dict: unknown key '{}' in strict mode", *text));
    }
    return {};
  });
}

Result<EngineInfo> read_engine_info_dict(PyObject* dict, bool strict) {
  if (strict) {
    if (auto keys = check_strict_engine_info_keys(dict); !keys) return std::unexpected(std::move(keys.error()));
  }
  // The fields are read in a fixed order and the first failure ends the reading, so of several bad
  // values the earliest in this order is reported. Without strict mode, other keys are simply not
  // looked up.
  EngineInfo info;
  auto score = read_dict_number<int32_t>(dict, "eval");
  if (!score) return std::unexpected(std::move(score.error()));
  info.eval = eval_of(*score);
  auto depth = read_dict_number<uint16_t>(dict, "depth");
  if (!depth) return std::unexpected(std::move(depth.error()));
  info.depth = *depth;
  auto nodes = read_dict_number<uint64_t>(dict, "nodes");
  if (!nodes) return std::unexpected(std::move(nodes.error()));
  info.nodes = *nodes;
  auto seldepth = read_dict_number<uint16_t>(dict, "seldepth");
  if (!seldepth) return std::unexpected(std::move(seldepth.error()));
  info.seldepth = *seldepth;
  Result<Ref> extras_object = dict_get_item(dict, "extras");
  if (!extras_object) return std::unexpected(std::move(extras_object.error()));
  if (*extras_object && extras_object->get() != Py_None) {
    auto read = extract_engine_extras(extras_object->get());
    if (!read) return std::unexpected(std::move(read.error()));
    info.extras = std::move(*read);
  }
  return info;
}

}  // namespace

Result<EngineExtraValue> extract_extra_value(PyObject* object) {
  // bool has to come first: in Python it is a subclass of int, so True would otherwise be stored
  // as the integer 1.
  if (PyBool_Check(object)) return EngineExtraValue(object == Py_True);
  // Each attempt's own error is dropped: the kinds are tried in turn.
  if (auto integer = read_signed(object)) return EngineExtraValue(*integer);
  // PyFloat_AsDouble takes floats and also objects with __float__ or __index__. An int that
  // read_signed turned down can thus still be stored, as a double.
  if (!PyUnicode_Check(object)) {
    const double number = PyFloat_AsDouble(object);
    // -1.0 is both a possible value and the error signal, so only a pending exception tells them
    // apart. It has to be cleared, or it would stay set while this function goes on to its own
    // TypeError.
    if (number == -1.0 && PyErr_Occurred() != nullptr) {
      PyErr_Clear();
    } else {
      // Infinities and NaN did convert, so they are refused as a bad value and not as a bad type.
      if (!std::isfinite(number)) return fail(PyExc_ValueError, "extras float values must be finite");
      return EngineExtraValue(number);
    }
  }
  if (PyUnicode_Check(object)) {
    return read_str(object).transform([](std::string_view text) { return EngineExtraValue(std::string(text)); });
  }
  return fail(PyExc_TypeError, "extras values must be str, int, float, or bool");
}

// Entries gather in a local map that is returned only when all of them were read; one bad key or
// value fails the whole dict.
Result<Extras> extract_engine_extras(PyObject* object) {
  if (!PyDict_Check(object)) return fail(PyExc_TypeError, "extras must be dict[str, str|int|float|bool]");
  Extras extras;
  auto read = for_each_dict_item(object, [&](PyObject* key, PyObject* value) -> Result<void> {
    if (!PyUnicode_Check(key)) return fail(PyExc_TypeError, "extras keys must be str");
    Result<std::string_view> text = read_str(key);
    if (!text) return std::unexpected(std::move(text.error()));
    // The map needs a string of its own, as the view does not own the key's text.
    std::string key_text(*text);
    return extract_extra_value(value).transform(
        [&](EngineExtraValue extra) { extras.insert_or_assign(std::move(key_text), std::move(extra)); });
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return extras;
}

Result<EngineInfo> extract_engine_info(PyObject* object, bool strict) {
  // An instance is copied as it stands, so the strict flag matters only for dicts.
  if (auto instance = extract_ref<EngineInfo>(object)) return instance->value();
  if (PyDict_Check(object)) return read_engine_info_dict(object, strict);
  return fail(PyExc_TypeError, "engine_info must be EngineInfo or dict");
}

Result<Ref> extras_to_dict(const Extras& extras) { return dict_from_map(extras, extra_value_to_py); }

// Because the two time properties work on the extras, their values also appear in the extras dict,
// and clear_extras() removes them.
ClassRecord& PyClass<EngineInfo>::record() {
  static ClassRecord record(
      ClassDef<EngineInfo>()
          .constructor<"EngineInfo(eval=None, depth=None, nodes=None, seldepth=None, wall_time_ms=None, "
                       "latency_delta_ms=None, extras=None)",
                       &make_engine_info>()
          .property<"eval", &eval_value, &set_eval>()
          .property<"depth", &get_field<&EngineInfo::depth>, &set_field<&EngineInfo::depth>>()
          .property<"nodes", &get_field<&EngineInfo::nodes>, &set_field<&EngineInfo::nodes>>()
          .property<"seldepth", &get_field<&EngineInfo::seldepth>, &set_field<&EngineInfo::seldepth>>()
          .property<"wall_time_ms", &time_extra<WALL_TIME>, &set_time_extra<WALL_TIME>, "value">()
          .property<"latency_delta_ms", &time_extra<LATENCY_DELTA>, &set_time_extra<LATENCY_DELTA>, "value">()
          .property<"extras", &extras_dict, &set_extras>()
          .method<"set_extra($self, key, value)", &set_extra>()
          .method<"remove_extra($self, key)", &remove_extra>()
          .method<"clear_extras($self)", &clear_extras>()
          .repr<&engine_info_repr>()
          .spec());
  return record;
}

}  // namespace tavlon::py
