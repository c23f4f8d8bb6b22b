/*
 * Turns game lines into a compact byte stream and back. A chain holds a packed start position,
 * header words and a blob, then one record per move: the move's index in the legal list of the
 * position reached so far, and a score difference. Writer and reader therefore both replay the
 * line, and agree only while they derive the same legal list in the same order at each step. The
 * first failure ends the whole call and drops what was built.
 */
#include "training/sbinpack.h"

#include <algorithm>
#include <array>

#include "training/legal_move.h"
#include "training/move_order.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

constexpr std::string_view SBINPACK_MAGIC = "SBN2";
constexpr std::size_t BLOCK_HEADER_SIZE = 8;
// Stem, stem score, first move, result word and the metadata length byte.
constexpr std::size_t CHAIN_HEADER_SIZE = 39;
constexpr std::uint16_t MAX_PLY_FIELD = 1023;
constexpr std::size_t MAX_MOVE_INDEX = 0xFFFF;
constexpr std::size_t MAX_MOVE_COUNT = 0xFFFF;
// A move record is two varints of at least one byte each.
constexpr std::size_t MIN_MOVE_RECORD = 2;

template <class V>
std::unexpected<SbinpackError> failure(V variant) {
  return std::unexpected(SbinpackError(std::move(variant)));
}

std::string packed_sfen_debug(const PackedSfenError& error) {
  if (error.kind() == PackedSfenError::Kind::InvalidHandCount) {
    return format_text("InvalidHandCount {{ piece: {:?}, count: {} }}", error.piece(), error.count());
  }
  return to_string(error);
}

// The signed score of move i from its coded value: the sign alternates with the mover.
constexpr std::int32_t signed_for_ply(std::int32_t value, std::size_t i) {
  // Negating through unsigned keeps the lowest 32-bit value from overflowing: it wraps to itself.
  // Applying the function twice gives the value back, so writer and reader share it.
  return i % 2 == 0 ? value : static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value));
}
constexpr std::int32_t wrapping_sub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Both directions start their replay here. The ply is passed as 0: the stored one sits in the
// result word, which the coding of moves and scores does not read.
std::expected<Position, SbinpackError> stem_position(const PositionBytes& stem) {
  Position position;
  if (auto decoded = set_packed_sfen(position, stem, 0); !decoded) return failure(SbinpackError::PackedSfen{decoded.error()});
  return position;
}

std::expected<void, SbinpackError> encode_chain(ByteWriter& out, const SbinpackChain& chain) {
  out.bytes(chain.stem);
  out.u16(static_cast<std::uint16_t>(chain.stem_score));
  out.u16(chain.first_move);
  out.u16(chain.result_word);
  if (chain.metadata.size() > SBINPACK_MAX_METADATA) return failure(SbinpackError::MetadataTooLarge{chain.metadata.size()});
  out.u8(static_cast<std::uint8_t>(chain.metadata.size()));
  out.bytes(chain.metadata);
  const std::size_t count = std::min(chain.moves.size(), MAX_MOVE_COUNT);
  out.u16(static_cast<std::uint16_t>(count));

  auto position = stem_position(chain.stem);
  if (!position) return std::unexpected(std::move(position.error()));
  // With a stem score of 50 and move scores 60, -55, 70, the values from the first mover's side
  // are 60, 55, 70, and the stored differences 10, -5, 15. Without the sign change they would be
  // 10, -115, 125, which take longer varints.
  std::int32_t previous = chain.stem_score;
  for (std::size_t i = 0; i < count; ++i) {
    const SbinpackMove& entry = chain.moves[i];
    const KeyedLegalMoves legal(*position);
    const std::optional<std::size_t> index = legal.index_of(entry.move);
    if (!index || *index > MAX_MOVE_INDEX) return failure(SbinpackError::UnencodableMove{entry.move});
    const std::int32_t value = signed_for_ply(entry.score, i);
    out.varint(static_cast<std::uint32_t>(*index));
    // Wrapping arithmetic lets any two 32-bit scores differ without overflow; wrapping_add undoes
    // it exactly on reading.
    out.varint(zigzag_encode(wrapping_sub(value, previous)));
    previous = value;
    position->do_move(entry.move);
  }
  return {};
}

std::unexpected<SbinpackError> truncated_sbinpack() { return failure(SbinpackError::Truncated{}); }

