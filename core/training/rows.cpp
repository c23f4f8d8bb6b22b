/*
 * Serialises the two training row types to fixed-size byte arrays and maps evaluations and game
 * results to the values the rows store. Both bytes() methods go through RowWriter, which copies
 * the position and then appends fields in call order, so the order of the put calls is the byte
 * layout.
 */
#include "training/rows.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "types/text_form.h"

namespace tavlon {
namespace {

// Writes the row's little-endian fields after its 32-byte position.
template <std::size_t Size>
class RowWriter {
 public:
  explicit RowWriter(const PositionBytes& position) { std::ranges::copy(position, bytes_.begin()); }
  // Stores the low `width` bytes of the value, lowest first: 0x1234 with width 2 becomes 34 12.
  // Nothing checks next_ against Size, so the widths must fill what the position leaves: 2+2+2+1+1
  // = 8 of 40.
  RowWriter& put(uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) bytes_[next_++] = static_cast<uint8_t>(value >> (8 * i));
    return *this;
  }
  const std::array<uint8_t, Size>& bytes() const { return bytes_; }

 private:
  std::array<uint8_t, Size> bytes_{};
  std::size_t next_ = std::tuple_size_v<PositionBytes>;
};

}  // namespace

std::array<uint8_t, 40> PsvRow::bytes() const {
  RowWriter<40> row(position);
  row.put(static_cast<uint16_t>(score), 2).put(move, 2).put(game_ply, 2).put(game_result, 1).put(0, 1);
  return row.bytes();
}

std::array<uint8_t, 38> HcpeRow::bytes() const {
  RowWriter<38> row(position);
  row.put(static_cast<uint16_t>(eval), 2).put(best_move, 2).put(game_result, 1).put(0, 1);
  return row.bytes();
}

int16_t row_eval(int16_t black_eval, Color side_to_move) {
  // Negated as an int, where -(-32768) is 32768 without overflow; the clamp then gives 32767.
  const int value = side_to_move == BLACK ? black_eval : -black_eval;
  return static_cast<int16_t>(std::clamp(value, -int{ROW_EVAL_LIMIT}, int{ROW_EVAL_LIMIT}));
}

std::expected<uint8_t, HcpeError> hcpe_result_of(GameResult result) {
  if (result == GameResult::BlackWin) return uint8_t{1};
  if (result == GameResult::WhiteWin) return uint8_t{2};
  if (result == GameResult::DrawByRepetition || result == GameResult::DrawByMaxPlies ||
      result == GameResult::DrawByImpasse) {
    return uint8_t{0};
  }
  return std::unexpected(HcpeError::unsupported_game_result(debug_string(result)));
}

std::expected<uint8_t, HcpeError> hcpe_result_of_code(int8_t code) {
  if (code < 0 || code > 2) return std::unexpected(HcpeError::invalid_game_result(code));
  return static_cast<uint8_t>(code);
}

std::expected<uint8_t, HcpeError> hcpe_result_of_name(std::string_view name) {
  std::string upper(name);
  // Shifts just a to z, independent of the locale; the error below quotes the upper-cased name.
  std::ranges::transform(upper, upper.begin(), [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  if (upper == "BLACK_WIN") return uint8_t{1};
  if (upper == "WHITE_WIN") return uint8_t{2};
  if (upper == "DRAW") return uint8_t{0};
  return std::unexpected(HcpeError::other(format_text("invalid hcpe game result name: {}", upper)));
}

}  // namespace tavlon
