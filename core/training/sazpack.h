#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "board/codecs/bit_io.h"
#include "training/byte_io.h"
#include "types/game_result.h"
#include "types/moves.h"
#include "types/text_form.h"

namespace tavlon {

// One visited move of a search and its raw visit count.
struct SazPolicyEntry {
  Move mv;
  std::uint32_t visits = 0;
};

// The targets recorded for one position of a game: the move played, the root value, a mate
// value, a sparse policy (empty for a hard target) and opaque metadata (empty for none).
struct SazMove {
  Move played;
  std::int16_t score_q = 0;  // meaningful only with has_score_q
  bool has_score_q = false;
  std::optional<std::int8_t> mate;
  std::vector<SazPolicyEntry> policy;
  Bytes metadata;
};

// A game: its start position as a packed position, its result, and the moves in order.
struct SazGame {
  PositionBytes stem{};
  GameResult game_result = GameResult::Invalid;
  std::vector<SazMove> moves;
};

// The chunk flag bits; a set bit promises something of every move in the chunk.
struct SazChunkFlags {
  static constexpr std::uint8_t NO_METADATA = 1;
  static constexpr std::uint8_t ALL_HARD = 2;
  static constexpr std::uint8_t ALL_SOFT = 4;
  static constexpr std::uint8_t ALL_HAVE_SCORE_Q = 8;
  static constexpr std::uint8_t KNOWN = 15;
};

// The per-move flag bits.
struct SazMoveFlags {
  static constexpr std::uint8_t SCORE_Q = 1;
  static constexpr std::uint8_t MATE = 2;
  static constexpr std::uint8_t METADATA = 4;
  static constexpr std::uint8_t KNOWN = 7;
};

inline constexpr std::size_t SAZ_MAX_METADATA = 127;

// The visits of a policy added up without overflow.
inline std::uint64_t visit_sum(std::span<const SazPolicyEntry> policy) {
  std::uint64_t sum = 0;
  for (const SazPolicyEntry& entry : policy) sum += entry.visits;
  return sum;
}

class SazpackError {
 public:
  enum class Kind : std::uint8_t {
    InvalidMagic, UnsupportedVersion, Truncated, TrailingBytes, PackedSfen, InvalidGameResult, MetadataTooLarge,
    ReservedTargetFlags, ReservedChunkFlags, CountOverflow, FlagMismatch, ZeroVisits, IllegalMove, UnencodableMove,
    // A stored stem that does not decode where a stem position is needed.
    InvalidStem,
  };

  static SazpackError of(Kind kind) { return SazpackError(kind); }
  static SazpackError with_numbers(Kind kind, std::uint64_t first, std::uint64_t second = 0) {
    SazpackError error(kind);
    error.first_ = first;
    error.second_ = second;
    return error;
  }
  static SazpackError with_text(Kind kind, std::string text) {
    SazpackError error(kind);
    error.text_ = std::move(text);
    return error;
  }
  static SazpackError with_move(Kind kind, Move move) { return with_numbers(kind, move.raw()); }

  Kind kind() const { return kind_; }
  std::uint64_t first() const { return first_; }
  std::uint64_t second() const { return second_; }
  const std::string& text() const { return text_; }

  friend bool operator==(const SazpackError&, const SazpackError&) = default;

 private:
  explicit SazpackError(Kind kind) : kind_(kind) {}

  Kind kind_;
  std::uint64_t first_ = 0;
  std::uint64_t second_ = 0;
  std::string text_;
};

// "truncated sazpack data", "illegal sazpack move: 7g7f" and the like.
std::string to_string(const SazpackError& error);

// One chunk holding the games in order.
std::expected<Bytes, SazpackError> encode_sazpack_chunk(std::span<const SazGame> games);
// The games of a buffer that holds exactly one chunk; nothing partial on failure.
std::expected<std::vector<SazGame>, SazpackError> decode_sazpack_chunk(std::span<const std::uint8_t> data);
// Every move satisfies the chunk's flag bits.
std::expected<void, SazpackError> check_sazpack_chunk_flags(std::span<const SazGame> games, std::uint8_t flags);

}  // namespace tavlon

template <>
struct std::formatter<tavlon::SazpackError> : tavlon::ValueFormatter<tavlon::SazpackError> {};
