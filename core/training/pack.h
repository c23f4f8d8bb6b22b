#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "board/codecs/bit_io.h"
#include "board/codecs/huffman_coded_pos.h"
#include "records/record.h"
#include "training/byte_io.h"
#include "types/moves.h"

namespace tavlon {

// Who won, as the terminal marker word stores it (value | value << 7).
enum class PackOutcome : std::uint8_t { Draw = 0, BlackWin = 1, WhiteWin = 2 };

// Why a game ended, with its one-byte code; every other byte is Reserved and carried as is.
class PackEndReason {
 public:
  enum class Kind : std::uint8_t {
    Resign, RepetitionDraw, MaxMoves, Interrupt, TimeUp, IllegalMove, RepetitionCheck, WinCsa24, DrawCsa24, WinCsa27,
    WinTryRule, Reserved,
  };

  constexpr PackEndReason(Kind kind) : kind_(kind), code_(code_of(kind)) {}
  static constexpr PackEndReason reserved(std::uint8_t code) { return PackEndReason(Kind::Reserved, code); }
  // The reason a code byte names: a member's code gives the member, any other byte Reserved.
  static PackEndReason from_code(std::uint8_t code);
  // The reason "pack:end_reason=" + rest names: a member name, or a decimal 0-255 with an
  // optional plus sign (Reserved with that code, whatever member the code belongs to).
  static std::optional<PackEndReason> from_text(std::string_view rest);

  Kind kind() const { return kind_; }
  std::uint8_t code() const { return code_; }
  // "resign", "draw", ...; the code in decimal for Reserved.
  std::string name() const;
  // The member name for messages: Resign, ..., Reserved(7).
  std::string member() const;

  friend bool operator==(PackEndReason, PackEndReason) = default;

 private:
  constexpr PackEndReason(Kind kind, std::uint8_t code) : kind_(kind), code_(code) {}
  static constexpr std::uint8_t code_of(Kind kind) {
    constexpr std::uint8_t CODES[] = {0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 0};
    return CODES[static_cast<std::size_t>(kind)];
  }

  Kind kind_;
  std::uint8_t code_;
};

// "Draw", "BlackWin", "WhiteWin".
std::string_view member_name(PackOutcome outcome);

class PackError {
 public:
  struct Truncated {};
  struct InvalidStartState {
    std::uint8_t byte;
  };
  struct InvalidTerminalMarker {
    std::uint16_t word;
  };
  struct InvalidMove {
    std::size_t index;
    std::uint16_t word;
  };
  struct IllegalMove {
    std::size_t index;
    std::uint16_t word;
    std::string sfen;
  };
  struct MissingEval {
    std::size_t index;
  };
  struct MissingTerminal {};
  struct HuffmanCodedPos {
    HcpError error;
  };
  struct InconsistentOutcome {
    PackOutcome outcome;
    PackEndReason reason;
  };
  struct Io {
    std::string message;
  };
  // A custom start position beyond what the 32-byte HuffmanCodedPos holds.
  struct UnencodablePosition {
    PositionEncodeError error;
  };
  using Variant = std::variant<Truncated, InvalidStartState, InvalidTerminalMarker, InvalidMove, IllegalMove,
                               MissingEval, MissingTerminal, HuffmanCodedPos, InconsistentOutcome, Io,
                               UnencodablePosition>;

  template <class V>
    requires std::constructible_from<Variant, V>
  PackError(V variant) : variant_(std::move(variant)) {}

  const Variant& variant() const { return variant_; }

 private:
  Variant variant_;
};

// "truncated pack data", "invalid pack terminal marker: 0x0183", ...
std::string to_string(const PackError& error);

// A 16-bit move in the pack form: drops carry 80 + the piece type as their origin and the
// promotion flag moves to bit 14.
std::uint16_t pack_move_word(Move move);
// The move a word holds; nothing for a destination above 80 or an origin field above 87.
std::optional<Move> move_from_pack_word(std::uint16_t word);

struct PackMove {
  std::uint16_t word;
  std::int16_t eval;

  friend bool operator==(const PackMove&, const PackMove&) = default;
};

// One game as stored: its start (the standard position, or a HuffmanCodedPos with its ply),
// the main line with one evaluation per move, the outcome and the end reason.
struct PackRecord {
  std::vector<PackMove> moves;
  bool custom_start = false;
  std::uint16_t ply = 1;
  PositionBytes start_position{};
  PackEndReason end_reason = PackEndReason::Kind::Resign;
  PackOutcome outcome = PackOutcome::Draw;

  // The main line of a record that ends in a terminal, every move tested before it is made.
  static std::expected<PackRecord, PackError> from_record(const Record& record);

  // Appends the record's bytes.
  void encode(Bytes& out) const;
};

// The pack records of the records in order, or the first error.
std::expected<std::vector<PackRecord>, PackError> encode_pack_records(std::span<const Record> records);

// The records of a buffer in order, each replayed and checked; nothing partial on failure.
std::expected<std::vector<Record>, PackError> decode_pack_bytes(std::span<const std::uint8_t> data);

// The next record's layout, read before any position work; the reader is left after it.
std::expected<PackRecord, PackError> read_pack_record(ByteReader& in);

}  // namespace tavlon

template <>
struct std::formatter<tavlon::PackError> : tavlon::ValueFormatter<tavlon::PackError> {};
