#pragma once

#include "binding/class_table.h"
#include "binding/compare.h"
#include "binding/convert.h"
#include "binding/entry.h"
#include "binding/registry.h"
#include "binding/signature.h"

#include <Python.h>

#include <string>
#include <type_traits>

namespace tavlon::py {

template <class Function>
PyCFunction as_method(Function* function) {
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

template <class Function>
void* as_slot(Function* function) {
  return reinterpret_cast<void*>(function);
}

// The declaration of a class: what a class file lists, once, in its PyClass<Native>::record():
//
//   ClassRecord& PyClass<Move>::record() {
//     static ClassRecord record(ClassDef<Move>()
//                                   .constructor<"Move(value)", &make_move>()
//                                   .method<"to_usi($self)", &to_usi>()
//                                   .classmethod<"from_usi($cls, usi)", &from_usi>()
//                                   .property<"value", &value>()
//                                   .repr<&repr>()
//                                   .constant("MOVE_NONE", Move::NONE)
//                                   .spec());
//     return record;
//   }
//
// Members are plain functions; their parameter types choose the conversions (convert.h), a
// method's first parameter chooses the borrow (`const Native&` shared, `Native&` exclusive),
// and the text signature is both the documentation and the parameter list.
template <RecordedClass Native>
class ClassDef {
 public:
  ClassDef() {
    spec_.name = PyClass<Native>::name;
    spec_.qualified_name = std::string("builtins.") + PyClass<Native>::name;
    spec_.basic_size = static_cast<Py_ssize_t>(sizeof(ClassObject<Native>));
    spec_.slots.push_back({Py_tp_dealloc, as_slot(&dealloc<Native>)});
  }

  // `__new__`; its text signature (and any text after it) is the class's documentation.
  template <FixedString Doc, auto Fn>
  ClassDef& constructor() {
    spec_.doc = DocText<Doc>::c_str();
    spec_.has_constructor = true;
    spec_.slots.push_back({Py_tp_new, as_slot(&new_entry<Native, Doc, Fn>)});
    return *this;
  }

  template <FixedString Doc, auto Fn>
  ClassDef& method() {
    spec_.methods.push_back({DocText<Doc>::NAME.data(), as_method(&method_entry<Native, Doc, Fn>),
                             METH_FASTCALL | METH_KEYWORDS, DocText<Doc>::c_str()});
    return *this;
  }

  template <FixedString Doc, auto Fn>
  ClassDef& classmethod() {
    spec_.methods.push_back({DocText<Doc>::NAME.data(), as_method(&classmethod_entry<Native, Doc, Fn>),
                             METH_FASTCALL | METH_KEYWORDS | METH_CLASS, DocText<Doc>::c_str()});
    return *this;
  }

  template <FixedString Name, auto Get>
  ClassDef& property() {
    spec_.properties.push_back({Name.chars, &getter_entry<Native, Get>, nullptr, nullptr, nullptr});
    return *this;
  }

  // A settable property; a wrong type of the new value is reported under `Argument`.
  template <FixedString Name, auto Get, auto Set, FixedString Argument = Name>
  ClassDef& property() {
    spec_.properties.push_back(
        {Name.chars, &getter_entry<Native, Get>, &setter_entry<Native, Argument, Set>, nullptr, nullptr});
    return *this;
  }

  template <auto Fn>
  ClassDef& repr() {
    return slot(Py_tp_repr, as_slot(&unary_slot<Native, Fn>));
  }
  template <auto Fn>
  ClassDef& str() {
    return slot(Py_tp_str, as_slot(&unary_slot<Native, Fn>));
  }
  template <auto Fn>
  ClassDef& int_conversion() {
    return slot(Py_nb_int, as_slot(&unary_slot<Native, Fn>));
  }
  // __index__, so that instances serve wherever the interpreter wants an integer.
  template <auto Fn>
  ClassDef& index_conversion() {
    return slot(Py_nb_index, as_slot(&unary_slot<Native, Fn>));
  }
  template <auto Fn>
  ClassDef& hash() {
    return slot(Py_tp_hash, as_slot(&hash_slot<Native, Fn>));
  }
  template <auto Fn>
  ClassDef& len() {
    return slot(Py_sq_length, as_slot(&integer_slot<Native, Fn, Py_ssize_t>));
  }
  template <auto Fn>
  ClassDef& richcompare() {
    return slot(Py_tp_richcompare, as_slot(&richcompare_slot<Native, Fn>));
  }

  // == and != with instances and with integers that fit `Integer` (NoIntegers: instances only).
  template <class Integer, auto key, OrderingText text>
  ClassDef& equality() {
    return richcompare<&compare_by_value<Native, Integer, key, text>>();
  }

  // What a value class is by its stored value: the `value` property, int(), hash() and equality
  // with instances and integers of the key's type.
  template <auto key, OrderingText text>
  ClassDef& value_members() {
    using Key = std::invoke_result_t<decltype(key), const Native&>;
    return property<"value", key>().template int_conversion<key>().template hash<key>().template equality<Key, key, text>();
  }

  // A class attribute, computed once the type exists (so it may be an instance of the class).
  template <class Value>
  ClassDef& constant(const char* name, Value value) {
    spec_.attributes.push_back({name, [value] { return to_python(value); }});
    return *this;
  }

  // A class attribute built by `make` once the type exists.
  ClassDef& constant_from(const char* name, Result<Ref> (*make)()) {
    spec_.attributes.push_back({name, make});
    return *this;
  }

  ClassSpec spec() {
    spec_.methods.push_back({nullptr, nullptr, 0, nullptr});
    spec_.properties.push_back({nullptr, nullptr, nullptr, nullptr, nullptr});
    return std::move(spec_);
  }

 private:
  ClassDef& slot(int id, void* function) {
    spec_.slots.push_back({id, function});
    return *this;
  }

  ClassSpec spec_;
};

// A module function's definition, made once.
template <FixedString Doc, auto Fn>
inline PyMethodDef function_definition{DocText<Doc>::NAME.data(), as_method(&function_entry<Doc, Fn>),
                                       METH_FASTCALL | METH_KEYWORDS, DocText<Doc>::c_str()};

// Adds the module function, as a step of a module body: add_function<"to_move(move)", &to_move>.
template <FixedString Doc, auto Fn>
Result<void> add_function(PyObject* module) {
  return add_function(module, &function_definition<Doc, Fn>);
}

}  // namespace tavlon::py
