#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "types/game_result.h"

namespace tavlon {

// The sixteen kinds of terminal entry, numbered as Python sees them.
enum class SpecialKind : uint8_t {
  Interrupt, Resign, MaxMoves, Impasse, Draw, RepetitionDraw, Mate, NoMate, Timeout,
  WinByIllegalMove, LoseByIllegalMove, WinByDeclaration, WinByDefault, LoseByDefault, Try, Unknown,
};

inline constexpr std::size_t SPECIAL_KIND_NB = 16;

// The member name: "INTERRUPT", "REPETITION_DRAW", ...
std::string_view member_name(SpecialKind kind);
// The kind whose member name is exactly the text (upper case); nothing for any other text.
std::optional<SpecialKind> special_kind_from_member_name(std::string_view name);

// The kind of terminal a result implies when only the result is known (RESIGN for BLACK_WIN,
// TRY for BLACK_WIN_BY_TRY_RULE, INTERRUPT for INVALID, ...).
SpecialKind result_to_special_kind(GameResult result);

// A terminal entry's kind; Unknown carries a free name.
struct SpecialMoveKind {
  SpecialKind tag = SpecialKind::Interrupt;
  // The name of an Unknown kind; empty for every other kind.
  std::string name;

  SpecialMoveKind() = default;
  SpecialMoveKind(SpecialKind kind) : tag(kind) {}  // NOLINT: a plain kind converts implicitly
  static SpecialMoveKind unknown(std::string name) {
    SpecialMoveKind kind(SpecialKind::Unknown);
    kind.name = std::move(name);
    return kind;
  }

  friend bool operator==(const SpecialMoveKind&, const SpecialMoveKind&) = default;
};

// A record's terminal entry. The tree does not tie the result to the kind: readers set both.
struct SpecialMove {
  // The token exactly as it stood in the source text; absent for entries made by program code.
  std::optional<std::string> raw;
  SpecialMoveKind kind;
  GameResult result = GameResult::Invalid;

  friend bool operator==(const SpecialMove&, const SpecialMove&) = default;
};

}  // namespace tavlon
