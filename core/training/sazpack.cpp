/*
 * Reads and writes the chunk format for recorded games. A chunk is a 10-byte header (magic,
 * version, flags, payload length) followed by the games back to back, each a stem, a result byte,
 * a move count and its moves. The encoder derives the chunk flags from the games and patches the
 * length in last; the decoder checks the header, reads games until the payload ends, then tests
 * the flags against what it read. encode_move and decode_move must keep the same field order,
 * since nothing in the data names a field.
 */
#include "training/sazpack.h"

#include <algorithm>
#include <limits>

#include "types/text_form.h"

namespace tavlon {
namespace {

constexpr std::string_view SAZPACK_MAGIC = "SAZ1";
constexpr std::uint8_t SAZPACK_VERSION = 1;
// 4 magic bytes, 1 version, 1 flags and 4 payload length; the offsets 4, 5 and 6 used below follow
// from this.
constexpr std::size_t SAZPACK_HEADER_SIZE = 10;
// The first value that does not fit 32 bits, hence the >= in the tests against it.
constexpr std::uint64_t U32_LIMIT = std::uint64_t{1} << 32;
// The fewest bytes a move (played, flags, policy count) and a policy entry (move, visits) take;
// counts read from the data reserve no more than the remaining bytes could hold.
constexpr std::size_t MIN_MOVE_SIZE = 4;
constexpr std::size_t MIN_ENTRY_SIZE = 3;
// Caps the elements reserved up front; a vector that needs more grows as its elements are read.
constexpr std::size_t MAX_RESERVE = 1024;

using SazErrorKind = SazpackError::Kind;

std::unexpected<SazpackError> failure(SazErrorKind kind) { return std::unexpected(SazpackError::of(kind)); }
std::unexpected<SazpackError> truncated_sazpack() { return failure(SazErrorKind::Truncated); }

// A count of 1000000 with 30 bytes left and 3 bytes per entry reserves 10; with 60000 bytes left
// it reserves 1024. This is just a capacity, so the count itself is still tested by the reads that
// follow.
std::size_t reserve_for(std::uint32_t count, std::size_t remaining, std::size_t min_size) {
  return std::min({std::size_t{count}, remaining / min_size, MAX_RESERVE});
}

// Appends one move. On failure bytes of the chunk are already written, so the caller has to drop
// the whole buffer, as encode_sazpack_chunk does.
std::expected<void, SazpackError> encode_move(ByteWriter& out, const SazMove& move) {
  if (move.metadata.size() > SAZ_MAX_METADATA) {
    return std::unexpected(SazpackError::with_numbers(SazErrorKind::MetadataTooLarge, move.metadata.size(), SAZ_MAX_METADATA));
  }
  // The decoder refuses such a policy too, so writing it would make a chunk that cannot be read
  // back. An empty policy is a hard target and passes.
  if (!move.policy.empty() && visit_sum(move.policy) == 0) return failure(SazErrorKind::ZeroVisits);
  // Each optional field is present in the bytes just when its bit is set: a move with a score and
  // metadata but no mate gets 1 | 4 = 5. The policy has no bit, as a count of 0 already says it is
  // empty.
  std::uint8_t flags = 0;
  if (move.has_score_q) flags |= SazMoveFlags::SCORE_Q;
  if (move.mate) flags |= SazMoveFlags::MATE;
  if (!move.metadata.empty()) flags |= SazMoveFlags::METADATA;
  out.u16(move.played.raw());
  out.u8(flags);
  if (move.has_score_q) out.u16(static_cast<std::uint16_t>(move.score_q));
  if (move.mate) out.u8(static_cast<std::uint8_t>(*move.mate));
  if (move.policy.size() >= U32_LIMIT) return failure(SazErrorKind::CountOverflow);
  out.varint(static_cast<std::uint32_t>(move.policy.size()));
  for (const SazPolicyEntry& entry : move.policy) {
    out.u16(entry.mv.raw());
    out.varint(entry.visits);
  }
  if (!move.metadata.empty()) {
    // The test at the top keeps the size within 127, so it fits the one length byte.
    out.u8(static_cast<std::uint8_t>(move.metadata.size()));
    out.bytes(move.metadata);
  }
  return {};
}

// Finds the strongest promises that hold for the games. The all_ values start true and a single
// move that breaks one clears it for the whole chunk.
std::uint8_t chunk_flags(std::span<const SazGame> games) {
  bool any_move = false;
  bool any_metadata = false;
  bool all_hard = true;
  bool all_soft = true;
  bool all_score_q = true;
  for (const SazGame& game : games) {
    for (const SazMove& move : game.moves) {
      any_move = true;
      any_metadata |= !move.metadata.empty();
      all_hard &= move.policy.empty();
      all_soft &= !move.policy.empty();
      all_score_q &= move.has_score_q;
    }
  }
  std::uint8_t flags = any_metadata ? 0 : SazChunkFlags::NO_METADATA;
  // Without moves all_hard and all_soft would both still be true, and check_sazpack_chunk_flags
  // refuses the two bits together. A chunk without moves therefore gets NO_METADATA alone.
  if (any_move) {
    if (all_hard) flags |= SazChunkFlags::ALL_HARD;
    if (all_soft) flags |= SazChunkFlags::ALL_SOFT;
    if (all_score_q) flags |= SazChunkFlags::ALL_HAVE_SCORE_Q;
  }
  return flags;
}

// Reads the fields in the order encode_move writes them. Running out of bytes at any field is
// Truncated. The move is taken as raw bits; whether it is legal is not tested here.
std::expected<SazMove, SazpackError> decode_move(ByteReader& in) {
  SazMove move;
  const auto played = in.u16();
  if (!played) return truncated_sazpack();
  const auto flags = in.u8();
  if (!flags) return truncated_sazpack();
  // KNOWN has all three low bits set, so a value above 7 carries an unknown bit. Its field would
  // have an unknown size and shift everything after it, so the move is refused.
  if (*flags > SazMoveFlags::KNOWN) {
    return std::unexpected(SazpackError::with_numbers(SazErrorKind::ReservedTargetFlags, *flags));
  }
  move.played = Move(*played);
  if ((*flags & SazMoveFlags::SCORE_Q) != 0) {
    const auto score = in.u16();
    if (!score) return truncated_sazpack();
    move.score_q = static_cast<std::int16_t>(*score);
    move.has_score_q = true;
  }
  if ((*flags & SazMoveFlags::MATE) != 0) {
    const auto mate = in.u8();
    if (!mate) return truncated_sazpack();
    move.mate = static_cast<std::int8_t>(*mate);
  }
  const auto count = in.varint();
  if (!count) return truncated_sazpack();
  move.policy.reserve(reserve_for(*count, in.remaining(), MIN_ENTRY_SIZE));
  // A count larger than the data can hold ends in Truncated when the reader runs dry, not in a
  // large allocation.
  for (std::uint32_t i = 0; i < *count; ++i) {
    const auto mv = in.u16();
    if (!mv) return truncated_sazpack();
    const auto visits = in.varint();
    if (!visits) return truncated_sazpack();
    move.policy.push_back({Move(*mv), *visits});
  }
  if (!move.policy.empty() && visit_sum(move.policy) == 0) return failure(SazErrorKind::ZeroVisits);
  if ((*flags & SazMoveFlags::METADATA) != 0) {
    const auto length = in.u8();
    if (!length) return truncated_sazpack();
    // The length byte can hold up to 255, so 128 and above must be refused to keep the limit
    // encode_move applies.
    if (*length > SAZ_MAX_METADATA) {
      return std::unexpected(SazpackError::with_numbers(SazErrorKind::MetadataTooLarge, *length, SAZ_MAX_METADATA));
    }
    const auto metadata = in.bytes(*length);
    if (!metadata) return truncated_sazpack();
    move.metadata.assign(metadata->begin(), metadata->end());
  }
  return move;
}

// Reads one game and leaves the reader at the first byte of the next, since games have no length
// or separator of their own. The stem is copied as bytes and not decoded, so a bad one passes
// here.
std::expected<SazGame, SazpackError> decode_game(ByteReader& in) {
  SazGame game;
  const auto stem = in.bytes(game.stem.size());
  if (!stem) return truncated_sazpack();
  std::ranges::copy(*stem, game.stem.begin());
  const auto result_byte = in.u8();
  if (!result_byte) return truncated_sazpack();
  // Every result the writer accepts reads back as itself, the try-rule wins included.
  const std::optional<GameResult> result = game_result_from_value(*result_byte);
  if (!result) return std::unexpected(SazpackError::with_numbers(SazErrorKind::InvalidGameResult, *result_byte));
  game.game_result = *result;
  const auto count = in.varint();
  if (!count) return truncated_sazpack();
  game.moves.reserve(reserve_for(*count, in.remaining(), MIN_MOVE_SIZE));
  for (std::uint32_t i = 0; i < *count; ++i) {
    auto move = decode_move(in);
    if (!move) return std::unexpected(std::move(move.error()));
    game.moves.push_back(std::move(*move));
  }
  return game;
}

std::unexpected<SazpackError> flag_mismatch(const char* text) {
  return std::unexpected(SazpackError::with_text(SazErrorKind::FlagMismatch, text));
}

}  // namespace

// The meaning of first() and second() depends on the kind: the expected end and actual size for
// TrailingBytes, the size and the limit for MetadataTooLarge. A new kind needs a case here and a
// matching factory call.
std::string to_string(const SazpackError& error) {
  switch (error.kind()) {
    case SazErrorKind::InvalidMagic: return "invalid sazpack magic";
    case SazErrorKind::UnsupportedVersion: return format_text("unsupported sazpack version: {}", error.first());
    case SazErrorKind::Truncated: return "truncated sazpack data";
    case SazErrorKind::TrailingBytes:
      return format_text("trailing bytes after sazpack chunk: expected end {}, actual len {}", error.first(),
                         error.second());
    case SazErrorKind::PackedSfen: return format_text("packed sfen decode failed: {}", error.text());
    case SazErrorKind::InvalidGameResult: return format_text("invalid game result byte: {}", error.first());
    case SazErrorKind::MetadataTooLarge:
      return format_text("metadata too large: {} bytes (max {})", error.first(), error.second());
    case SazErrorKind::ReservedTargetFlags: return format_text("reserved sazpack target flags: 0x{:02x}", error.first());
    case SazErrorKind::ReservedChunkFlags: return format_text("reserved sazpack chunk flags: 0x{:02x}", error.first());
    case SazErrorKind::CountOverflow: return "sazpack count exceeds u32";
    case SazErrorKind::FlagMismatch: return format_text("sazpack flag mismatch: {}", error.text());
    case SazErrorKind::ZeroVisits: return "sazpack policy visits sum to zero";
    case SazErrorKind::IllegalMove:
      // with_move keeps the move's raw bits in first(), so the move is rebuilt from them.
      return format_text("illegal sazpack move: {}", Move(static_cast<std::uint16_t>(error.first())).to_usi());
    case SazErrorKind::UnencodableMove:
      return format_text("cannot convert sazpack move to compact policy label: {}",
                         Move(static_cast<std::uint16_t>(error.first())).to_usi());
    case SazErrorKind::InvalidStem: return format_text("invalid stem packed sfen: {}", error.text());
  }
  // Reached just for a kind that matches no case above.
  return "truncated sazpack data";
}

std::expected<Bytes, SazpackError> encode_sazpack_chunk(std::span<const SazGame> games) {
  Bytes chunk;
  ByteWriter out(chunk);
  out.text(SAZPACK_MAGIC);
  out.u8(SAZPACK_VERSION);
  out.u8(chunk_flags(games));
  out.u32(0);  // the payload length, filled in below
  for (const SazGame& game : games) {
    out.bytes(game.stem);
    out.u8(value_of(game.game_result));
    if (game.moves.size() >= U32_LIMIT) return failure(SazErrorKind::CountOverflow);
    out.varint(static_cast<std::uint32_t>(game.moves.size()));
    for (const SazMove& move : game.moves) {
      if (auto written = encode_move(out, move); !written) return std::unexpected(std::move(written.error()));
    }
  }
  // The stored length leaves out the header, so a chunk without games has 10 bytes and a length of
  // 0.
  const std::size_t payload = chunk.size() - SAZPACK_HEADER_SIZE;
  if (payload >= U32_LIMIT) return failure(SazErrorKind::CountOverflow);
  out.patch_u32(6, static_cast<std::uint32_t>(payload));
  return chunk;
}

std::expected<std::vector<SazGame>, SazpackError> decode_sazpack_chunk(std::span<const std::uint8_t> data) {
  // Makes the fixed header offsets read below valid, including the unchecked dereference of the
  // four length bytes.
  if (data.size() < SAZPACK_HEADER_SIZE) return truncated_sazpack();
  if (!std::ranges::equal(data.first(4), SAZPACK_MAGIC, [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); })) {
    return failure(SazErrorKind::InvalidMagic);
  }
  if (data[4] != SAZPACK_VERSION) return std::unexpected(SazpackError::with_numbers(SazErrorKind::UnsupportedVersion, data[4]));
  const std::uint8_t flags = data[5];
  if (flags > SazChunkFlags::KNOWN) return std::unexpected(SazpackError::with_numbers(SazErrorKind::ReservedChunkFlags, flags));
  ByteReader header(data.subspan(6, 4));
  // Summed in 64 bits, because a stored length near the 32-bit limit plus 10 would wrap to a small
  // end.
  const std::uint64_t end = SAZPACK_HEADER_SIZE + std::uint64_t{*header.u32()};
  if (data.size() < end) return truncated_sazpack();
  if (data.size() > end) return std::unexpected(SazpackError::with_numbers(SazErrorKind::TrailingBytes, end, data.size()));