std::expected<SbinpackChain, SbinpackError> decode_chain(ByteReader& in) {
  // One test covers the fixed fields, so the reads down to the length byte need no check of their
  // own. The move count follows the variable blob and is tested apart.
  if (in.remaining() < CHAIN_HEADER_SIZE) return truncated_sbinpack();
  SbinpackChain chain;
  std::ranges::copy(*in.bytes(chain.stem.size()), chain.stem.begin());
  chain.stem_score = static_cast<std::int16_t>(*in.u16());
  chain.first_move = *in.u16();
  chain.result_word = *in.u16();
  const std::uint8_t length = *in.u8();
  if (length > SBINPACK_MAX_METADATA) return failure(SbinpackError::MetadataTooLarge{length});
  const auto metadata = in.bytes(length);
  const auto count = in.u16();
  if (!metadata || !count) return truncated_sbinpack();
  chain.metadata.assign(metadata->begin(), metadata->end());

  auto position = stem_position(chain.stem);
  if (!position) return std::unexpected(std::move(position.error()));
  // The count is only a claim by the data, so the reservation is held to what the remaining bytes
  // could supply: a count of 65535 with 10 bytes left reserves 5 moves.
  chain.moves.reserve(std::min<std::size_t>(*count, in.remaining() / MIN_MOVE_RECORD));
  std::int32_t previous = chain.stem_score;
  for (std::size_t i = 0; i < *count; ++i) {
    const auto index = in.varint();
    if (!index) return truncated_sbinpack();
    if (*index > MAX_MOVE_INDEX) return failure(SbinpackError::InvalidMoveIndex{*index});
    KeyedLegalMoves legal(*position);
    if (*index >= legal.size()) return failure(SbinpackError::InvalidMoveIndex{*index});
    const Move32 move = legal.at(*index);
    const auto coded = in.varint();
    if (!coded) return truncated_sbinpack();
    // The running value stays in the first mover's view, as in encode_chain; only the score put in
    // the chain has its sign turned back.
    previous = wrapping_add(previous, zigzag_decode(*coded));
    chain.moves.push_back({move, signed_for_ply(previous, i)});
    position->do_move(move);
  }
  return chain;
}

}  // namespace

std::string debug_string(const SbinpackError& error) {
  // std::visit needs an overload for every alternative, so a new error kind will not compile until
  // it has its text here.
  struct Text {
    std::string operator()(SbinpackError::InvalidMagic) const { return "InvalidMagic"; }
    std::string operator()(SbinpackError::Truncated) const { return "Truncated"; }
    std::string operator()(const SbinpackError::Sfen& e) const { return format_text("Sfen({:?})", e.error); }
    std::string operator()(const SbinpackError::PackedSfen& e) const {
      return format_text("PackedSfen({})", packed_sfen_debug(e.error));
    }
    std::string operator()(SbinpackError::InvalidMoveIndex e) const { return format_text("InvalidMoveIndex({})", e.index); }
    std::string operator()(SbinpackError::UnencodableMove e) const { return format_text("UnencodableMove({:?})", e.move); }
    std::string operator()(SbinpackError::MissingEval e) const { return format_text("MissingEval({})", e.index); }
    std::string operator()(SbinpackError::MetadataTooLarge e) const {
      return format_text("MetadataTooLarge {{ len: {}, max: {} }}", e.len, SBINPACK_MAX_METADATA);
    }
    std::string operator()(const SbinpackError::UnencodablePosition& e) const {
      return format_text("UnencodablePosition(\"{}\")", e.error);
    }
  };
  return std::visit(Text{}, error.variant());
}

std::expected<SbinpackChain, SbinpackError> SbinpackChain::from_position(const Position& position,
                                                                         std::span<const SbinpackEntry> entries,
                                                                         std::int16_t stem_score, Bytes metadata,
                                                                         GameResult result) {
  SbinpackLine line{to_packed_sfen(position), position.game_ply(), std::nullopt, {}, std::nullopt};
  // Looking for a missing evaluation first is also what makes the dereference of each eval in the
  // loop below valid.
  const auto missing = std::ranges::find_if(entries, [](const SbinpackEntry& entry) { return !entry.eval; });
  if (missing != entries.end()) {
    // The failure then, unless the stem's: no move needs its test.
    line.missing_eval = static_cast<std::size_t>(missing - entries.begin());
    return from_line(std::move(line), stem_score, std::move(metadata), result);
  }
  line.moves.reserve(entries.size());
  Position replay = position;
  for (const SbinpackEntry& entry : entries) {
    const std::optional<Move32> legal = legal_move32(replay, entry.move);
    if (!legal) {
      const Move32 widened = replay.move32_from_move(entry.move);
      line.refused = widened.raw() != 0 ? widened : Move32(entry.move.raw());
      break;
    }
    line.moves.push_back({*legal, *entry.eval});
    replay.do_move(*legal);
  }
  return from_line(std::move(line), stem_score, std::move(metadata), result);
}

