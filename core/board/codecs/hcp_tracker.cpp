#include "board/codecs/hcp_tracker.h"

#include <bit>
#include <cstring>

#include "board/codecs/huffman_coded_pos.h"

namespace tavlon {
namespace {

// The header: the side to move, then each king's square in seven bits.
constexpr uint32_t HEADER_BITS = 15;

BitCode board_code(Piece piece) { return type_of(piece) == KING ? BitCode{} : hcp_tables().board[piece]; }

}  // namespace

std::optional<HcpTracker> HcpTracker::of(const Position& position) {
  const auto bytes = to_hcp(position);
  if (!bytes) return std::nullopt;
  HcpTracker tracker;
  std::memcpy(tracker.words_.data(), bytes->data(), bytes->size());
  if constexpr (std::endian::native == std::endian::big) {
    for (uint64_t& word : tracker.words_) word = std::byteswap(word);
  }
  for (uint32_t s = 0; s < SQ_NB; ++s) {
    tracker.lengths_[s] = board_code(position.piece_on(Square(s))).length;
    tracker.board_bits_ += tracker.lengths_[s];
  }
  for (const Color c : {BLACK, WHITE}) {
    for (const HandPiece kind : POSITION_HAND_ORDER) {
      tracker.hands_[c][kind] = static_cast<uint8_t>(position.hand(c).count(kind));
    }
  }
  return tracker;
}

PositionBytes HcpTracker::bytes() const {
  std::array<uint64_t, POSITION_BITS / 64> words{};
  for (uint32_t i = 0; i < words.size(); ++i) words[i] = words_[i];
  if constexpr (std::endian::native == std::endian::big) {
    for (uint64_t& word : words) word = std::byteswap(word);
  }
  PositionBytes bytes{};
  std::memcpy(bytes.data(), words.data(), bytes.size());
  return bytes;
}

// The bits from `at + old_length` on move to `at + code.length`, and the code fills the gap. The
// words past the stream's are zero, so every loop runs its full count without a bound test, and
// a shift of a word by 64 - n is written as two, which give 0 for n = 0.
void HcpTracker::splice(uint32_t at, uint32_t old_length, BitCode code) {
  constexpr uint32_t STREAM_WORDS = 5;
  const uint32_t from = at + old_length;
  const uint32_t to = at + code.length;
  // The bits above `from`, shifted down to 0.
  std::array<uint64_t, STREAM_WORDS> high{};
  const uint32_t from_word = from / 64;
  const uint32_t from_shift = from % 64;
  for (uint32_t i = 0; i < STREAM_WORDS; ++i) {
    high[i] = words_[from_word + i] >> from_shift | words_[from_word + i + 1] << 1 << (63 - from_shift);
  }
  // The bits below `at` kept, then the code.
  const uint32_t at_word = at / 64;
  words_[at_word] &= (uint64_t{1} << (at % 64)) - 1;
  for (uint32_t i = at_word + 1; i < STREAM_WORDS; ++i) words_[i] = 0;
  words_[at_word] |= uint64_t{code.bits} << (at % 64);
  words_[at_word + 1] |= uint64_t{code.bits} >> 1 >> (63 - at % 64);
  const uint32_t to_word = to / 64;
  const uint32_t to_shift = to % 64;
  for (uint32_t i = 0; i < STREAM_WORDS; ++i) {
    words_[to_word + i] |= high[i] << to_shift;
    words_[to_word + i + 1] |= high[i] >> 1 >> (63 - to_shift);
  }
  // What spilled past the stream's words is dropped, so that they stay zero.
  for (uint32_t i = STREAM_WORDS; i < words_.size(); ++i) words_[i] = 0;
}

uint32_t HcpTracker::square_offset(Square sq) const {
  // Eight lengths of at most 8 bits sum below 256, so one multiplication adds a word's bytes.
  const auto byte_sum = [](uint64_t word) { return static_cast<uint32_t>(word * 0x0101010101010101 >> 56); };
  uint32_t at = HEADER_BITS;
  uint32_t s = 0;
  for (; s + 8 <= sq; s += 8) {
    uint64_t word = 0;
    std::memcpy(&word, &lengths_[s], sizeof word);
    at += byte_sum(word);
  }
  if (s < sq) {
    uint64_t word = 0;
    std::memcpy(&word, &lengths_[s], sizeof word);
    // The lengths below `sq` only: the low bytes on a little-endian machine.
    if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
    at += byte_sum(word & ((uint64_t{1} << 8 * (sq - s)) - 1));
  }
  return at;
}

void HcpTracker::set_square(Square sq, Piece piece) {
  const BitCode code = board_code(piece);
  const uint32_t at = square_offset(sq);
  splice(at, lengths_[sq], code);
  board_bits_ = board_bits_ - lengths_[sq] + code.length;
  lengths_[sq] = code.length;
}

uint32_t HcpTracker::hand_offset(Color c, HandPiece kind) const {
  uint32_t at = HEADER_BITS + board_bits_;
  for (const Color side : {BLACK, WHITE}) {
    for (const HandPiece held : POSITION_HAND_ORDER) {
      if (side == c && held == kind) return at;
      at += hands_[side][held] * hcp_tables().hand[make_piece(side, to_piece_type(held))].length;
    }
  }
  return at;
}

bool HcpTracker::play(const Position& after, Move32 move, Piece moved, Piece captured) {
  if (type_of(captured) == KING) return false;
  const Color us = ~after.side_to_move();
  const Square to = move.to();
  if (move.is_drop()) {
    const HandPiece kind = to_hand_piece(move.dropped_piece());
    set_square(to, after.piece_on(to));
    splice(hand_offset(us, kind), hcp_tables().hand[make_piece(us, move.dropped_piece())].length, BitCode{});
    --hands_[us][kind];
  } else {
    set_square(move.from(), NO_PIECE);
    set_square(to, after.piece_on(to));
    if (captured != NO_PIECE) {
      const PieceType taken = demote(type_of(captured));
      const HandPiece kind = to_hand_piece(taken);
      splice(hand_offset(us, kind), 0, hcp_tables().hand[make_piece(us, taken)]);
      ++hands_[us][kind];
    }
    if (type_of(moved) == KING) {
      const uint32_t shift = us == BLACK ? 1 : 8;
      words_[0] = (words_[0] & ~(uint64_t{0x7F} << shift)) | uint64_t{to} << shift;
    }
  }
  words_[0] = (words_[0] & ~uint64_t{1}) | after.side_to_move();
  return true;
}

}  // namespace tavlon
