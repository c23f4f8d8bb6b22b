/*
 * Binds GameResult to Python and supplies the shared reader for arguments that stand for a game
 * result. Numbers and names are each turned into a result by one function, which the class and the
 * reader both use, so their error messages agree. The predicates of the result type are adapted by
 * a template, and a dictionary of all listed names is built for __members__. The numeric value
 * underlies int conversion, hashing and equality.
 */
#include "binding/class_def.h"
#include "classes/enums.h"
#include "types/internal_error.h"
#include "types/text_form.h"

#include <array>
#include <string_view>

namespace tavlon::py {
namespace {

// The order of GameResult.__members__, which is not the order of the values.
constexpr std::array<std::string_view, 18> GAME_RESULT_MEMBER_NAMES{
    "BLACK_WIN",
    "WHITE_WIN",
    "DRAW_BY_REPETITION",
    "ERROR",
    "BLACK_WIN_BY_DECLARATION",
    "WHITE_WIN_BY_DECLARATION",
    "DRAW_BY_MAX_PLIES",
    "INVALID",
    "BLACK_WIN_BY_FORFEIT",
    "WHITE_WIN_BY_FORFEIT",
    "DRAW_BY_IMPASSE",
    "BLACK_WIN_BY_TRY_RULE",
    "WHITE_WIN_BY_TRY_RULE",
    "BLACK_WIN_BY_ILLEGAL_MOVE",
    "WHITE_WIN_BY_ILLEGAL_MOVE",
    "PAUSED",
    "BLACK_WIN_BY_TIMEOUT",
    "WHITE_WIN_BY_TIMEOUT",
};

// Shared by each path that starts from a number, namely the constructor and extract_game_result.
Error invalid_value() { return Error::message(PyExc_ValueError, "invalid GameResult value"); }
Error invalid_name(std::string_view name) {
  return Error::message(PyExc_ValueError, format_text("invalid GameResult name: {}", name));
}

Result<GameResult> make_game_result(std::uint8_t value) {
  // The lookup returns an empty optional for a number that is no result, and that becomes a
  // ValueError here.
  if (auto result = game_result_from_value(value)) return *result;
  return std::unexpected(invalid_value());
}

Result<GameResult> from_name(std::string_view name) {
  // The name is matched by game_result_from_str, the same function that members() uses, and the
  // error repeats the text that was refused.
  if (auto result = game_result_from_str(name)) return *result;
  return std::unexpected(invalid_name(name));
}

// Also serves as the hash and the compared value, so two equal results hash alike.
std::uint8_t result_value(const GameResult& result) { return value_of(result); }
std::string_view result_name(const GameResult& result) { return member_name(result); }
std::string result_repr(const GameResult& result) { return format_text("GameResult.{}", member_name(result)); }

// Adapts a predicate that takes a GameResult by value to the const-reference form of the other
// bound functions. The predicate is a template argument, so ask<&is_win> and ask<&is_draw> are
// separate functions with nothing to store.
template <bool (*predicate)(GameResult)>
bool ask(const GameResult& result) {
  return predicate(result);
}

// Builds a new dictionary from name to GameResult instance. Python dictionaries keep insertion
// order, so the array above decides the order a caller sees.
Result<Ref> members() {
  Result<Ref> dict = checked(PyDict_New());
  if (!dict) return dict;
  for (std::string_view name : GAME_RESULT_MEMBER_NAMES) {
    const std::optional<GameResult> result = game_result_from_str(name);
    // The names are fixed in this source, so one that does not parse is a mistake in the table and
    // not bad input; it is reported as an internal error instead of a Python exception.
    if (!result) internal_error("GAME_RESULT_MEMBER_NAMES must contain valid GameResult names");
    Result<Ref> instance = to_python(*result);
    if (!instance) return instance;
    // The view is copied into a std::string because the call needs a null-terminated key. The
    // dictionary takes its own reference to the instance, so the local Ref may let go at the end
    // of each pass. A negative return means Python has already set an exception, which
    // fail_fetched passes on.
    if (PyDict_SetItemString(dict->get(), std::string(name).c_str(), instance->get()) < 0) return fail_fetched();
  }
  return dict;
}

}  // namespace

// Tries the accepted forms in a fixed order: instance, number, name. The first form that fits
// decides the outcome, so an unknown number or an unknown name ends in its own ValueError and is
// not tried as anything else.
Result<GameResult> extract_game_result(PyObject* object) {
  if (auto instance = extract_ref<GameResult>(object)) return instance->value();
  // An object that does not convert to an 8-bit unsigned number falls through to the name test
  // and, if it is no string either, to the TypeError.
  if (auto value = FromPython<std::uint8_t>::convert(object)) return make_game_result(*value);
  if (auto name = read_str(object)) return from_name(*name);
  return fail(PyExc_TypeError, "result must be GameResult, int, or str");
}

ClassRecord& PyClass<GameResult>::record() {
  // A new result needs a constant here as well as a name in GAME_RESULT_MEMBER_NAMES; the two
  // lists are kept by hand. __members__ is given as a function because its values are themselves
  // instances made with to_python.
  static ClassRecord record(ClassDef<GameResult>()
                                .constructor<"GameResult(value)", &make_game_result>()
                                .classmethod<"from_str($cls, name)", &from_name>()
                                .property<"value", &result_value>()
                                .property<"name", &result_name>()
                                .method<"is_black_win($self)", &ask<&is_black_win>>()
                                .method<"is_white_win($self)", &ask<&is_white_win>>()
                                .method<"is_win($self)", &ask<&is_win>>()
                                .method<"is_draw($self)", &ask<&is_draw>>()
                                .method<"is_win_by_declaration($self)", &ask<&is_win_by_declaration>>()
                                .method<"is_win_by_try_rule($self)", &ask<&is_win_by_try_rule>>()
                                .int_conversion<&result_value>()
                                .hash<&result_value>()
                                // Integers up to 32 bits compare; those of 256 and more are unequal.
                                .equality<std::uint32_t, &result_value, OrderingText::ClassNamed>()
                                .str<&result_name>()
                                .repr<&result_repr>()
                                .constant("BLACK_WIN", GameResult::BlackWin)
                                .constant("WHITE_WIN", GameResult::WhiteWin)
                                .constant("DRAW_BY_REPETITION", GameResult::DrawByRepetition)
                                .constant("ERROR", GameResult::Error)
                                .constant("BLACK_WIN_BY_DECLARATION", GameResult::BlackWinByDeclaration)
                                .constant("WHITE_WIN_BY_DECLARATION", GameResult::WhiteWinByDeclaration)
                                .constant("DRAW_BY_MAX_PLIES", GameResult::DrawByMaxPlies)
                                .constant("INVALID", GameResult::Invalid)
                                .constant("BLACK_WIN_BY_FORFEIT", GameResult::BlackWinByForfeit)
                                .constant("WHITE_WIN_BY_FORFEIT", GameResult::WhiteWinByForfeit)
                                .constant("DRAW_BY_IMPASSE", GameResult::DrawByImpasse)
                                .constant("PAUSED", GameResult::Paused)
                                .constant("BLACK_WIN_BY_ILLEGAL_MOVE", GameResult::BlackWinByIllegalMove)
                                .constant("WHITE_WIN_BY_ILLEGAL_MOVE", GameResult::WhiteWinByIllegalMove)
                                .constant("BLACK_WIN_BY_TIMEOUT", GameResult::BlackWinByTimeout)
                                .constant("WHITE_WIN_BY_TIMEOUT", GameResult::WhiteWinByTimeout)
                                .constant("BLACK_WIN_BY_TRY_RULE", GameResult::BlackWinByTryRule)
                                .constant("WHITE_WIN_BY_TRY_RULE", GameResult::WhiteWinByTryRule)
                                .constant_from("__members__", &members)
                                .spec());
  return record;
}

}  // namespace tavlon::py
