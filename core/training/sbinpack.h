#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "board/codecs/packed_sfen.h"
#include "board/position/position.h"
#include "board/position/sfen_error.h"
#include "training/byte_io.h"
#include "types/game_result.h"
#include "types/moves.h"
#include "types/text_form.h"

namespace tavlon {

inline constexpr std::size_t SBINPACK_MAX_METADATA = 127;

class SbinpackError {
 public:
  struct InvalidMagic {};
  struct Truncated {};
  struct Sfen {
    SfenError error;
  };
  struct PackedSfen {
    PackedSfenError error;
  };
  struct InvalidMoveIndex {
    std::uint32_t index;
  };
  struct UnencodableMove {
    Move32 move;
  };
  struct MissingEval {
    std::size_t index;
  };
  struct MetadataTooLarge {
    std::size_t len;
  };
  // A start position beyond what the 32-byte stem holds (a position read from a file or built
  // through raw parts can have more pieces than the standard set).
  struct UnencodablePosition {
    PositionEncodeError error;
  };
  using Variant = std::variant<InvalidMagic, Truncated, Sfen, PackedSfen, InvalidMoveIndex, UnencodableMove,
                               MissingEval, MetadataTooLarge, UnencodablePosition>;

  template <class V>
    requires std::constructible_from<Variant, V>
  SbinpackError(V variant) : variant_(std::move(variant)) {}

  const Variant& variant() const { return variant_; }

 private:
  Variant variant_;
};

// The text form messages show: Truncated, InvalidMoveIndex(70000),
// UnencodableMove(Move32(73275)), MetadataTooLarge { len: 200, max: 127 }, ...
std::string debug_string(const SbinpackError& error);

struct SbinpackMove {
  Move32 move;
  std::int32_t score;

  friend bool operator==(const SbinpackMove&, const SbinpackMove&) = default;
};

// A move of a line to be written, with its evaluation when it has one.
struct SbinpackEntry {
  std::optional<std::int16_t> eval;
  Move move;
};

// What a replay of a line found, from which a chain is made: the stem of its start position (or
// why it has none) and that position's ply, the first entry without an evaluation, the moves made
// with their scores up to the first the legality test refused, and that move.
struct SbinpackLine {
  std::expected<PositionBytes, PositionEncodeError> stem;
  std::uint16_t ply = 0;
  std::optional<std::size_t> missing_eval;
  std::vector<SbinpackMove> moves;
  // Widened where the position allows, else its 16-bit value as is.
  std::optional<Move32> refused;
};

// One line: its start position, header words, an opaque blob and the moves played from it.
struct SbinpackChain {
  PositionBytes stem{};
  std::int16_t stem_score = 0;
  std::uint16_t first_move = 0;
  // GameResult << 10 | min(ply of the stem, 1023)
  std::uint16_t result_word = 0;
  Bytes metadata;
  std::vector<SbinpackMove> moves;

  // The chain of the entries played from the position (which is not changed). Every entry needs
  // an evaluation, and every move is tested before it is made.
  static std::expected<SbinpackChain, SbinpackError> from_position(const Position& position,
                                                                   std::span<const SbinpackEntry> entries,
                                                                   std::int16_t stem_score, Bytes metadata,
                                                                   GameResult result);
  // The chain of a line already replayed; the failures in the order from_position reports them:
  // the stem (UnencodablePosition), a missing evaluation (MissingEval), then the refused move
  // (UnencodableMove).
  static std::expected<SbinpackChain, SbinpackError> from_line(SbinpackLine&& line, std::int16_t stem_score,
                                                               Bytes metadata, GameResult result);

  std::optional<GameResult> result() const { return game_result_from_value(static_cast<std::uint8_t>(result_word >> 10)); }
  std::uint16_t ply() const { return result_word & 1023; }

  friend bool operator==(const SbinpackChain&, const SbinpackChain&) = default;
};

// The largest payload one block's 32-bit length describes; more chains go to further blocks.
inline constexpr std::uint64_t SBINPACK_MAX_BLOCK_PAYLOAD = std::numeric_limits<std::uint32_t>::max();

// The chains as "SBN2" blocks: one block unless the payload outgrows `block_limit`.
std::expected<Bytes, SbinpackError> encode_sbinpack_chains(std::span<const SbinpackChain> chains,
                                                           std::uint64_t block_limit = SBINPACK_MAX_BLOCK_PAYLOAD);
// Every chain of every block, in order; nothing partial on failure.
std::expected<std::vector<SbinpackChain>, SbinpackError> decode_sbinpack_bytes(std::span<const std::uint8_t> data);

}  // namespace tavlon

template <>
struct std::formatter<tavlon::SbinpackError> : tavlon::ValueFormatter<tavlon::SbinpackError> {};
