/*
 * Joins the C++ book types to their Python classes and turns book failures into Python errors. A
 * PyClass specialisation gives a type its Python name and a record() that is defined in a .cpp
 * file beside the accessors it binds. Functions that can fail pass their BookResult through
 * book_result, so the binding files share one error form. The module functions that create keys
 * and books are declared at the end.
 */
#pragma once

#include "binding/class_table.h"
#include "binding/convert.h"
#include "classes/board/board.h"
#include "binding/error.h"
#include "book/book_builder.h"
#include "book/book_error.h"
#include "book/book_key.h"
#include "book/memory_book.h"
#include "book/sbk/sbk_book.h"
#include "book/static_book.h"
#include "book/yaneuraou/yaneuraou_book.h"
#include "types/text_form.h"

#include <Python.h>

#include <utility>

namespace tavlon::py {

// Every book failure reaches Python as ValueError "book error: {message}".
inline Error book_error(const BookError& error) {
  return Error::message(PyExc_ValueError, format_text("book error: {}", error.message()));
}

// Takes the result by value, so that a large payload such as an opened book can be moved out
// instead of copied.
template <class T>
Result<T> book_result(BookResult<T> result) {
  if (!result) return std::unexpected(book_error(result.error()));
  // For void there is no value to move, and std::move(*result) would not compile. if constexpr
  // drops that branch at compile time, which a plain if would not do.
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}

// The ordering state of a YaneuraOu book, as its own class.
struct YaneuraOuBookDiagnostics {
  YaneuraOuOrdering ordering;
};

// An explicit specialisation must be declared before the first use that would instantiate the
// template for that type, so code that binds or returns book types includes this header first.
template <>
struct PyClass<BookKey> {
  // The repr texts and constructor signatures in the .cpp files spell class names again as
  // literals, so a rename has to cover those as well.
  static constexpr const char* name = "BookKey";
  static ClassRecord& record();
};

template <>
struct PyClass<BookMove> {
  static constexpr const char* name = "BookMove";
  static ClassRecord& record();
};

template <>
struct PyClass<BookEntry> {
  static constexpr const char* name = "BookEntry";
  static ClassRecord& record();
};

// Python gets one from its constructor, from BookBuilder.into_memory or from
// book_builder_from_game_record.
template <>
struct PyClass<MemoryBook> {
  static constexpr const char* name = "MemoryBook";
  static ClassRecord& record();
};

// Produced by BookBuilder.build_static.
template <>
struct PyClass<StaticBook> {
  static constexpr const char* name = "StaticBook";
  static ClassRecord& record();
};

template <>
struct PyClass<BookBuilder> {
  static constexpr const char* name = "BookBuilder";
  static ClassRecord& record();
};

template <>
struct PyClass<YaneuraOuBookDiagnostics> {
  static constexpr const char* name = "YaneuraOuBookDiagnostics";
  static ClassRecord& record();
};

template <>
struct PyClass<YaneuraOuBookMove> {
  static constexpr const char* name = "YaneuraOuBookMove";
  static ClassRecord& record();
};

template <>
struct PyClass<YaneuraOuBookEntry> {
  static constexpr const char* name = "YaneuraOuBookEntry";
  static ClassRecord& record();
};

template <>
struct PyClass<YaneuraOuBook> {
  static constexpr const char* name = "YaneuraOuBook";
  static ClassRecord& record();
};

template <>
struct PyClass<SbkDiagnostics> {
  static constexpr const char* name = "SbkDiagnostics";
  static ClassRecord& record();
};

// Passed to the callback of SbkBook.open_with_control while a book is being opened.
template <>
struct PyClass<SbkOpenProgress> {
  static constexpr const char* name = "SbkOpenProgress";
  static ClassRecord& record();
};

template <>
struct PyClass<SbkEval> {
  static constexpr const char* name = "SbkEval";
  static ClassRecord& record();
};

template <>
struct PyClass<SbkMove> {
  static constexpr const char* name = "SbkMove";
  static ClassRecord& record();
};

template <>
struct PyClass<SbkEntry> {
  static constexpr const char* name = "SbkEntry";
  static ClassRecord& record();
};

template <>
struct PyClass<SbkBook> {
  static constexpr const char* name = "SbkBook";
  static ClassRecord& record();
};

// The module functions book_key_from_position, book_key_after and book_builder_from_game_record.
BookKey book_key_from_position(const PyBoard& board);
// Returns a Result, unlike book_key_from_position, because deriving the key after a move can fail.
Result<BookKey> book_key_after(const PyBoard& board, const Move& mv);
Result<MemoryBook> book_builder_from_game_record(const Record& record, Defaulted<std::int16_t, 0> default_score,
                                                 Defaulted<std::uint16_t, 0> default_depth);

}  // namespace tavlon::py
