#include "training/move_order.h"

#include <algorithm>
#include <array>

#include "board/movegen/legal.h"

namespace tavlon {
namespace {

// By piece type: pawn, lance, knight, silver, gold, bishop, rook, king, then the promoted
// pieces; a promoting move keeps the order of the piece that makes it.
constexpr std::array<std::uint8_t, PIECE_TYPE_NB> PIECE_ORDER{14, 0, 1, 2, 3, 5, 6, 4, 7, 8, 9, 10, 11, 12, 13, 14};

// Files 1-9 seen from the mover: the centre file first, then outward, the lower file first.
constexpr std::array<std::uint8_t, 9> FILE_ORDER{7, 5, 3, 1, 0, 2, 4, 6, 8};

constexpr std::uint8_t DROP_ORIGIN = 9;

}  // namespace

MoveSortKey MoveSortKey::of(const Position& position, Move32 move) {
  const Color us = position.side_to_move();
  const auto seen = [us](Square sq) { return us == BLACK ? unsigned{sq} : SQ_NB - 1u - sq; };
  const unsigned to = seen(move.to());
  const bool drop = move.is_drop();
  unsigned capture = 0;
  unsigned piece_order = 0;
  unsigned origin_rank = DROP_ORIGIN;
  unsigned origin_file = DROP_ORIGIN;
  if (drop) {
    piece_order = PIECE_ORDER[move.dropped_piece() & 0x0F];
  } else {
    const Piece target = position.piece_on(move.to());
    capture = target != NO_PIECE && color_of(target) != us;
    piece_order = PIECE_ORDER[type_of(position.piece_on(move.from()))];
    const unsigned from = seen(move.from());
    origin_rank = from % 9;
    origin_file = FILE_ORDER[from / 9];
  }
  const std::uint64_t fields = std::uint64_t{drop} << 22 | capture << 21 | unsigned{move.is_promotion()} << 20 |
                               piece_order << 16 | to % 9 << 12 | unsigned{FILE_ORDER[to / 9]} << 8 |
                               origin_rank << 4 | origin_file;
  // The move's 16 bits are the last field; the 5 piece bits below them never decide.
  return MoveSortKey{(fields << 16 | move.move().raw()) << 5 | move.piece_after_move()};
}

KeyedLegalMoves::KeyedLegalMoves(const Position& position) {
  for (const Move move : generate_all_legal_moves(position)) {
    const Move32 widened = position.move32_from_move(move);
    if (widened.move().is_special()) continue;
    keys_[count_++] = MoveSortKey::of(position, widened);
  }
}

std::optional<std::size_t> KeyedLegalMoves::index_of(Move32 move) const {
  const MoveSortKey* const end = keys_ + count_;
  const MoveSortKey* const found = std::find_if(keys_, end, [move](MoveSortKey key) { return key.move() == move; });
  if (found == end) return std::nullopt;
  return static_cast<std::size_t>(std::count_if(keys_, end, [found](MoveSortKey key) { return key < *found; }));
}

Move32 KeyedLegalMoves::at(std::size_t index) {
  std::nth_element(keys_, keys_ + index, keys_ + count_);
  return keys_[index].move();
}

std::span<const MoveSortKey> KeyedLegalMoves::sorted() {
  std::sort(keys_, keys_ + count_);
  return {keys_, count_};
}

}  // namespace tavlon
