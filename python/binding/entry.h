#pragma once

#include "binding/arguments.h"
#include "binding/class_table.h"
#include "binding/convert.h"
#include "binding/error.h"
#include "binding/signature.h"

#include <Python.h>

#include <algorithm>
#include <array>
#include <concepts>
#include <new>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

// The entry points through which Python enters native code. Every entry follows one sequence:
// match the arguments to the parameters, test `self`'s type and (for unsendable classes) its
// owner thread, borrow it (shared for a member taking `const Native&`, exclusive for `Native&`),
// convert each argument in parameter order (a TypeError gets the parameter's name), call,
// build the result, release every borrow, and raise the failure if there was one.
namespace tavlon::py {

template <class... T>
struct TypeList {};

template <class F>
struct FunctionTraits;
template <class R, class... A>
struct FunctionTraits<R (*)(A...)> {
  using Args = TypeList<A...>;
};
template <class R, class... A>
struct FunctionTraits<R (*)(A...) noexcept> : FunctionTraits<R (*)(A...)> {};

template <class List>
struct SplitFirst;
template <class First, class... Rest>
struct SplitFirst<TypeList<First, Rest...>> {
  using Head = First;
  using Tail = TypeList<Rest...>;
};

template <class T>
constexpr bool is_result = false;
template <class T>
constexpr bool is_result<Result<T>> = true;

// A call's outcome as a Result, whether the member returns a value, a Result or nothing.
template <class Call>
auto normalized(Call&& call) {
  using R = std::invoke_result_t<Call>;
  if constexpr (std::is_void_v<R>) {
    call();
    return Result<void>();
  } else if constexpr (is_result<R>) {
    return call();
  } else {
    return Result<R>(call());
  }
}

// The call's outcome as a new Python object, `finish` turning a value into one.
template <class Finish, class Call>
Result<Ref> deliver(Finish&& finish, Call&& call) {
  auto outcome = normalized(std::forward<Call>(call));
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  if constexpr (std::is_void_v<typename decltype(outcome)::value_type>) {
    return Ref::borrow(Py_None);
  } else {
    return finish(std::move(*outcome));
  }
}

inline constexpr auto to_python_object = [](auto&& value) { return to_python(std::forward<decltype(value)>(value)); };

// Parameters that may be left out must have a type that can say so.
template <class T>
constexpr bool accepts_absent = std::same_as<T, PyObject*> || std::is_pointer_v<T>;
template <class T>
constexpr bool accepts_absent<std::optional<T>> = true;
template <class T, auto Default>
constexpr bool accepts_absent<Defaulted<T, Default>> = true;

template <const Signature& signature, class... Params>
consteval bool fits_signature(TypeList<Params...>) {
  if (signature.count != sizeof...(Params)) return false;
  std::size_t index = 0;
  return ((index++ < signature.required || accepts_absent<Params>) && ...);
}

template <std::size_t I, class... T>
using NthType = std::tuple_element_t<I, std::tuple<T...>>;

// Converts the matched arguments from parameter I on, in parameter order, then hands the
// holders to `call`. Each holder lives in the frame that made it, keeping the argument's borrow
// until the result is built.
template <const Signature& signature, std::size_t I, class... Params, class Call, class... Holders>
Result<Ref> convert_from(TypeList<Params...> params, [[maybe_unused]] PyObject* const* objects, Call& call,
                         Holders&... holders) {
  if constexpr (I == sizeof...(Params)) {
    return call(holders...);
  } else {
    using Param = NthType<I, Params...>;
    auto converted = FromPython<Param>::convert(objects[I]);
    if (!converted) [[unlikely]] {
      return std::unexpected(std::move(converted.error()).wrap_argument(signature.parameters[I]));
    }
    return convert_from<signature, I + 1>(params, objects, call, holders..., *converted);
  }
}

// Converts the matched arguments in parameter order, then calls Fn(lead..., arguments...).
template <auto Fn, const Signature& signature, class... Params, class Finish, class... Lead>
Result<Ref> convert_and_call(TypeList<Params...> params, PyObject* const* objects, Finish&& finish, Lead&... lead) {
  auto call = [&](auto&... holders) {
    return deliver(finish, [&] { return Fn(lead..., FromPython<Params>::get(holders)...); });
  };
  return convert_from<signature, 0>(params, objects, call);
}

// Reaches the value behind `self`, whose type the interpreter has already tested (a method
// descriptor, a property or a slot of the class is only ever called with an instance of it):
// owner-thread test, then the borrow the member's first parameter asks for, held while `use`
// runs.
template <class Native, class SelfParam, class Use>
auto with_self(PyObject* self, Use&& use) -> decltype(use(std::declval<SelfParam>())) {
  ClassObject<Native>* instance = as_class_object<Native>(self);
  if (auto owned = check_owner<Native>(instance); !owned) [[unlikely]] {
    return std::unexpected(std::move(owned.error()));
  }
  if constexpr (std::is_const_v<std::remove_reference_t<SelfParam>>) {
    if (!try_share(instance)) [[unlikely]] return std::unexpected(already_mutably_borrowed());
    const ScopedBorrow<Native, false> borrow(instance);
    return use(std::as_const(instance->value));
  } else {
    if (!try_take_exclusive(instance)) [[unlikely]] return std::unexpected(already_borrowed());
    const ScopedBorrow<Native, true> borrow(instance);
    return use(instance->value);
  }
}

// Runs an entry's body and hands its outcome to the interpreter: the new object, or null with
// the exception set.
template <class Body>
PyObject* run_entry(Body&& body) noexcept {
  try {
    Result<Ref> outcome = body();
    if (outcome) [[likely]] return outcome->release();
    std::move(outcome.error()).raise();
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  }
  return nullptr;
}

template <FixedString Doc>
struct Parsed {
  static constexpr Signature signature = parse_signature(Doc.view());
  static constexpr std::size_t SLOTS = std::max<std::size_t>(signature.count, 1);
};

template <FixedString Doc>
using Slots = std::array<PyObject*, Parsed<Doc>::SLOTS>;

// The common call, only positionals and as many as the signature allows: the slots are the
// arguments themselves, and the matcher (with its messages) is not needed.
template <FixedString Doc>
bool match_positionals(PyObject* const* args, Py_ssize_t nargs, Slots<Doc>& objects) {
  constexpr const Signature& signature = Parsed<Doc>::signature;
  if (nargs < static_cast<Py_ssize_t>(signature.required) || nargs > static_cast<Py_ssize_t>(signature.positional)) {
    return false;
  }
  for (std::size_t i = 0; i < Parsed<Doc>::SLOTS; ++i) {
    objects[i] = static_cast<Py_ssize_t>(i) < nargs ? args[i] : nullptr;
  }
  return true;
}

// The call's arguments matched to the parameters of Doc, which the member's `Params` must fit;
// `call` is the fast calling convention's arguments or a tuple with a dict.
template <FixedString Doc, class Params>
Result<Slots<Doc>> matched(std::string_view owner, std::string_view member, PyObject* const* args, Py_ssize_t nargsf,
                           PyObject* kwnames) {
  static_assert(fits_signature<Parsed<Doc>::signature>(Params{}), "the parameters must match the text signature");
  Slots<Doc> objects;
  if (kwnames == nullptr && match_positionals<Doc>(args, PyVectorcall_NARGS(nargsf), objects)) [[likely]] {
    return objects;
  }
  objects.fill(nullptr);
  if (auto matched = match_arguments(Parsed<Doc>::signature, {owner, member}, args, nargsf, kwnames, objects);
      !matched) {
    return std::unexpected(std::move(matched.error()));
  }
  return objects;
}

template <FixedString Doc, class Params>
Result<Slots<Doc>> matched(std::string_view owner, std::string_view member, PyObject* args, PyObject* kwargs) {
  static_assert(fits_signature<Parsed<Doc>::signature>(Params{}), "the parameters must match the text signature");
  Slots<Doc> objects;
  if (args != nullptr && (kwargs == nullptr || PyDict_GET_SIZE(kwargs) == 0) &&
      match_positionals<Doc>(&PyTuple_GET_ITEM(args, 0), PyTuple_GET_SIZE(args), objects)) [[likely]] {
    return objects;
  }
  objects.fill(nullptr);
  if (auto matched = match_arguments(Parsed<Doc>::signature, {owner, member}, args, kwargs, objects); !matched) {
    return std::unexpected(std::move(matched.error()));
  }
  return objects;
}

// A call without `self`: a module function (empty owner) or a class method.
template <FixedString Doc, auto Fn>
Result<Ref> call_without_self(std::string_view owner, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  using Params = typename FunctionTraits<decltype(Fn)>::Args;
  auto objects = matched<Doc, Params>(owner, Parsed<Doc>::signature.name, args, nargs, kwnames);
  if (!objects) [[unlikely]] return std::unexpected(std::move(objects.error()));
  return convert_and_call<Fn, Parsed<Doc>::signature>(Params{}, objects->data(), to_python_object);
}

template <FixedString Doc, auto Fn>
PyObject* function_entry(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return run_entry([&] { return call_without_self<Doc, Fn>("", args, nargs, kwnames); });
}

template <class Native, FixedString Doc, auto Fn>
PyObject* classmethod_entry(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return run_entry([&] { return call_without_self<Doc, Fn>(PyClass<Native>::name, args, nargs, kwnames); });
}

template <class Native, FixedString Doc, auto Fn>
PyObject* method_entry(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return run_entry([&]() -> Result<Ref> {
    using Split = SplitFirst<typename FunctionTraits<decltype(Fn)>::Args>;
    using Params = typename Split::Tail;
    auto objects = matched<Doc, Params>(PyClass<Native>::name, Parsed<Doc>::signature.name, args, nargs, kwnames);
    if (!objects) [[unlikely]] return std::unexpected(std::move(objects.error()));
    return with_self<Native, typename Split::Head>(self, [&](auto& value) {
      return convert_and_call<Fn, Parsed<Doc>::signature>(Params{}, objects->data(), to_python_object, value);
    });
  });
}

// `__new__`: the arguments come as a tuple and a dict; the new instance is of the class called.
template <class Native, FixedString Doc, auto Fn>
PyObject* new_entry(PyTypeObject* subtype, PyObject* args, PyObject* kwargs) {
  return run_entry([&]() -> Result<Ref> {
    using Params = typename FunctionTraits<decltype(Fn)>::Args;
    auto objects = matched<Doc, Params>(PyClass<Native>::name, "__new__", args, kwargs);
    if (!objects) [[unlikely]] return std::unexpected(std::move(objects.error()));
    auto create = [subtype](Native value) { return create_object<Native>(subtype, std::move(value)); };
    return convert_and_call<Fn, Parsed<Doc>::signature>(Params{}, objects->data(), create);
  });
}

// Calling the class itself: the same `__new__` reached through the fast calling convention, so
// no argument tuple is built. The class cannot be subclassed, so the class called is `type`.
template <class Native, FixedString Doc, auto Fn>
PyObject* new_vectorcall(PyObject* type, PyObject* const* args, std::size_t nargsf, PyObject* kwnames) {
  return run_entry([&]() -> Result<Ref> {
    using Params = typename FunctionTraits<decltype(Fn)>::Args;
    auto objects = matched<Doc, Params>(PyClass<Native>::name, "__new__", args, static_cast<Py_ssize_t>(nargsf),
                                        kwnames);
    if (!objects) [[unlikely]] return std::unexpected(std::move(objects.error()));
    auto create = [type](Native value) {
      return create_object<Native>(reinterpret_cast<PyTypeObject*>(type), std::move(value));
    };
    return convert_and_call<Fn, Parsed<Doc>::signature>(Params{}, objects->data(), create);
  });
}

// Slots taking only `self` (repr, str, int) and property getters.
template <class Native, auto Fn>
PyObject* unary_slot(PyObject* self) {
  using SelfParam = typename SplitFirst<typename FunctionTraits<decltype(Fn)>::Args>::Head;
  return run_entry([&] {
    return with_self<Native, SelfParam>(self, [](auto& value) {
      return deliver(to_python_object, [&] { return Fn(value); });
    });
  });
}

template <class Native, auto Get>
PyObject* getter_entry(PyObject* self, void*) {
  return unary_slot<Native, Get>(self);
}

// A setter converts the new value first and only then reaches `self`, exclusively.
template <class Native, FixedString Name, auto Set>
int setter_entry(PyObject* self, PyObject* new_value, void*) {
  using Split = SplitFirst<typename FunctionTraits<decltype(Set)>::Args>;
  using ValueParam = typename SplitFirst<typename Split::Tail>::Head;
  PyObject* outcome = run_entry([&]() -> Result<Ref> {
    if (new_value == nullptr) return fail(PyExc_AttributeError, "can't delete attribute");
    auto converted = FromPython<ValueParam>::convert(new_value);
    if (!converted) return std::unexpected(std::move(converted.error()).wrap_argument(Name.view()));
    return with_self<Native, typename Split::Head>(self, [&](auto& value) {
      return deliver(to_python_object, [&] { return Set(value, FromPython<ValueParam>::get(*converted)); });
    });
  });
  if (outcome == nullptr) return -1;
  Py_DECREF(outcome);
  return 0;
}


// Slots answering a C integer (hash, len); -1 is their failure marker.
template <class Native, auto Fn, class Integer>
Integer integer_slot(PyObject* self) {
  Integer answer = -1;
  PyObject* outcome = run_entry([&] {
    return with_self<Native, const Native&>(self, [&](const Native& value) {
      return deliver([&](auto integer) -> Result<Ref> {
        answer = static_cast<Integer>(integer);
        return Ref::borrow(Py_None);
      }, [&] { return Fn(value); });
    });
  });
  if (outcome == nullptr) return -1;
  Py_DECREF(outcome);
  return answer;
}

template <class Native, auto Fn>
Py_hash_t hash_slot(PyObject* self) {
  const Py_hash_t hash = integer_slot<Native, Fn, Py_hash_t>(self);
  // -1 means failure to the interpreter, so a value hashing to -1 hashes to -2, as ints do.
  return hash == -1 && PyErr_Occurred() == nullptr ? -2 : hash;
}

// Rich comparison (called only with an instance of the class as `self`): a `self` that cannot be reached, or an unknown operator, gives
// NotImplemented; Fn(self, other, op) reads the other operand its own way.
template <class Native, auto Fn>
PyObject* richcompare_slot(PyObject* self, PyObject* other, int op) {
  if (op < Py_LT || op > Py_GE) Py_RETURN_NOTIMPLEMENTED;
  ClassObject<Native>* instance = as_class_object<Native>(self);
  if (!check_owner<Native>(instance)) Py_RETURN_NOTIMPLEMENTED;
  auto borrow = SharedBorrow<Native>::take(instance);
  if (!borrow) Py_RETURN_NOTIMPLEMENTED;
  return run_entry([&] { return deliver(to_python_object, [&] { return Fn(borrow->value(), other, op); }); });
}

}  // namespace tavlon::py