std::expected<SbinpackChain, SbinpackError> SbinpackChain::from_line(SbinpackLine&& line, std::int16_t stem_score,
                                                                     Bytes metadata, GameResult result) {
  if (!line.stem) return failure(SbinpackError::UnencodablePosition{line.stem.error()});
  if (line.missing_eval) return failure(SbinpackError::MissingEval{*line.missing_eval});
  if (line.refused) return failure(SbinpackError::UnencodableMove{*line.refused});
  SbinpackChain chain;
  chain.stem = *line.stem;
  chain.stem_score = stem_score;
  // The 16-bit form of the move that the first record also gives by index; 0 stands for a line
  // without moves. decode_chain does not compare the two.
  chain.first_move = line.moves.empty() ? 0 : line.moves.front().move.move().raw();
  // With result value 2 and ply 1500 the word is 2048 | 1023 = 3071, read back as 2 and 1023.
  // Unclamped, 1500 would set bit 10 and turn the result into 3.
  chain.result_word = static_cast<std::uint16_t>(value_of(result) << 10 | std::min(line.ply, MAX_PLY_FIELD));
  chain.metadata = std::move(metadata);
  chain.moves = std::move(line.moves);
  return chain;
}

std::expected<Bytes, SbinpackError> encode_sbinpack_chains(std::span<const SbinpackChain> chains,
                                                           std::uint64_t block_limit) {
  Bytes bytes;
  ByteWriter out(bytes);
  std::size_t header = 0;
  const auto open_block = [&] {
    header = out.size();
    out.text(SBINPACK_MAGIC);
    out.u32(0);
  };
  const auto close_block = [&](std::size_t end) {
    out.patch_u32(header + 4, static_cast<std::uint32_t>(end - header - BLOCK_HEADER_SIZE));
  };
  open_block();
  for (const SbinpackChain& chain : chains) {
    // The chain is written first and measured after, since its size depends on its varints. The
    // start test below leaves a chain that is alone in its block where it is, even when it exceeds
    // the limit by itself.
    const std::size_t start = out.size();
    if (auto written = encode_chain(out, chain); !written) return std::unexpected(std::move(written.error()));
    // A chain that takes its block past the 32-bit length moves to a block of its own start.
    if (out.size() - header - BLOCK_HEADER_SIZE > block_limit && start > header + BLOCK_HEADER_SIZE) {
      // With a limit of 100 and two 60-byte chains, the second runs from 68 to 128, a payload of
      // 120. The first block closes with length 60, a header goes in at 68 and the second chain
      // moves to 76. Closing comes before header changes, as it patches the block header points
      // to.
      close_block(start);
      constexpr std::array<std::uint8_t, BLOCK_HEADER_SIZE> next_header{'S', 'B', 'N', '2', 0, 0, 0, 0};
      // The insertion bypasses out, so it relies on out taking its size from this vector and not
      // from a counter of its own.
      bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(start), next_header.begin(), next_header.end());
      header = start;
    }
  }
  // Also runs when there are no chains, giving one block of length 0, which decodes to no chains.
  close_block(out.size());
  return bytes;
}

std::expected<std::vector<SbinpackChain>, SbinpackError> decode_sbinpack_bytes(std::span<const std::uint8_t> data) {
  std::vector<SbinpackChain> chains;
  ByteReader blocks(data);
  while (!blocks.at_end()) {
    if (blocks.remaining() < BLOCK_HEADER_SIZE) return truncated_sbinpack();
    const auto magic = *blocks.bytes(SBINPACK_MAGIC.size());
    if (!std::ranges::equal(magic, SBINPACK_MAGIC, [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); })) {
      return failure(SbinpackError::InvalidMagic{});
    }
    const auto payload = blocks.bytes(*blocks.u32());
    if (!payload) return truncated_sbinpack();
    // A reader over the payload alone keeps a chain from running on into the next block: each must
    // end within its own.
    ByteReader in(*payload);
    while (!in.at_end()) {
      auto chain = decode_chain(in);
      if (!chain) return std::unexpected(std::move(chain.error()));
      chains.push_back(std::move(*chain));
    }
  }
  return chains;
}

}  // namespace tavlon
