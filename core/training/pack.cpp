/*
 * Writes one game's pack layout to bytes and reads it back, without setting up a position.
 * PackRecord::encode puts down the start, then a word and an evaluation per move, then a marker
 * word and a reason byte; read_pack_record takes them in the same order. No move count is stored,
 * so the marker, whose two 7-bit fields are equal, is what ends the move list. The move-word
 * functions and the reason names are shared with the conversion to and from game records.
 */
#include "training/pack.h"

#include <array>
#include <charconv>

#include "types/text_form.h"

namespace tavlon {
namespace {

constexpr std::uint8_t STANDARD_START = 1;
constexpr std::uint8_t CUSTOM_START = 0;
// Square 80 is a board origin too, so drops start at 81 for PAWN (80 + 1) and end at 87 for GOLD,
// clear of the squares 0-80.
constexpr std::uint16_t DROP_ORIGIN_BASE = 80;
constexpr std::uint16_t MAX_DROP_ORIGIN = DROP_ORIGIN_BASE + GOLD;
constexpr std::uint16_t PACK_PROMOTE_FLAG = 1 << 14;

struct ReasonName {
  PackEndReason::Kind kind;
  std::string_view name;
  std::string_view member;
};

// Rows must stay in the order of Kind, because name() and member() index the table by the kind's
// value. Reserved has no row; both handle it before indexing.
constexpr std::array<ReasonName, 11> REASON_NAMES{{
    {PackEndReason::Kind::Resign, "resign", "Resign"},
    {PackEndReason::Kind::RepetitionDraw, "draw", "RepetitionDraw"},
    {PackEndReason::Kind::MaxMoves, "max_moves", "MaxMoves"},
    {PackEndReason::Kind::Interrupt, "interrupt", "Interrupt"},
    {PackEndReason::Kind::TimeUp, "time_up", "TimeUp"},
    {PackEndReason::Kind::IllegalMove, "illegal_move", "IllegalMove"},
    {PackEndReason::Kind::RepetitionCheck, "repetition_check", "RepetitionCheck"},
    {PackEndReason::Kind::WinCsa24, "win_csa24", "WinCsa24"},
    {PackEndReason::Kind::DrawCsa24, "draw_csa24", "DrawCsa24"},
    {PackEndReason::Kind::WinCsa27, "win_csa27", "WinCsa27"},
    {PackEndReason::Kind::WinTryRule, "win_try_rule", "WinTryRule"},
}};

// The marker word of an outcome: its value in both the destination and the origin field.
constexpr std::uint16_t marker_of(std::uint16_t value) { return static_cast<std::uint16_t>(value | value << 7); }
// No playable move has this shape: a board move's origin differs from its destination, and a
// drop's origin field is above 80. Bits 14 and 15 are not compared here; the reader tests them
// separately.
constexpr bool is_marker_shape(std::uint16_t word) { return (word & 0x7F) == (word >> 7 & 0x7F); }

std::unexpected<PackError> truncated_pack() { return std::unexpected(PackError(PackError::Truncated{})); }

}  // namespace

// Codes without a row, such as 7 or 14, come back as Reserved and keep their byte, so this cannot
// fail.
PackEndReason PackEndReason::from_code(std::uint8_t code) {
  for (const ReasonName& entry : REASON_NAMES) {
    if (code_of(entry.kind) == code) return entry.kind;
  }
  return reserved(code);
}

std::optional<PackEndReason> PackEndReason::from_text(std::string_view rest) {
  for (const ReasonName& entry : REASON_NAMES) {
    if (entry.name == rest) return entry.kind;
  }
  if (rest.starts_with('+')) rest.remove_prefix(1);
  // The sign is already gone, so a second sign, a minus or nothing at all stops here.
  if (rest.empty() || rest.front() < '0' || rest.front() > '9') return std::nullopt;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  // The number must use up the whole text and fit a byte: "+7" gives Reserved(7), while "7x" and
  // "256" give nothing.
  if (error != std::errc() || end != rest.data() + rest.size() || value > 255) return std::nullopt;
  return reserved(static_cast<std::uint8_t>(value));
}

std::string PackEndReason::name() const {
  if (kind_ == Kind::Reserved) return std::to_string(code_);
  return std::string(REASON_NAMES[static_cast<std::size_t>(kind_)].name);
}

std::string PackEndReason::member() const {
  if (kind_ == Kind::Reserved) return format_text("Reserved({})", code_);
  return std::string(REASON_NAMES[static_cast<std::size_t>(kind_)].member);
}

std::string_view member_name(PackOutcome outcome) {
  switch (outcome) {
    case PackOutcome::Draw: return "Draw";
    case PackOutcome::BlackWin: return "BlackWin";
    case PackOutcome::WhiteWin: return "WhiteWin";
  }
  return "Draw";
}

std::string to_string(const PackError& error) {
  struct Text {
    std::string operator()(PackError::Truncated) const { return "truncated pack data"; }
    std::string operator()(PackError::InvalidStartState e) const { return format_text("invalid pack start state: {}", e.byte); }
    std::string operator()(PackError::InvalidTerminalMarker e) const {
      return format_text("invalid pack terminal marker: 0x{:04x}", e.word);
    }
    std::string operator()(PackError::InvalidMove e) const {
      return format_text("invalid pack move at ply {}: 0x{:04x}", e.index, e.word);
    }
    std::string operator()(const PackError::IllegalMove& e) const {
      return format_text("illegal pack move at ply {}: 0x{:04x} on {}", e.index, e.word, e.sfen);
    }
    std::string operator()(PackError::MissingEval e) const { return format_text("missing eval for record move {}", e.index); }
    std::string operator()(PackError::MissingTerminal) const { return "pack export requires a terminal result"; }
    std::string operator()(const PackError::HuffmanCodedPos& e) const { return to_string(e.error); }
    std::string operator()(const PackError::InconsistentOutcome& e) const {
      return format_text("inconsistent pack outcome: result={}, reason={}", member_name(e.outcome), e.reason.member());
    }
    std::string operator()(const PackError::Io& e) const { return e.message; }
    std::string operator()(const PackError::UnencodablePosition& e) const { return to_string(e.error); }
  };
  // Each alternative of the variant needs an overload in Text; adding one without the other does
  // not compile.
  return std::visit(Text{}, error.variant());
}

// The destination takes bits 0-6, the origin bits 7-13 and the promotion flag bit 14. A PAWN drop
// on square 40 has origin 81, so its word is 40 + 81 * 128 = 10408, or 0x28A8.
std::uint16_t pack_move_word(Move move) {
  const std::uint16_t origin = move.is_drop() ? DROP_ORIGIN_BASE + move.dropped_piece() : move.from();
  return static_cast<std::uint16_t>(move.to() | origin << 7 | (move.is_promotion() ? PACK_PROMOTE_FLAG : 0));
}

// Checks field ranges only; whether the move can be played is tested when the game is replayed.
// Origin 80 passes on to the board moves, since drops begin one above it.
std::optional<Move> move_from_pack_word(std::uint16_t word) {
  const auto to = static_cast<Square>(word & 0x7F);
  const auto origin = static_cast<std::uint16_t>(word >> 7 & 0x7F);
  if (to >= SQ_NB || origin > MAX_DROP_ORIGIN) return std::nullopt;
  if (origin > DROP_ORIGIN_BASE) return Move::new_drop(PieceType(origin - DROP_ORIGIN_BASE), to);
  const auto from = static_cast<Square>(origin);
  return (word & PACK_PROMOTE_FLAG) != 0 ? Move::new_promote(from, to) : Move::new_normal(from, to);
}

void PackRecord::encode(Bytes& out) const {
  // Four bytes go to each move; the 40 covers the rest of a custom start record, which is 1 + 32 +
  // 2 bytes before the moves and 2 + 1 after them.
  out.reserve(out.size() + 40 + 4 * moves.size());
  ByteWriter writer(out);
  if (custom_start) {
    writer.u8(CUSTOM_START);
    writer.bytes(start_position);
    writer.u16(ply);
  } else {
    writer.u8(STANDARD_START);
  }
  for (const PackMove& move : moves) {
    writer.u16(move.word);
    writer.u16(static_cast<std::uint16_t>(move.eval));
  }
  writer.u16(marker_of(static_cast<std::uint16_t>(outcome)));
  writer.u8(end_reason.code());
}

// At least one byte must be left in the reader, since the start byte is taken without a test;
// decode_pack_bytes ensures this with at_end().
std::expected<PackRecord, PackError> read_pack_record(ByteReader& in) {
  PackRecord record;
  const std::uint8_t start = *in.u8();
  if (start == CUSTOM_START) {
    const auto position = in.bytes(record.start_position.size());
    const auto ply = in.u16();
    if (!position || !ply) return truncated_pack();
    record.custom_start = true;
    std::ranges::copy(*position, record.start_position.begin());
    record.ply = *ply;
  } else if (start != STANDARD_START) {
    return std::unexpected(PackError(PackError::InvalidStartState{start}));
  }
  for (;;) {
    const auto word = in.u16();
    if (!word) return truncated_pack();
    // The shape is tested before an evaluation is read because the marker has none: the next byte
    // is already the end reason. A game without moves has its marker right after the start.
    if (is_marker_shape(*word)) {
      const auto outcome = static_cast<std::uint16_t>(*word & 0x7F);
      // 0x0102 is a White win (2 + 2 * 128). 0x0183 has the shape but holds 3, above WhiteWin, and
      // a word with bit 14 or 15 set is refused as well.
      if (outcome > static_cast<std::uint16_t>(PackOutcome::WhiteWin) || (*word & 0xC000) != 0) {
        return std::unexpected(PackError(PackError::InvalidTerminalMarker{*word}));
      }
      record.outcome = static_cast<PackOutcome>(outcome);
      break;
    }
    const auto eval = in.u16();
    if (!eval) return truncated_pack();
    record.moves.push_back({*word, static_cast<std::int16_t>(*eval)});
  }
  const auto reason = in.u8();
  if (!reason) return truncated_pack();
  record.end_reason = PackEndReason::from_code(*reason);
  return record;
}

}  // namespace tavlon
