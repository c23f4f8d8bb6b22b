#pragma once

#include <cstdint>
#include <string_view>

namespace tavlon {

// The words a move text adds to tell its piece from others of its kind that reach the same
// square: where the piece stands (左 直 右), how it moves (上 寄 引), or that it is dropped (打).
enum class RelativeWord : uint8_t { Left, Straight, Right, Up, Sideways, Down, Drop };

// The word in KI2 text, such as "上".
std::string_view ki2_relative_word(RelativeWord word);

// The letter JKF's `relative` field gives the word, such as 'U'.
char jkf_relative_letter(RelativeWord word);

}  // namespace tavlon
