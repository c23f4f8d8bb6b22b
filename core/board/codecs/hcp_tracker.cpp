#include "board/codecs/hcp_tracker.h"

#include <bit>
#include <cstring>
#include <numeric>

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

// The bits from `at + old_length` on move to `at + code.length`, and the code fills the gap.
void HcpTracker::splice(uint32_t at, uint32_t old_length, BitCode code) {
  const uint32_t from = at + old_length;
  const uint32_t to = at + code.length;
  // The bits above `from`, shifted down to 0.
  Words high{};
  for (uint32_t i = 0; i < high.size(); ++i) {
    const uint32_t bit = from + 64 * i;
    const uint32_t word = bit / 64;
    const uint32_t shift = bit % 64;
    if (word < words_.size()) high[i] = words_[word] >> shift;
    if (shift != 0 && word + 1 < words_.size()) high[i] |= words_[word + 1] << (64 - shift);
  }
  // The bits below `at` kept.
  for (uint32_t i = 0; i < words_.size(); ++i) {
    const uint32_t begin = 64 * i;
    if (begin >= at) {
      words_[i] = 0;
    } else if (at - begin < 64) {
      words_[i] &= (uint64_t{1} << (at - begin)) - 1;
    }
  }
  words_[at / 64] |= uint64_t{code.bits} << (at % 64);
  if (at % 64 != 0 && at / 64 + 1 < words_.size()) words_[at / 64 + 1] |= uint64_t{code.bits} >> (64 - at % 64);
  const uint32_t word = to / 64;
  const uint32_t shift = to % 64;
  for (uint32_t i = 0; i + word < words_.size(); ++i) {
    words_[i + word] |= high[i] << shift;
    if (shift != 0 && i + word + 1 < words_.size()) words_[i + word + 1] |= high[i] >> (64 - shift);
  }
}

void HcpTracker::set_square(Square sq, Piece piece) {
  const BitCode code = board_code(piece);
  const uint32_t at = HEADER_BITS + std::accumulate(lengths_.begin(), lengths_.begin() + sq, 0u);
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
