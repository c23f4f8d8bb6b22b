#pragma once

#include "binding/class_table.h"
#include "binding/error.h"

#include <Python.h>

#include <concepts>
#include <cstdint>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavlon::py {

// Reading an argument of C++ type T: convert(object) gives a holder that lives for the call
// (keeping any borrow), get(holder) the value the member receives. `object` is null when an
// optional parameter was not given. The parameter type chooses the conversion:
//   PyObject*            the object itself (borrowed; null when not given)
//   integers             the interpreter's integer conversion, range-checked
//   bool, double         a bool; a float or anything with __float__
//   std::string_view     a str, as UTF-8 (std::string: a copy; StrArgument: with the object)
//   const Native&        an instance of a bound class, shared borrow for the call
//   const Native*        None (nullptr) or an instance, shared borrow for the call
//   std::optional<T>     None or not given: nullopt; else T
template <class T>
struct FromPython;

Error out_of_range_integer();
Result<std::int64_t> read_signed(PyObject* object);
Result<std::uint64_t> read_unsigned(PyObject* object);

template <>
struct FromPython<PyObject*> {
  using Holder = PyObject*;
  static Result<Holder> convert(PyObject* object) { return object; }
  static PyObject* get(Holder holder) { return holder; }
};

template <std::integral T>
  requires(!std::same_as<T, bool>)
struct FromPython<T> {
  using Holder = T;
  static Result<T> convert(PyObject* object) {
    if constexpr (std::is_signed_v<T>) {
      return read_signed(object).and_then([](std::int64_t value) -> Result<T> {
        if (!std::in_range<T>(value)) return std::unexpected(out_of_range_integer());
        return static_cast<T>(value);
      });
    } else {
      return read_unsigned(object).and_then([](std::uint64_t value) -> Result<T> {
        if (!std::in_range<T>(value)) return std::unexpected(out_of_range_integer());
        return static_cast<T>(value);
      });
    }
  }
  static T get(Holder holder) { return holder; }
};

template <>
struct FromPython<bool> {
  using Holder = bool;
  static Result<bool> convert(PyObject* object);
  static bool get(Holder holder) { return holder; }
};

template <>
struct FromPython<double> {
  using Holder = double;
  static Result<double> convert(PyObject* object);
  static double get(Holder holder) { return holder; }
};

Result<std::string_view> read_str(PyObject* object);

template <>
struct FromPython<std::string_view> {
  using Holder = std::string_view;
  static Result<std::string_view> convert(PyObject* object) { return read_str(object); }
  static std::string_view get(Holder holder) { return holder; }
};

template <>
struct FromPython<std::string> {
  using Holder = std::string;
  static Result<std::string> convert(PyObject* object) {
    return read_str(object).transform([](std::string_view text) { return std::string(text); });
  }
  static std::string get(Holder& holder) { return std::move(holder); }
};

// A str argument with its object, for members that also need the interpreter's own text
// operations (Unicode case mapping, character properties).
struct StrArgument {
  PyObject* object;
  std::string_view text;
};

template <>
struct FromPython<StrArgument> {
  using Holder = StrArgument;
  static Result<StrArgument> convert(PyObject* object) {
    return read_str(object).transform([object](std::string_view text) { return StrArgument{object, text}; });
  }
  static StrArgument get(Holder holder) { return holder; }
};

template <RecordedClass Native>
struct FromPython<const Native&> {
  using Holder = SharedBorrow<Native>;
  static Result<Holder> convert(PyObject* object) { return extract_ref<Native>(object); }
  static const Native& get(const Holder& holder) { return holder.value(); }
};

template <RecordedClass Native>
struct FromPython<const Native*> {
  using Holder = std::optional<SharedBorrow<Native>>;
  static Result<Holder> convert(PyObject* object) {
    if (object == nullptr || object == Py_None) return Holder();
    return extract_ref<Native>(object).transform([](SharedBorrow<Native> borrow) { return Holder(std::move(borrow)); });
  }
  static const Native* get(const Holder& holder) { return holder ? &holder->value() : nullptr; }
};

// A parameter with a default: `Default` when the argument is not given, else T's conversion
// (so None is refused like any other object T does not accept).
template <class T, auto Default>
struct Defaulted {
  T value = Default;
};

