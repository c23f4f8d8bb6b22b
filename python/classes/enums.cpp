/*
 * Defines how MoveType and RepetitionState behave in Python: construction, text, hashing, equality
 * and named constants. For both enums the underlying number drives everything, since it indexes
 * the text tables, is the hash and is what equality compares. The tables must therefore stay in
 * step with the enum values.
 */
#include "classes/enums.h"

#include "binding/class_def.h"
#include "types/text_form.h"

#include <array>
#include <string_view>

namespace tavlon::py {
namespace {

// Both tables are indexed by the enum value: Normal is 0, Promotion 1 and Drop 2. A new or
// reordered enumerator needs the same change in both, as operator[] does not check the index.
constexpr std::array<std::string_view, 3> MOVE_TYPE_TEXT{"normal", "promotion", "drop"};
constexpr std::array<std::string_view, 3> MOVE_TYPE_NAME{"NORMAL", "PROMOTION", "DROP"};

// The Python constructor takes no argument and gives Normal; the other values are reached through
// the class constants.
MoveType make_move_type() { return MoveType::Normal; }
// Used for hashing and for equality alike, so equal move types have equal hashes.
std::uint8_t move_type_value(const MoveType& move_type) { return static_cast<std::uint8_t>(move_type); }
bool is_normal(const MoveType& move_type) { return move_type == MoveType::Normal; }
bool is_promotion(const MoveType& move_type) { return move_type == MoveType::Promotion; }
bool is_drop(const MoveType& move_type) { return move_type == MoveType::Drop; }
std::string_view move_type_str(const MoveType& move_type) { return MOVE_TYPE_TEXT[move_type_value(move_type)]; }
std::string move_type_repr(const MoveType& move_type) {
  // Promotion has value 1, so its repr is MoveType.PROMOTION while its str is the lower-case
  // promotion.
  return format_text("MoveType.{}", MOVE_TYPE_NAME[move_type_value(move_type)]);
}

// Indexed by the numeric value of RepetitionState, so the order here must follow that enum, and an
// added state needs a text here.
constexpr std::array<std::string_view, 6> REPETITION_USI{"rep_none", "rep_win", "rep_lose",
                                                         "rep_draw", "rep_sup", "rep_inf"};

RepetitionState make_repetition_state() { return RepetitionState::None; }
std::uint8_t repetition_value(const RepetitionState& state) { return static_cast<std::uint8_t>(state); }
// One function serves both to_usi and str, which keeps the two texts identical.
std::string_view repetition_usi(const RepetitionState& state) { return REPETITION_USI[repetition_value(state)]; }
std::string repetition_repr(const RepetitionState& state) {
  return format_text("RepetitionState({})", REPETITION_USI[repetition_value(state)]);
}

}  // namespace

ClassRecord& PyClass<MoveType>::record() {
  static ClassRecord record(ClassDef<MoveType>()
                                .constructor<"MoveType()", &make_move_type>()
                                .method<"is_normal($self)", &is_normal>()
                                .method<"is_promotion($self)", &is_promotion>()
                                .method<"is_drop($self)", &is_drop>()
                                .str<&move_type_str>()
                                .repr<&move_type_repr>()
                                .hash<&move_type_value>()
                                .equality<NoIntegers, &move_type_value, OrderingText::Shared>()
                                .constant("NORMAL", MoveType::Normal)
                                .constant("PROMOTION", MoveType::Promotion)
                                .constant("DROP", MoveType::Drop)
                                .spec());
  return record;
}

ClassRecord& PyClass<RepetitionState>::record() {
  // Each constant pairs a Python name with its enumerator directly, so these lines do not depend
  // on the order of the text table.
  static ClassRecord record(ClassDef<RepetitionState>()
                                .constructor<"RepetitionState()", &make_repetition_state>()
                                .method<"to_usi($self)", &repetition_usi>()
                                .str<&repetition_usi>()
                                .repr<&repetition_repr>()
                                .hash<&repetition_value>()
                                .equality<NoIntegers, &repetition_value, OrderingText::Shared>()
                                .constant("NONE", RepetitionState::None)
                                .constant("WIN", RepetitionState::Win)
                                .constant("LOSE", RepetitionState::Lose)
                                .constant("DRAW", RepetitionState::Draw)
                                .constant("SUPERIOR", RepetitionState::Superior)
                                .constant("INFERIOR", RepetitionState::Inferior)
                                .spec());
  return record;
}

}  // namespace tavlon::py
