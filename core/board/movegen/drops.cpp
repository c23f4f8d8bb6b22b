#include "board/movegen/drops.h"

#include "board/attack_tables.h"
#include "board/movegen/rank_sets.h"
#include "board/movegen/square_loop.h"
#include "board/position/position.h"

namespace tavlon {

namespace {

// Per word: the low eight bits and the top bit of each file's nine bits (seven files in the
// first word, two in the second).
constexpr uint64_t file_bits(int files, uint64_t pattern) {
  uint64_t bits = 0;
  for (int f = 0; f < files; ++f) bits |= pattern << (9 * f);
  return bits;
}

// Every square of each file that holds a square of `pieces`, for all files of a word at once:
// adding the low eight bits of a file carries into its top bit when any of them is set, and the
// top bit is then spread down the file by one subtraction that cannot borrow across files.
constexpr uint64_t occupied_files(uint64_t pieces, int files) {
  const uint64_t low = file_bits(files, 0xFF);
  const uint64_t top = file_bits(files, 0x100);
  const uint64_t flags = (((pieces & low) + low) | pieces) & top;
  return flags | (flags - (flags >> 8));
}

constexpr Bitboard files_without(const Bitboard& pieces) {
  return ~Bitboard{occupied_files(pieces.first(), 7), occupied_files(pieces.second(), 2)};
}

constexpr uint16_t drop_move(PieceType pt) { return static_cast<uint16_t>(Move::DROP_FLAG | pt << 7); }

// One straight-line body per number of kinds: every target gets the N pre-encoded moves in turn.
template <int N>
Move* emit_drops(Move* out, const Bitboard& targets, const uint16_t* moves) {
  for_each_square(targets, [&](Square sq) {
    for (int k = 0; k < N; ++k) *out++ = Move(static_cast<uint16_t>(moves[k] | sq));
  });
  return out;
}

using Emitter = Move* (*)(Move*, const Bitboard&, const uint16_t*);

constexpr std::array<Emitter, 7> EMITTERS{
    [](Move* out, const Bitboard&, const uint16_t*) { return out; },
    emit_drops<1>, emit_drops<2>, emit_drops<3>, emit_drops<4>, emit_drops<5>, emit_drops<6>,
};

struct EncodedRow {
  uint16_t moves[6];
};

constexpr std::array<EncodedRow, 64> ENCODED_DROPS = [] {
  std::array<EncodedRow, 64> table{};
  for (int mask = 0; mask < 64; ++mask) {
    for (int k = 0; k < DROP_KIND_TABLE[mask].count; ++k) table[mask].moves[k] = drop_move(DROP_KIND_TABLE[mask].kinds[k]);
  }
  return table;
}();

}  // namespace

template <Color C>
void generate_pawn_drops(const Position& pos, MoveList& list, const Bitboard& targets, Hand hand) {
  if (!hand.has(HAND_PAWN)) return;
  Bitboard allowed = targets & BELOW_LAST_RANK<C> & files_without(pos.pieces(C, PAWN));
  const Square their_king = pos.king_square(~C);
  if (their_king != SQ_NONE) {
    // Only the square in front of the king can check, so the costly mate test runs at most once.
    const Bitboard check_square = PAWN_ATTACKS[their_king][~C] & allowed;
    if (check_square.any() && !pos.pawn_drop_avoids_mate(check_square.lsb())) allowed ^= check_square;
  }
  constexpr uint16_t pawn_drop = drop_move(PAWN);
  list.set_end(emit_drops<1>(list.end_cursor(), allowed, &pawn_drop));
}

template <Color C>
void generate_piece_drops(MoveList& list, const Bitboard& targets, Hand hand) {
  const unsigned mask = held_kinds_mask(hand);
  if (mask == 0) return;
  const DropKindRow& row = DROP_KIND_TABLE[mask];
  const uint16_t* moves = ENCODED_DROPS[mask].moves;
  Move* out = list.end_cursor();
  if ((mask & 3) == 0) {
    out = EMITTERS[row.count](out, targets, moves);
  } else {
    out = EMITTERS[row.count - row.skip_last](out, targets & LAST_RANK<C>, moves + row.skip_last);
    out = EMITTERS[row.count - row.skip_second](out, targets & SECOND_LAST_RANK<C>, moves + row.skip_second);
    out = EMITTERS[row.count](out, targets & BELOW_LAST_TWO<C>, moves);
  }
  list.set_end(out);
}

template void generate_pawn_drops<BLACK>(const Position&, MoveList&, const Bitboard&, Hand);
template void generate_pawn_drops<WHITE>(const Position&, MoveList&, const Bitboard&, Hand);
template void generate_piece_drops<BLACK>(MoveList&, const Bitboard&, Hand);
template void generate_piece_drops<WHITE>(MoveList&, const Bitboard&, Hand);

}  // namespace tavlon