template <class T, auto Default>
struct FromPython<Defaulted<T, Default>> {
  using Inner = FromPython<T>;
  using Holder = std::optional<typename Inner::Holder>;
  static Result<Holder> convert(PyObject* object) {
    if (object == nullptr) return Holder();
    return Inner::convert(object).transform([](auto inner) { return Holder(std::move(inner)); });
  }
  static Defaulted<T, Default> get(Holder& holder) {
    if (!holder) return {};
    return {Inner::get(*holder)};
  }
};

template <class T>
struct FromPython<std::optional<T>> {
  using Inner = FromPython<T>;
  using Holder = std::optional<typename Inner::Holder>;
  static Result<Holder> convert(PyObject* object) {
    if (object == nullptr || object == Py_None) return Holder();
    return Inner::convert(object).transform([](auto inner) { return Holder(std::move(inner)); });
  }
  static std::optional<T> get(Holder& holder) {
    if (!holder) return std::nullopt;
    return Inner::get(*holder);
  }
};

// Turning a member's result into a new Python object. Ref is handed over as it is; bound
// classes become new instances; std::nullopt becomes None; a std::tuple becomes a tuple.
template <class T>
struct ToPython;

template <>
struct ToPython<Ref> {
  static Result<Ref> convert(Ref value) { return value; }
};

template <>
struct ToPython<bool> {
  static Result<Ref> convert(bool value) { return Ref::steal(PyBool_FromLong(value ? 1 : 0)); }
};

template <std::integral T>
  requires(!std::same_as<T, bool>)
struct ToPython<T> {
  static Result<Ref> convert(T value) {
    if constexpr (std::is_signed_v<T>) {
      return checked(PyLong_FromLongLong(value));
    } else {
      return checked(PyLong_FromUnsignedLongLong(value));
    }
  }
};

Result<Ref> make_str(std::string_view text);

template <>
struct ToPython<std::string> {
  static Result<Ref> convert(const std::string& value) { return make_str(value); }
};

template <>
struct ToPython<std::string_view> {
  static Result<Ref> convert(std::string_view value) { return make_str(value); }
};

template <RecordedClass Native>
struct ToPython<Native> {
  static Result<Ref> convert(Native value) { return create_object<Native>(std::move(value)); }
};

template <class T>
struct ToPython<std::optional<T>> {
  static Result<Ref> convert(std::optional<T> value) {
    if (!value) return Ref::borrow(Py_None);
    return ToPython<T>::convert(std::move(*value));
  }
};

template <class T>
Result<Ref> to_python(T&& value) {
  return ToPython<std::remove_cvref_t<T>>::convert(std::forward<T>(value));
}

template <class... T>
struct ToPython<std::tuple<T...>> {
  static Result<Ref> convert(std::tuple<T...> values) {
    Result<Ref> tuple = checked(PyTuple_New(sizeof...(T)));
    if (!tuple) return tuple;
    std::optional<Error> failure;
    Py_ssize_t index = 0;
    std::apply([&](auto&... items) {
      ([&] {
        if (failure) return;
        Result<Ref> item = to_python(std::move(items));
        if (item) {
          PyTuple_SET_ITEM(tuple->get(), index++, item->release());
        } else {
          failure.emplace(std::move(item.error()));
        }
      }(), ...);
    }, values);
    if (failure) return std::unexpected(std::move(*failure));
    return tuple;
  }
};

// A new list holding one converted object per item, in order. Items of a bound class are made
// straight from its type, looked up once per list, the free list's blocks first (move lists
// are made and dropped by the hundred).
template <class Range>
Result<Ref> create_list(const Range& items) {
  using Item = std::remove_cvref_t<std::ranges::range_reference_t<const Range&>>;
  Result<Ref> list = checked(PyList_New(static_cast<Py_ssize_t>(std::ranges::size(items))));
  if (!list) return list;
  Py_ssize_t index = 0;
  if constexpr (RecordedClass<Item>) {
    PyTypeObject* type = type_object<Item>();
    const bool reuse = keeps_free_list<Item> && is_known_type<Item>(type);
    for (auto&& item : items) {
      PyObject* object = allocate_instance<Item>(type, reuse);
      if (object == nullptr) [[unlikely]] return fail_fetched();
      init_instance<Item>(object, item);
      PyList_SET_ITEM(list->get(), index++, object);
    }
  } else {
    for (auto&& item : items) {
      Result<Ref> object = to_python(item);
      if (!object) return object;
      PyList_SET_ITEM(list->get(), index++, object->release());
    }
  }
  return list;
}

template <class T>
struct ToPython<std::vector<T>> {
  static Result<Ref> convert(const std::vector<T>& values) { return create_list(values); }
};

}  // namespace tavlon::py
