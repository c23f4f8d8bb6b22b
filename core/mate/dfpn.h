#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "board/movegen/move_list.h"
#include "board/position/position.h"
#include "mate/mate_in.h"
#include "mate/mate_limits.h"
#include "mate/mate_path.h"
#include "mate/proof_table.h"

namespace tavlon {

// A depth-first proof-number search for a mate by the side to move. Every attacker move checks;
// the attacker may have no king. Its table is a ProofTable of the limits' memory; the per-ply
// child lists live in one arena sized at the start, so the search allocates nothing per node.
// Proofs carry the fewest attacker's pieces in hand they need and the most defender's pieces
// they allow; a disproof that rests on a repetition of the path is kept for that path only, and
// one that rests on the ply bound for that bound only.
class DfPnSearch {
 public:
  // Copies the position (and its game before it, for repetitions). Throws std::bad_alloc when
  // the table's memory cannot be had.
  DfPnSearch(const Position& position, const MateLimits& limits);

  // Searches, then shortens a proven line: the shortest mate with the longest defence where one
  // of at most 7 plies exists, else the shortest line proven within the shortening's nodes. The
  // exact search that settles whether a mate of at most 7 plies exists keeps half of what the
  // limits leave after the first proof; a limit that cuts it still gives the proven line, the
  // answer saying it is not settled. The nodes counted never exceed the node limit.
  MateAnswer run();

 private:
  struct Child {
    Move32 move;
    NodeQuery query;
    NodeValue value;
    // A defender's drop on the square of the drop before it: the node sums such a group as one.
    bool joins_previous;
  };
  // The child lists of every ply on the path, one block after another: at most this many.
  static constexpr std::size_t ARENA_SIZE = std::size_t{1} << 17;

  NodeQuery query_here(uint16_t remaining, uint64_t path_key) const;
  NodeValue search(const NodeQuery& query, uint32_t thpn, uint32_t thdn);
  // Searches the position itself within the depth bound until it is settled or the search ends.
  NodeValue search_root();
  // The attacker's mate at once from the position itself, counted as a node.
  std::optional<Move32> mate_at_once();
  // The answer with the nodes and the time spent.
  MateAnswer finished(MateAnswer answer) const;
  // Fills the arena above `base` with the children of the node, looked up in the table (a child
  // that repeats an earlier position is disproven, where `repetitions` asks so); false when the
  // arena is full.
  bool expand(const NodeQuery& query, bool or_node, std::size_t base, bool repetitions);
  // The first value of a check, the defender to move: mated, proven when every reply is mated at
  // once (looked at only where the path is known), else as hard to prove as it has replies
  // (the drops on one square counted once).
  NodeValue check_value(const NodeQuery& query, bool on_path);
  // The proof of the attacker to move's mate in one, with the hands it needs and allows.
  std::optional<NodeValue> mate_in_one_proof();
  // The value of a node of the attacker to move from its mate in one: proven, else disproven
  // when one ply is left, else unknown.
  NodeValue mate_in_one_value(const NodeQuery& query);
  // The largest proof number in the group of defences a child belongs to (its own when alone).
  uint32_t group_largest(std::size_t child, std::size_t base, std::size_t end) const;
  NodeValue proven_or(std::size_t base, std::size_t end) const;
  NodeValue proven_and(std::size_t base, std::size_t end) const;
  NodeValue disproven_or(const NodeQuery& query, std::size_t base, std::size_t end) const;
  NodeValue disproven_and(const NodeQuery& query, std::size_t base, std::size_t end) const;
  // The defender's hand bound of a proof at a node where the defender is in check: a kind the
  // defender holds none of may be needed to interpose, so none of it is allowed.
  Hand interposition_bound(Hand bound) const;
  bool count_node();
  // The line the proof holds, each defence the one whose proof is longest.
  bool proof_line(std::vector<Move32>& line);
  // Replaces a proven line by shorter ones while the search proves a mate within two plies
  // fewer, spending at most a quarter of the first proof's nodes again, and at most half of the
  // nodes and the time the limits leave. Gives the line's length when a mate two plies shorter
  // was disproven, else 1.
  uint32_t shorten(std::vector<Move32>& line);
  // The exact search for a mate of at most 7 plies (and of the depth bound), no mate being
  // shorter than `shortest` and one within `proven_plies` known, within the limits left: its
  // line (empty unless Mate), its nodes counted. Limit, the reason kept, when a limit ended it
  // or had already ended the search.
  MateInSearch::Outcome exact_line(uint32_t shortest, uint32_t proven_plies, std::vector<Move32>& line);

  Position position_;
  MateLimits limits_;
  ProofTable table_;
  MatePath path_;
  Color attacker_;
  uint32_t max_depth_;
  std::vector<Child> arena_;
  std::size_t arena_top_ = 0;
  MoveList moves_;
  // The position keys (hands included) of the children of the node being expanded.
  std::array<uint64_t, MoveList::CAPACITY> child_position_keys_;
  MoveList evasions_;
  uint64_t nodes_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  TickClock ticks_{start_};
  MateStopReason abort_ = MateStopReason::None;
};

// One search with the given limits.
MateAnswer solve_mate(const Position& position, const MateLimits& limits);

}  // namespace tavlon
