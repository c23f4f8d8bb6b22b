#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavlon {

// The words a move text adds to tell its piece from others of its kind that reach the same
// square: where the piece stands (左 直 右), how it moves (上 寄 引), or that it is dropped (打).
enum class RelativeWord : uint8_t { Left, Straight, Right, Up, Sideways, Down, Drop };

// The relative words of a board move, in the order its text writes them: where the piece stands
// (左 直 右), then how it moves (上 寄 引). Neither when no other piece of its kind reaches the
// destination.
struct RelativeQualifier {
  std::optional<RelativeWord> position;
  std::optional<RelativeWord> movement;

  friend bool operator==(const RelativeQualifier&, const RelativeQualifier&) = default;
};

// The word in KI2 text, such as "上".
std::string_view ki2_relative_word(RelativeWord word);

// The letter JKF's `relative` field gives the word, such as 'U'.
char jkf_relative_letter(RelativeWord word);

}  // namespace tavlon
