#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "board/movegen/move_list.h"
#include "board/position/position.h"
#include "mate/mate_limits.h"
#include "mate/mate_path.h"
#include "types/moves.h"

namespace tavlon {

class ProofTable;

// An exact, exhaustive mate search of bounded depth. The side to move is the attacker and
// every attacker move checks; a defence that checks back is answered by a checking evasion, and
// a mate reached that way counts. A line that returns to a position of its own or of the game
// before the searched position is no mate.
class MateInSearch {
 public:
  enum class Outcome : uint8_t { Mate, NoMate, Limit };

  // The search plays on the position and restores it before every return. With a node bound it
  // ends with Limit once that many nodes are searched, never more; a stop flag set by another
  // thread, or the deadline passing, ends it the same way. A proof table, when given, settles the
  // positions it has proven or disproven at that depth.
  MateInSearch(Position& position, std::optional<uint64_t> node_limit, const std::atomic<bool>* stop = nullptr,
               ProofTable* table = nullptr, std::function<void()> tick = {},
               std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

  // Whether the side to move mates within `plies` (odd, at most MATE_PLY_CAP), and with which
  // first move.
  Outcome first_move(uint32_t plies, Move32& move);
  // The shortest mate within `max_plies`, the defender resisting longest at every reply: its
  // moves, or an empty line when there is none. Limit when the bound was hit. The caller may
  // know that no mate is shorter than `min_plies` (odd), and that one within `proven_plies`
  // (odd; 0 when it knows none) exists, which the search then goes down from.
  Outcome shortest_line(uint32_t min_plies, uint32_t max_plies, uint32_t proven_plies, std::vector<Move32>& line);

  uint64_t nodes() const { return nodes_; }
  // Which bound ended the last search that gave Limit: Nodes, Time or Stopped.
  MateStopReason stop_reason() const { return abort_; }

 private:
  // The attacker to move mates within `plies`; the defender to move is mated within `plies`.
  bool attacker_mates(uint32_t plies, Move32* first);
  bool defender_mated(uint32_t plies);
  // Whether the king in check steps out of every mate within `plies` - 1 by itself. Most checks
  // deep in the search are escaped this way, so it is asked before the defences are generated.
  bool king_step_escapes(uint32_t plies);
  // The attacker's first check, in generation order, after which the defender is mated within
  // `plies` - 1.
  std::optional<Move32> mating_move(uint32_t plies);
  // The fewest plies (odd, from min to max) in which the attacker to move mates, or 0; a mate
  // within `proven_plies` (0: none known) is taken as known, not searched for.
  uint32_t mate_length(uint32_t min_plies, uint32_t max_plies, uint32_t proven_plies);
  // Appends a line of exactly `plies` plies, the attacker mating as fast as it can.
  void attacker_line(uint32_t plies, std::vector<Move32>& line);
  void defender_line(uint32_t plies, std::vector<Move32>& line);
  // Plays a move and tells whether its position repeats one the line may not return to.
  bool play(Move32 move);
  void take_back();
  // Makes room for a search of that many plies.
  void prepare(uint32_t plies);
  // Whether the side to move is the mating or the mated side within `plies`, when the table
  // knows: a proof that short, or a disproof on any path for at least that many plies.
  std::optional<bool> table_verdict(uint32_t plies) const;
  // Keeps in the table that the attacker to move has no mate within `plies`, found without a
  // repetition on the way: the same holds on any path, with fewer attacker's pieces or more
  // defender's ones.
  void record_no_mate(uint32_t plies, uint64_t work);
  // The first of the checks after which the table proves the defender mated within `plies`.
  std::optional<Move32> proven_move(const MoveList& checks, uint32_t plies);
  // Counts a node; false once the node bound, the deadline or the stop flag has ended the search
  // (the node refused is not counted), after which every caller returns at once, taking its
  // moves back. No exception unwinds it: errors here are values, and in the sanitized
  // interpreter a C++ throw ends the process.
  bool count_node();
  bool aborted() const { return abort_ != MateStopReason::None; }

  Position& position_;
  std::optional<uint64_t> node_limit_;
  const std::atomic<bool>* stop_;
  ProofTable* table_;
  std::function<void()> tick_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  TickClock ticks_;
  Color attacker_;
  MatePath path_;
  uint64_t nodes_ = 0;
  // The moves played that returned to an earlier position: a result reached without one holds
  // on any path.
  uint64_t repetitions_ = 0;
  MateStopReason abort_ = MateStopReason::None;
  std::size_t ply_ = 0;
  // One move list per ply, sized as the depth grows, never per node.
  std::vector<MoveList> lists_;
};

}  // namespace tavlon
