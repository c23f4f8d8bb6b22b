#include "mate/dfpn.h"

#include <algorithm>
#include <bit>
#include <new>

#include "board/lookup.h"
#include "mate/child_keys.h"
#include "mate/hand_bounds.h"
#include "mate/mate_in.h"
#include "mate/mate_in_one.h"
#include "mate/mate_moves.h"

namespace tavlon {

namespace {

constexpr std::size_t MIB = std::size_t{1} << 20;
// The longest mate the shortening pass searches exhaustively.
constexpr uint32_t EXACT_LINE_PLIES = 7;
// The fewest nodes the search of shorter proofs may take; beyond that a quarter of the first
// proof's: a long proof's shorter ones come early, and the last tries mostly fail to find one.
constexpr uint64_t SHORTENING_NODES = 20'000;
constexpr uint64_t SHORTENING_SHARE = 4;

uint64_t child_path_key(uint64_t parent, uint64_t key) {
  return std::rotl(parent, 9) ^ (key * 0x9E3779B97F4A7C15ULL);
}

// The deepest line searched: the limits' ply bound, or the cap when there is none or it is beyond.
uint32_t depth_bound(const MateLimits& limits) {
  return std::min(limits.max_ply.value_or(MATE_PLY_CAP), MATE_PLY_CAP);
}

uint16_t one_deeper(uint16_t length) { return length == DEPTH_ANY ? DEPTH_ANY : static_cast<uint16_t>(length + 1); }

// A bound on the mover's hand before a move, from the bound after it: one more of a kind it
// drops, one fewer of a kind it captures.
Hand hand_before(const Position& position, Move32 move, Hand after) {
  if (move.is_drop()) return hand_plus(after, to_hand_piece(move.dropped_piece()));
  const Piece captured = position.piece_on(move.to());
  if (captured == NO_PIECE || type_of(captured) == KING) return after;
  return hand_minus(after, to_hand_piece(demote(type_of(captured))));
}

// A check's first proof number: its replies, the drops on one square counted once, since one
// answer mostly meets them all. Counting each drop made checks with many interpositions look
// too hard to try, and over the classics fewer were proved within a bound.
uint32_t first_proof_number(const MoveList& moves) {
  uint32_t count = 0;
  Bitboard drop_squares;
  for (const Move move : moves) {
    if (move.is_drop()) {
      drop_squares.set(move.to());
    } else {
      ++count;
    }
  }
  return count + static_cast<uint32_t>(drop_squares.popcount());
}

// Puts the drops on one square side by side, after the other moves and otherwise in the order
// generated. A defender's list is short, so an insertion sort does it without allocating.
void group_interpositions(MoveList& moves) {
  const auto rank = [](Move move) { return move.is_drop() ? 1 + static_cast<int>(move.to()) : 0; };
  Move* const first = moves.begin();
  for (Move* at = first + 1; at < moves.end(); ++at) {
    const Move move = *at;
    Move* hole = at;
    for (; hole > first && rank(hole[-1]) > rank(move); --hole) *hole = hole[-1];
    *hole = move;
  }
}

// What a group of the defender's drops on one square adds to the node's proof number: its
// hardest drop and a quarter of the others unproven, since one answer mostly meets them all,
// though not always. Summed in full they made nodes with interpositions look too hard to try;
// counted as the hardest alone, the few whose drops differ in effect were tried too soon.
struct SummedGroup {
  uint32_t largest = 0;
  uint32_t unproven_joiners = 0;

