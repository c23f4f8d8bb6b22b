/*
 * Exposes two numberings of moves to Python as plain integers, the policy label and its compact
 * form. Moves are read with extract_move_like and encoded for the given `turn`, while incoming
 * integers are range-checked before they are wrapped in a label type. Bad input is an error, but a
 * move or label that merely has no compact form gives an empty optional.
 */
#include "classes/training/move_labels.h"

#include "binding/class_def.h"
#include "classes/pieces.h"
#include "converters.h"
#include "training/move_label.h"

#include <cstdint>
#include <optional>

namespace tavlon::py {
namespace {

Result<MoveLabel> label_of(PyObject* move, Color turn) {
  Result<Move> value = extract_move_like(move);
  if (!value) return std::unexpected(std::move(value.error()));
  const std::optional<MoveLabel> label = MoveLabel::from_move(*value, turn);
  if (!label) return fail(PyExc_ValueError, "move cannot be encoded as a policy label");
  return *label;
}

// Both functions that take a policy label go through this check, so compact() is called only on
// labels below the count.
Result<MoveLabel> checked_label(std::uint16_t label) {
  if (label >= MOVE_LABEL_COUNT) return fail(PyExc_ValueError, "move label must be in 0..2187");
  return MoveLabel{label};
}

// `turn` is a parameter the entry converts, `move` is read here after it, so a wrong `turn` is
// reported first.
Result<std::uint16_t> move_label(PyObject* move, const Color& turn) {
  return label_of(move, turn).transform([](MoveLabel label) { return label.value; });
}

// Unlike move_label, which fails when the move has no label, this returns an empty optional in
// that case.
Result<std::optional<std::uint16_t>> compact_move_label(PyObject* move, const Color& turn) {
  Result<Move> value = extract_move_like(move);
  if (!value) return std::unexpected(std::move(value.error()));
  // The qualified name selects the library function, because this wrapper has the same name.
  return tavlon::compact_move_label(*value, turn).transform([](CompactMoveLabel compact) { return compact.value; });
}

// There are three outcomes: an error for a label out of range, an empty optional for one in range
// without a compact form, and otherwise the compact number.
Result<std::optional<std::uint16_t>> move_label_to_compact(std::uint16_t label) {
  return checked_label(label).transform([](MoveLabel valid) {
    return valid.compact().transform([](CompactMoveLabel compact) { return compact.value; });
  });
}

Result<std::uint16_t> compact_move_label_to_move_label(std::uint16_t label) {
  if (label >= COMPACT_MOVE_LABEL_COUNT) return fail(PyExc_ValueError, "compact move label must be in 0..1496");
  return CompactMoveLabel{label}.label().value;
}

// False means in range but without a compact form; a label out of range raises instead.
Result<bool> is_structurally_valid_move_label(std::uint16_t label) {
  return checked_label(label).transform([](MoveLabel valid) { return valid.compact().has_value(); });
}

constexpr Registration FUNCTIONS[] = {
    add_function<"move_label(move, turn)", &move_label>,
    add_function<"compact_move_label(move, turn)", &compact_move_label>,
    add_function<"move_label_to_compact(label)", &move_label_to_compact>,
    add_function<"compact_move_label_to_move_label(label)", &compact_move_label_to_move_label>,
    add_function<"is_structurally_valid_move_label(label)", &is_structurally_valid_move_label>,
};

}  // namespace

Result<void> register_move_label_functions(PyObject* module) { return register_all(module, FUNCTIONS); }

}  // namespace tavlon::py
