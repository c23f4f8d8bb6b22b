#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "board/zobrist.h"
#include "types/bitboard.h"
#include "types/color.h"
#include "types/hand.h"
#include "types/moves.h"
#include "types/piece.h"
#include "types/repetition_state.h"

namespace tavlon {

// The slots of StateInfo::check_squares: one per way a piece can give check.
enum CheckSlot : uint8_t {
  CHECK_PAWN, CHECK_LANCE, CHECK_KNIGHT, CHECK_SILVER, CHECK_BISHOP, CHECK_ROOK, CHECK_GOLD,
  CHECK_HORSE, CHECK_DRAGON, CHECK_SLOT_NB,
  NO_CHECK_SLOT = CHECK_SLOT_NB,
};

// Gold and the four promoted minors share the gold slot; none, king and type 15 have none.
inline constexpr std::array<CheckSlot, PIECE_TYPE_NB> CHECK_SLOT_OF{
    NO_CHECK_SLOT, CHECK_PAWN, CHECK_LANCE, CHECK_KNIGHT, CHECK_SILVER, CHECK_BISHOP, CHECK_ROOK,
    CHECK_GOLD, NO_CHECK_SLOT, CHECK_GOLD, CHECK_GOLD, CHECK_GOLD, CHECK_GOLD, CHECK_HORSE,
    CHECK_DRAGON, NO_CHECK_SLOT,
};

// The pins of both kings and the check squares of one ply. Making a move or setting up a
// position leaves them to be computed from the board on first use (most plies of a search or a
// replay read few of them, many none), so only Position, whose accessors fill them in, reaches
// the sets; a copy carries each group with its mark.
class AttackSets {
 public:
  // Records compare equal on a group computed in only one of them: the group follows from the
  // board of its ply, which equal positions share.
  friend bool operator==(const AttackSets& a, const AttackSets& b) {
    const uint8_t both = a.known_ & b.known_;
    for (const Color c : {BLACK, WHITE}) {
      if ((both & pins_bit(c)) != 0 &&
          (a.pinners_[c] != b.pinners_[c] || a.blockers_for_king_[c] != b.blockers_for_king_[c])) {
        return false;
      }
    }
    return (both & CHECK_SQUARES_BIT) == 0 || a.check_squares_ == b.check_squares_;
  }

 private:
  friend class Position;

  static constexpr uint8_t CHECK_SQUARES_BIT = 4;
  static constexpr uint8_t pins_bit(Color c) { return static_cast<uint8_t>(1U << c); }

  // pinners_[c]: the enemy sliders pinning a piece of c against c's king.
  std::array<Bitboard, COLOR_NB> pinners_{};
  // blockers_for_king_[c]: pieces of either colour that alone stand between c's king and an
  // enemy slider aimed at it.
  std::array<Bitboard, COLOR_NB> blockers_for_king_{};
  // Squares from which a piece of the side to move would attack the enemy king, per slot.
  std::array<Bitboard, CHECK_SLOT_NB> check_squares_{};
  // pins_bit(c) once c's pins are computed, CHECK_SQUARES_BIT once the check squares are.
  uint8_t known_ = 0;
};

// What one ply of a game knows beyond the board: incremental keys and material, the checkers,
// the pin and check sets the move generator and legality tests read, and the repetition data.
struct StateInfo {
  std::array<uint64_t, COLOR_NB> non_pawn_key{};
  Bitboard checkers{};
  // Filled in through const accessors of the position that owns the record, hence mutable.
  mutable AttackSets attack_sets{};
  uint64_t board_key = 0;
  uint64_t hand_key = 0;
  uint64_t pawn_key = ZOBRIST_PAWN_SEED;
  uint64_t minor_key = 0;
  uint64_t material_key = 0;
  int32_t material_value = 0;
  int32_t repetition_count = 0;
  int32_t repetition_distance = 0;
  int32_t repetition_chain_count = 0;
  std::array<uint16_t, COLOR_NB> continuous_checks{};
  Hand side_to_move_hand{};
  uint16_t plies_from_root = 0;
  RepetitionState repetition_state = RepetitionState::None;
  Move32 last_move{};
  Piece captured_piece = NO_PIECE;
  // Set-up accepts positions no game reaches. In them the incremental update cannot take its
  // shortcuts: a colour holds two or more kings, or the side not to move is in check.
  bool several_kings = false;
  bool waiting_side_in_check = false;

  friend bool operator==(const StateInfo&, const StateInfo&) = default;
};

// The per-ply records from the root to the current ply. Records live in blocks of 64 that are
// never moved or reallocated, so a record keeps its address while the stack grows and pushing a
// ply allocates only when a block fills. A block is raw storage: a record is written in full when
// it is pushed (set-up fills the root, making a move fills every field of its record), so neither
// a new block nor a copy pays for the records above the top.
class StateStack {
 public:
  static constexpr std::size_t CHUNK_SIZE = 64;

  StateStack();
  // A deep copy of the records from the root to the top, in as many blocks as they fill.
  StateStack(const StateStack& other);
  StateStack& operator=(const StateStack& other);
  StateStack(StateStack&& other) noexcept = default;
  StateStack& operator=(StateStack&& other) noexcept = default;
  ~StateStack() = default;

  std::size_t top() const { return top_; }
  std::size_t chunk_count() const { return chunks_.size(); }
  StateInfo& current() { return *current_; }
  const StateInfo& current() const { return *current_; }
  // A record at or below the top.
  const StateInfo& at(std::size_t index) const;
  // The record `distance` plies below the current one; the caller keeps distance <= top().
  const StateInfo& below(std::size_t distance) const {
    // Within the current block the records are contiguous.
    if (distance <= top_ % CHUNK_SIZE) [[likely]] return *(current_ - distance);
    return record(top_ - distance);
  }

  // Makes the record above the top current (adding a block when needed) and returns it; the
  // caller writes every field.
  StateInfo& push() {
    ++top_;
    // Within a block the next record is the adjacent one.
    if (top_ % CHUNK_SIZE != 0) [[likely]] return *++current_;
    return enter_block();
  }
  // The caller checks that the top is above the root.
  void pop() {
    if (top_ % CHUNK_SIZE != 0) [[likely]] {
      --top_;
      --current_;
      return;
    }
    leave_block();
  }
  // Makes a fresh record the only one and returns it: keeps the first block, frees the others.
  StateInfo& reset();

  // Equal when the records from the root to the top are equal.
  friend bool operator==(const StateStack& a, const StateStack& b);

 private:
  // Storage for CHUNK_SIZE records. StateInfo is an aggregate of plain values, so its records
  // begin to exist in the allocated storage without a constructor running.
  struct ChunkDeleter {
    void operator()(StateInfo* chunk) const { std::allocator<StateInfo>().deallocate(chunk, CHUNK_SIZE); }
  };
  using Chunk = std::unique_ptr<StateInfo[], ChunkDeleter>;
  static Chunk new_chunk() { return Chunk(std::allocator<StateInfo>().allocate(CHUNK_SIZE)); }

  // push and pop across a block boundary.
  StateInfo& enter_block();
  void leave_block();

  StateInfo& record(std::size_t index) const { return chunks_[index / CHUNK_SIZE][index % CHUNK_SIZE]; }

  std::vector<Chunk> chunks_;
  std::size_t top_ = 0;
  StateInfo* current_ = nullptr;
};

}  // namespace tavlon
