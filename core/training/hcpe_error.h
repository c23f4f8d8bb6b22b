#pragma once

#include <cstdint>
#include <cstddef>
#include <string>
#include <utility>

#include "types/text_form.h"

namespace tavlon {

// Why a 38-byte hcpe row (HuffmanCodedPos, evaluation, best move, game result) could not be
// read or written. The game result of an unsupported export is carried by its variant name
// ("Paused"); Other carries another error's text unchanged.
class HcpeError {
 public:
  enum class Kind : uint8_t { InvalidLength, InvalidGameResult, UnsupportedGameResult, Other };

  static HcpeError invalid_length(std::size_t length) {
    HcpeError error(Kind::InvalidLength);
    error.length_ = length;
    return error;
  }
  static HcpeError invalid_game_result(int8_t code) {
    HcpeError error(Kind::InvalidGameResult);
    error.game_result_code_ = code;
    return error;
  }
  static HcpeError unsupported_game_result(std::string variant_name) {
    HcpeError error(Kind::UnsupportedGameResult);
    error.text_ = std::move(variant_name);
    return error;
  }
  static HcpeError other(std::string text) {
    HcpeError error(Kind::Other);
    error.text_ = std::move(text);
    return error;
  }

  Kind kind() const { return kind_; }
  std::size_t length() const { return length_; }
  int8_t game_result_code() const { return game_result_code_; }
  const std::string& text() const { return text_; }

  friend bool operator==(const HcpeError&, const HcpeError&) = default;

 private:
  explicit HcpeError(Kind kind) : kind_(kind) {}

  Kind kind_;
  std::size_t length_ = 0;
  int8_t game_result_code_ = 0;
  std::string text_;
};

// "invalid hcpe length: 37", "invalid hcpe game result: 3",
// "unsupported GameResult for hcpe export: Paused", or the other error's text.
std::string to_string(const HcpeError& error);

}  // namespace tavlon

template <>
struct std::formatter<tavlon::HcpeError> : tavlon::ValueFormatter<tavlon::HcpeError> {};