  std::vector<SazGame> games;
  ByteReader in(data.subspan(SAZPACK_HEADER_SIZE));
  // The header holds no game count; the payload's end is what stops the loop. A game cut short
  // there fails as Truncated.
  while (!in.at_end()) {
    auto game = decode_game(in);
    if (!game) return std::unexpected(std::move(game.error()));
    games.push_back(std::move(*game));
  }
  // Checked last, because the flags speak of all the moves and need the decoded games.
  if (auto checked = check_sazpack_chunk_flags(games, flags); !checked) return std::unexpected(std::move(checked.error()));
  return games;
}

// Tests promises in one direction: a set bit must hold for every move, but a clear bit claims
// nothing, so all-hard games pass with ALL_HARD clear. The first broken promise is reported.
std::expected<void, SazpackError> check_sazpack_chunk_flags(std::span<const SazGame> games, std::uint8_t flags) {
  const auto has = [flags](std::uint8_t bit) { return (flags & bit) != 0; };
  // Tested apart from the loop, so the contradiction is refused even when there are no moves to
  // break either promise.
  if (has(SazChunkFlags::ALL_HARD) && has(SazChunkFlags::ALL_SOFT)) return flag_mismatch("all-hard and all-soft both set");
  for (const SazGame& game : games) {
    for (const SazMove& move : game.moves) {
      if (has(SazChunkFlags::NO_METADATA) && !move.metadata.empty()) {
        return flag_mismatch("no-metadata flag set but move has metadata");
      }
      if (has(SazChunkFlags::ALL_SOFT) && move.policy.empty()) return flag_mismatch("all-soft flag set but move lacks policy");
      if (has(SazChunkFlags::ALL_HARD) && !move.policy.empty()) return flag_mismatch("all-hard flag set but move has policy");
      if (has(SazChunkFlags::ALL_HAVE_SCORE_Q) && !move.has_score_q) {
        return flag_mismatch("all-has-score-q flag set but move lacks score_q");
      }
    }
  }
  return {};
}

}  // namespace tavlon