  uint32_t number() const { return pn_add(largest, unproven_joiners / 4); }
};

}  // namespace

DfPnSearch::DfPnSearch(const Position& position, const MateLimits& limits)
    : position_(position),
      limits_(limits),
      // A bound beyond the address space is kept beyond it, so the table is refused, not wrapped small.
      table_(std::min(limits.memory_mb, SIZE_MAX / MIB) * MIB),
      path_(position, depth_bound(limits)),
      attacker_(position.side_to_move()),
      max_depth_(depth_bound(limits)),
      arena_(128) {}

NodeQuery DfPnSearch::query_here(uint16_t remaining, uint64_t path_key) const {
  return NodeQuery{position_.board_key(), position_.hand(attacker_), position_.hand(~attacker_), remaining, path_key};
}

bool DfPnSearch::count_node() {
  if (abort_ != MateStopReason::None) return false;
  if (limits_.stop != nullptr && limits_.stop->load(std::memory_order_relaxed)) {
    abort_ = MateStopReason::Stopped;
  } else if (limits_.nodes && nodes_ >= *limits_.nodes) {
    abort_ = MateStopReason::Nodes;
  } else if (++nodes_ % 256 == 0 && (deadline_ || limits_.tick)) {
    const auto now = std::chrono::steady_clock::now();
    if (deadline_ && now >= *deadline_) abort_ = MateStopReason::Time;
    ticks_.maybe_tick(limits_.tick, now);
  }
  return abort_ == MateStopReason::None;
}

Hand DfPnSearch::interposition_bound(Hand bound) const {
  const Bitboard checkers = position_.checkers();
  const Square king = position_.king_square(~attacker_);
  if (king == SQ_NONE || checkers.empty() || checkers.more_than_one()) return bound;
  if (between_bb(king, checkers.lsb()).empty()) return bound;
  const Hand held = position_.hand(~attacker_);
  Hand allowed = HAND_ANY;
  for (uint8_t k = 0; k < HAND_PIECE_NB; ++k) {
    const auto kind = HandPiece(k);
    if (!held.has(kind)) allowed.sub(kind, HAND_MAX_COUNT[kind]);
  }
  return hand_min(bound, allowed);
}

bool DfPnSearch::expand(const NodeQuery& query, bool or_node, std::size_t base, bool repetitions) {
  moves_ = MoveList();
  if (or_node) {
    generate_checking_moves(position_, moves_);
  } else {
    generate_defences(position_, moves_);
    group_interpositions(moves_);
  }
  const std::size_t filled = base + moves_.size();
  if (filled > ARENA_SIZE) return false;
  // The arena grows by doubling, a few times in a search at most.
  if (filled > arena_.size()) arena_.resize(std::min(ARENA_SIZE, std::max(filled, 2 * arena_.size())));
  arena_top_ = base + moves_.size();
  const uint16_t child_remaining = query.remaining == 0 ? 0 : static_cast<uint16_t>(query.remaining - 1);
  // The children's keys first, their table clusters fetched meanwhile: most of a large table is
  // out of the cache, and the look-ups below then wait for all the misses at once.
  for (std::size_t i = 0; i < moves_.size(); ++i) {
    Child& child = arena_[base + i];
    child.move = position_.move32_from_move(moves_[i]);
    child.joins_previous = !or_node && i > 0 && moves_[i].is_drop() && moves_[i - 1].is_drop() &&
                           moves_[i].to() == moves_[i - 1].to();
    const ChildKeys keys = child_keys(position_, child.move);
    const Hand attacker = or_node ? keys.mover_hand : position_.hand(attacker_);
    const Hand defender = or_node ? position_.hand(~attacker_) : keys.mover_hand;
    child.query = NodeQuery{keys.board_key, attacker, defender, child_remaining,
                            child_path_key(query.path_key, keys.key)};
    child_position_keys_[i] = keys.key;
    table_.prefetch(keys.board_key);
  }
  // Once a check mates at once, no proof can be shorter: the checks after it are left unplayed.
  // A defence's refutation settles its node as well, but the values of the defences left
  // unplayed would be missed by other paths through them.
  bool settled = false;
  for (std::size_t i = 0; i < moves_.size(); ++i) {
    Child& child = arena_[base + i];
    // Only a child the table does not know is played.
    if (repetitions && path_.repeats(child_position_keys_[i])) {
      // Kept for this path only, whether the line repeats itself or the game before: a position
      // with other hands repeats nothing, so the disproof holds for these hands alone.
      child.value = NodeValue{PN_INF, 0, child.query.attacker, child.query.defender, DEPTH_ANY, true};
    } else if (!table_.look_up(child.query, child.value)) {
      child.value = NodeValue{1, 1, child.query.attacker, child.query.defender, 0, false};
      if (!settled && (or_node || child_remaining >= 1)) {
        position_.do_search_move(child.move);
        // A defence the attacker answers with a mate at once needs no search of its own.
        child.value = or_node ? check_value(child.query, repetitions) : mate_in_one_value(child.query);
        (void)position_.undo_move();
        table_.store(child.query, child.value, 0);
      }
    }
    settled = settled || (or_node && child.value.proven() && child.value.length == 0);
  }
  return true;
}

NodeValue DfPnSearch::check_value(const NodeQuery& query, bool on_path) {
  evasions_ = MoveList();
  generate_defences(position_, evasions_);
  if (evasions_.empty()) return NodeValue{0, PN_INF, Hand{}, interposition_bound(HAND_ANY), 0, false};
  const NodeValue unknown{first_proof_number(evasions_), 1, query.attacker, query.defender, 0, false};
  if (!on_path || query.remaining < 2) return unknown;
  // Replies all mated at once prove the check without a node of its own, with the bounds the
  // node would find; the first reply that is not ends the look.
  path_.push(position_.key());
  Hand attacker;
  Hand defender = HAND_ANY;
  for (const Move evasion : evasions_) {
    const Move32 wide = position_.move32_from_move(evasion);
    position_.do_search_move(wide);
    const bool repeated = path_.repeats(position_.key());
    const std::optional<NodeValue> mate = repeated ? std::nullopt : mate_in_one_proof();
    (void)position_.undo_move();
    if (!mate) {
      path_.pop();
      // With two plies left, a reply not mated at once outlasts them, on any path unless it
      // escaped by repeating one.
      if (query.remaining == 2 && !repeated) return NodeValue{PN_INF, 0, query.attacker, query.defender, 2, false};
      return unknown;
    }
    attacker = hand_max(attacker, mate->attacker);
    defender = hand_min(defender, hand_before(position_, wide, mate->defender));
  }
  path_.pop();
  return NodeValue{0, PN_INF, attacker, interposition_bound(defender), 2, false};
}

std::optional<NodeValue> DfPnSearch::mate_in_one_proof() {
  const auto mate = solve_mate_in_one(position_);
  if (!mate) return std::nullopt;
  Hand needed;
  if (mate->is_drop()) needed.add(to_hand_piece(mate->dropped_piece()));
  position_.do_search_move(*mate);
  const Hand allowed = interposition_bound(HAND_ANY);
  (void)position_.undo_move();
  return NodeValue{0, PN_INF, needed, allowed, 1, false};
}

NodeValue DfPnSearch::mate_in_one_value(const NodeQuery& query) {
  if (const std::optional<NodeValue> proof = mate_in_one_proof()) return *proof;
  // Without a mate at once, the last ply left holds none: fewer attacker's pieces and more
  // defender's ones give none either, on any path.
  if (query.remaining == 1) return NodeValue{PN_INF, 0, query.attacker, query.defender, 1, false};
  return NodeValue{1, 1, query.attacker, query.defender, 0, false};
}

uint32_t DfPnSearch::group_largest(std::size_t child, std::size_t base, std::size_t end) const {
  std::size_t first = child;
  while (first > base && arena_[first].joins_previous) --first;
  uint32_t largest = arena_[first].value.pn;
  for (std::size_t i = first + 1; i < end && arena_[i].joins_previous; ++i) {
    largest = std::max(largest, arena_[i].value.pn);
  }
  return largest;
}

NodeValue DfPnSearch::proven_or(std::size_t base, std::size_t end) const {
  const Child* best = nullptr;
  for (std::size_t i = base; i < end; ++i) {
    const Child& c = arena_[i];
    if (c.value.proven() && (best == nullptr || c.value.length < best->value.length)) best = &c;
  }
  return NodeValue{0, PN_INF, hand_before(position_, best->move, best->value.attacker), best->value.defender,
                   one_deeper(best->value.length), false};
}

NodeValue DfPnSearch::proven_and(std::size_t base, std::size_t end) const {
  Hand attacker;
  Hand defender = HAND_ANY;
  uint16_t length = 0;
  for (std::size_t i = base; i < end; ++i) {
    const Child& c = arena_[i];
    attacker = hand_max(attacker, c.value.attacker);
    defender = hand_min(defender, hand_before(position_, c.move, c.value.defender));
    length = std::max(length, c.value.length);
  }
  return NodeValue{0, PN_INF, attacker, interposition_bound(defender), one_deeper(length), false};
}

NodeValue DfPnSearch::disproven_or(const NodeQuery& query, std::size_t base, std::size_t end) const {
  uint16_t length = DEPTH_ANY;
  bool path_dependent = false;
  for (std::size_t i = base; i < end; ++i) {
    length = std::min(length, one_deeper(arena_[i].value.length));
    path_dependent |= arena_[i].value.path_dependent;
  }
  return NodeValue{PN_INF, 0, query.attacker, query.defender, length, path_dependent};
}

NodeValue DfPnSearch::disproven_and(const NodeQuery& query, std::size_t base, std::size_t end) const {
  // The refutation that holds most widely: on any path first, then at the greatest depth.
  const Child* best = nullptr;
  for (std::size_t i = base; i < end; ++i) {
    const Child& c = arena_[i];
    if (!c.value.disproven()) continue;
    if (best == nullptr || (best->value.path_dependent && !c.value.path_dependent) ||
        (best->value.path_dependent == c.value.path_dependent && c.value.length > best->value.length)) {
      best = &c;
    }
  }
  return NodeValue{PN_INF, 0, query.attacker, query.defender, one_deeper(best->value.length),
                   best->value.path_dependent};
}

NodeValue DfPnSearch::search(const NodeQuery& query, uint32_t thpn, uint32_t thdn) {
  const uint64_t nodes_before = nodes_;
  NodeValue value{1, 1, query.attacker, query.defender, 0, false};
  if (!count_node()) return value;
  const bool or_node = position_.side_to_move() == attacker_;
  if (or_node && query.remaining == 1) {
    // One ply left: the mate in one settles the node without its checks searched one by one.
    value = mate_in_one_value(query);
    table_.store(query, value, nodes_ - nodes_before);
    return value;
  }
  const std::size_t base = arena_top_;
  path_.push(position_.key());
  if (!expand(query, or_node, base, true)) {
    abort_ = MateStopReason::Memory;
    path_.pop();
    return value;
  }
  const std::size_t end = arena_top_;
  if (end == base) {
    // No check to give is a disproof at any depth; no defence is mate.
    value = or_node ? NodeValue{PN_INF, 0, query.attacker, query.defender, DEPTH_ANY, false}
                    : NodeValue{0, PN_INF, Hand{}, interposition_bound(HAND_ANY), 0, false};
  } else if (query.remaining == 0) {
    // Moves remain but no ply does: unsettled beyond this depth.
    value = NodeValue{PN_INF, 0, query.attacker, query.defender, 0, false};
  } else {
    while (true) {
      uint32_t pn = or_node ? PN_INF : 0;
      uint32_t dn = or_node ? 0 : PN_INF;
      std::size_t best = base;
      uint32_t second = PN_INF;
      uint32_t& sum_side = or_node ? dn : pn;
      SummedGroup group;
      for (std::size_t i = base; i < end; ++i) {
        const NodeValue& v = arena_[i].value;
        // The child's number that the node minimises, and the one it sums.
        const uint32_t least = or_node ? v.pn : v.dn;
        const uint32_t summed = or_node ? v.dn : v.pn;
        uint32_t& min_side = or_node ? pn : dn;
        if (arena_[i].joins_previous) {
          group.largest = std::max(group.largest, summed);
          group.unproven_joiners += summed != 0 ? 1 : 0;
        } else {
          sum_side = pn_add(sum_side, group.number());
          group = SummedGroup{summed, 0};
        }
        if (least < min_side) {
          second = min_side;
          min_side = least;
          best = i;
        } else if (least < second) {
          second = least;
        }
      }
      sum_side = pn_add(sum_side, group.number());
      value.pn = pn;
      value.dn = dn;
      if (pn == 0 || dn == 0 || pn >= thpn || dn >= thdn || abort_ != MateStopReason::None) break;
      const Child& child = arena_[best];
      // The chosen child is searched until it is no longer the best by a margin of a half: over
      // the long classics, fewer switches between siblings proved more of them within a bound.
      const uint32_t margin = pn_add(second, second / 2 + 1);
      uint32_t child_thpn = 0;
      uint32_t child_thdn = 0;
      if (or_node) {
        child_thpn = std::min(thpn, margin);
        child_thdn = thdn - dn + child.value.dn;
      } else {
        child_thdn = std::min(thdn, margin);
        // The node's number stays below its threshold while the child's stays below it less
        // the other groups' numbers and its own group's share beyond the largest.
        child_thpn = thpn - pn + group_largest(best, base, end);
      }
      position_.do_search_move(child.move);
      // The search below may grow the arena: the child's query is copied and the child found
      // again by its index.
      const NodeQuery child_query = child.query;
      const NodeValue searched = search(child_query, child_thpn, child_thdn);
      arena_[best].value = searched;
      (void)position_.undo_move();
    }
    if (value.pn == 0) {
      value = or_node ? proven_or(base, end) : proven_and(base, end);
    } else if (value.dn == 0) {
      value = or_node ? disproven_or(query, base, end) : disproven_and(query, base, end);
    } else {
      value.attacker = query.attacker;
      value.defender = query.defender;
      value.length = 0;
      value.path_dependent = false;
    }
  }
  table_.store(query, value, nodes_ - nodes_before);
  arena_top_ = base;
  path_.pop();
  return value;
}

NodeValue DfPnSearch::search_root() {
  const NodeQuery root = query_here(static_cast<uint16_t>(max_depth_), position_.key());
  NodeValue value;
  do {
    value = search(root, PN_INF, PN_INF);
  } while (!value.settled() && abort_ == MateStopReason::None);
  return value;
}

bool DfPnSearch::proof_line(std::vector<Move32>& line) {
  // The proofs are followed as the table holds them: a defence that returns to an earlier
  // position of the line ends nothing in a game, so the line may show one.
  uint64_t path_key = position_.key();
  std::vector<uint64_t> seen;
  bool ok = true;
  for (uint32_t ply = 0;; ++ply) {
    seen.push_back(position_.key());
    const bool or_node = position_.side_to_move() == attacker_;
    const NodeQuery query = query_here(static_cast<uint16_t>(max_depth_ - ply), path_key);
    if (ply > max_depth_ || !expand(query, or_node, 0, false)) {
      ok = false;
      break;
    }
    const std::size_t end = arena_top_;
    if (end == 0) break;
    // A proof the table no longer holds is sought again: at the attacker's turn only when no
    // move's proof is left but those back to a position of the line, which the table's lengths,
    // stored at different times, can lead round in a cycle up to the ply cap.
    const auto repeats = [&](const Child& c) {
      return std::ranges::find(seen, child_keys(position_, c.move).key) != seen.end();
    };
    const bool any_proven =
        std::any_of(arena_.begin(), arena_.begin() + static_cast<std::ptrdiff_t>(end),
                    [&](const Child& c) { return c.value.proven() && !repeats(c); });
    if (!or_node || !any_proven) {
      for (std::size_t i = 0; i < end && abort_ == MateStopReason::None; ++i) {
        if (arena_[i].value.settled() || (or_node && repeats(arena_[i]))) continue;
        position_.do_search_move(arena_[i].move);
        const NodeQuery child_query = arena_[i].query;
        const NodeValue searched = search(child_query, PN_INF, PN_INF);
        arena_[i].value = searched;
        (void)position_.undo_move();
        if (or_node && searched.proven()) break;
      }
    }
    // A move back to a position of the line is taken only when no other is proven.
    const Child* chosen = nullptr;
    bool chosen_repeats = false;
    for (std::size_t i = 0; i < end; ++i) {
      const Child& child = arena_[i];
      if (!child.value.proven()) {
        if (or_node) continue;
        chosen = nullptr;
        break;
      }
      const bool back = repeats(child);
      if (chosen == nullptr || (chosen_repeats && !back) ||
          (back == chosen_repeats && (or_node ? child.value.length < chosen->value.length
                                              : child.value.length > chosen->value.length))) {
        chosen = &child;
        chosen_repeats = back;
      }
    }
    if (chosen == nullptr || abort_ != MateStopReason::None) {
      ok = false;
      break;
    }
    path_key = chosen->query.path_key;
    line.push_back(chosen->move);
    position_.do_search_move(chosen->move);
  }
  arena_top_ = 0;
  for (std::size_t i = 0; i < line.size(); ++i) (void)position_.undo_move();
  if (!ok) line.clear();
  return ok;
}

uint32_t DfPnSearch::shorten(std::vector<Move32>& line) {
  const uint32_t max_depth = max_depth_;
  const std::optional<uint64_t> node_limit = limits_.nodes;
  const std::optional<std::chrono::steady_clock::time_point> deadline = deadline_;
  // Half of what the limits leave is kept for the exact search after, so that even a small
  // bound settles whether a mate of at most 7 plies exists.
  uint64_t budget_end = nodes_ + std::max<uint64_t>(nodes_ / SHORTENING_SHARE, SHORTENING_NODES);
  if (node_limit) budget_end = std::min(budget_end, nodes_ + (*node_limit - nodes_) / 2);
  limits_.nodes = budget_end;
  if (deadline) {
    const auto now = std::chrono::steady_clock::now();
    if (now < *deadline) deadline_ = now + (*deadline - now) / 2;
  }
  uint32_t shortest = 1;
  while (line.size() > EXACT_LINE_PLIES + 2 && abort_ == MateStopReason::None) {
    max_depth_ = static_cast<uint32_t>(line.size() - 2);
    const NodeValue value = search_root();
    if (value.disproven()) {
      shortest = static_cast<uint32_t>(line.size());
      break;
    }
    std::vector<Move32> shorter;
    if (!value.proven() || !proof_line(shorter) || shorter.size() >= line.size()) break;
    line = std::move(shorter);
  }
  // Running out of its share here leaves the mate proven and its line as short as found.
  if (abort_ == MateStopReason::Nodes || abort_ == MateStopReason::Time) abort_ = MateStopReason::None;
  limits_.nodes = node_limit;
  deadline_ = deadline;
  max_depth_ = max_depth;
  return shortest;
}

MateAnswer DfPnSearch::run() {
  start_ = std::chrono::steady_clock::now();
  ticks_ = TickClock(start_);
  deadline_ = search_deadline(limits_, start_);
  MateAnswer answer;
  if (!table_.has_memory()) {
    answer.reason = MateStopReason::Memory;
    return answer;
  }
  if (const std::optional<Move32> mate = mate_at_once()) {
    // No mate is shorter, and the defender has no reply to resist with.
    answer.status = MateStatus::Mate;
    answer.short_mate_settled = true;
    answer.moves.push_back(*mate);
    return finished(std::move(answer));
  }
  const NodeValue value = search_root();
  if (value.disproven()) {
    if (value.length == DEPTH_ANY) {
      answer.status = MateStatus::NoMate;
      answer.short_mate_settled = true;
    } else {
      answer.reason = MateStopReason::MaxPly;
    }
    return finished(std::move(answer));
  }
  if (!value.proven()) {
    answer.reason = abort_;
    return finished(std::move(answer));
  }
  // A proof the exact search can go down from needs no line of its own. Should the proof's
  // length be too short to play out, the exact search runs again from the line's.
  MateInSearch::Outcome exact = MateInSearch::Outcome::NoMate;
  if (value.length <= EXACT_LINE_PLIES) exact = exact_line(1, value.length, answer.moves);
  if (exact != MateInSearch::Outcome::Mate) {
    // A limit that cut the exact search leaves the mate proven: its line is drawn from the
    // proofs the table holds, and what the table lost is sought within the limits left.
    const MateStopReason cut = abort_;
    abort_ = MateStopReason::None;
    std::vector<Move32> line;
    if (!proof_line(line)) {
      answer.reason = cut != MateStopReason::None     ? cut
                      : abort_ != MateStopReason::None ? abort_
                                                       : MateStopReason::Memory;
      return finished(std::move(answer));
    }
    if (exact == MateInSearch::Outcome::NoMate) {
      const uint32_t shortest = shorten(line);
      exact = exact_line(shortest, static_cast<uint32_t>(line.size()), answer.moves);
    }
    if (exact != MateInSearch::Outcome::Mate) answer.moves = std::move(line);
  }
  answer.status = MateStatus::Mate;
  // Without the exact search's answer a mate of at most 7 plies may be shorter than the line.
  answer.short_mate_settled = exact != MateInSearch::Outcome::Limit;
  return finished(std::move(answer));
}

MateInSearch::Outcome DfPnSearch::exact_line(uint32_t shortest, uint32_t proven_plies, std::vector<Move32>& line) {
  const uint32_t exact = std::min(EXACT_LINE_PLIES, max_depth_);
  if (shortest > exact) return MateInSearch::Outcome::NoMate;
  if (abort_ != MateStopReason::None) return MateInSearch::Outcome::Limit;
  std::optional<uint64_t> budget;
  if (limits_.nodes) budget = *limits_.nodes - nodes_;
  MateInSearch exact_search(position_, budget, limits_.stop, &table_, limits_.tick, deadline_);
  const MateInSearch::Outcome outcome = exact_search.shortest_line(shortest, exact, proven_plies, line);
  nodes_ += exact_search.nodes();
  if (outcome == MateInSearch::Outcome::Limit) abort_ = exact_search.stop_reason();
  return outcome;
}

std::optional<Move32> DfPnSearch::mate_at_once() {
  if (max_depth_ == 0 || !count_node()) return std::nullopt;
  const std::optional<Move32> mate = solve_mate_in_one(position_);
  // A mate back into the game before is none; the search then looks for another.
  if (!mate || path_.repeats(child_keys(position_, *mate).key)) return std::nullopt;
  return mate;
}

MateAnswer DfPnSearch::finished(MateAnswer answer) const {
  answer.nodes = nodes_;
  answer.time_ms = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count());
  return answer;
}

MateAnswer solve_mate(const Position& position, const MateLimits& limits) {
  try {
    DfPnSearch search(position, limits);
    return search.run();
  } catch (const std::bad_alloc&) {
    MateAnswer answer;
    answer.reason = MateStopReason::Memory;
    return answer;
  }
}

}  // namespace tavlon
