#include "mate/mate_in.h"

#include <algorithm>

#include "board/attack_tables.h"
#include "board/movegen/legal.h"
#include "mate/mate_in_one.h"
#include "mate/mate_moves.h"
#include "mate/proof_table.h"

namespace tavlon {

MateInSearch::MateInSearch(Position& position, std::optional<uint64_t> node_limit, const std::atomic<bool>* stop,
                           ProofTable* table, std::function<void()> tick,
                           std::optional<std::chrono::steady_clock::time_point> deadline)
    : position_(position),
      node_limit_(node_limit),
      stop_(stop),
      table_(table),
      tick_(std::move(tick)),
      deadline_(deadline),
      ticks_(std::chrono::steady_clock::now()),
      attacker_(position.side_to_move()),
      path_(position, 0) {}

void MateInSearch::prepare(uint32_t plies) {
  path_.reserve(std::size_t{plies} + 1);
  if (lists_.size() < std::size_t{plies} + 2) lists_.resize(std::size_t{plies} + 2);
}

bool MateInSearch::count_node() {
  if (aborted()) return false;
  if (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) {
    abort_ = MateStopReason::Stopped;
  } else if (node_limit_ && nodes_ >= *node_limit_) {
    abort_ = MateStopReason::Nodes;
  } else if (++nodes_ % 256 == 0 && (tick_ || deadline_)) {
    const auto now = std::chrono::steady_clock::now();
    if (deadline_ && now >= *deadline_) abort_ = MateStopReason::Time;
    ticks_.maybe_tick(tick_, now);
  }
  return !aborted();
}

bool MateInSearch::play(Move32 move) {
  position_.do_search_move(move);
  ++ply_;
  const bool repeated = path_.repeats(position_.key());
  repetitions_ += repeated;
  path_.push(position_.key());
  return repeated;
}

void MateInSearch::take_back() {
  path_.pop();
  --ply_;
  (void)position_.undo_move();
}

std::optional<bool> MateInSearch::table_verdict(uint32_t plies) const {
  if (table_ == nullptr) return std::nullopt;
  const Color defender = ~attacker_;
  const NodeQuery query{position_.board_key(), position_.hand(attacker_), position_.hand(defender),
                        static_cast<uint16_t>(plies), 0};
  NodeValue value;
  if (!table_->look_up(query, value)) return std::nullopt;
  if (value.proven()) return true;
  if (value.disproven() && !value.path_dependent) return false;
  return std::nullopt;
}

std::optional<Move32> MateInSearch::proven_move(const MoveList& checks, uint32_t plies) {
  if (table_ == nullptr) return std::nullopt;
  for (const Move move : checks) {
    const Move32 wide = position_.move32_from_move(move);
    // A check back to an earlier position mates nothing, whatever the table holds.
    const bool proven = !play(wide) && table_verdict(plies) == true;
    take_back();
    if (proven) return wide;
  }
  return std::nullopt;
}

bool MateInSearch::attacker_mates(uint32_t plies, Move32* first) {
  if (!count_node()) return false;
  if (plies == 0) return false;
  // The mate in one answers faster than the table could.
  if (plies == 1 && first == nullptr) return solve_mate_in_one(position_).has_value();
  // A proof found by the table still has its first move searched for, when that is asked.
  if (const std::optional<bool> known = table_verdict(plies); known && (!*known || first == nullptr)) return *known;
  const uint64_t repetitions = repetitions_;
  const uint64_t nodes = nodes_;
  const std::optional<Move32> move = mating_move(plies);
  if (move && first != nullptr) *first = *move;
  if (!move && !aborted() && repetitions_ == repetitions) record_no_mate(plies, nodes_ - nodes);
  return move.has_value();
}

void MateInSearch::record_no_mate(uint32_t plies, uint64_t work) {
  if (table_ == nullptr) return;
  const Hand attacker = position_.hand(attacker_);
  const Hand defender = position_.hand(~attacker_);
  table_->store(NodeQuery{position_.board_key(), attacker, defender, static_cast<uint16_t>(plies), 0},
                NodeValue{PN_INF, 0, attacker, defender, static_cast<uint16_t>(plies), false}, work);
}

std::optional<Move32> MateInSearch::mating_move(uint32_t plies) {
  MoveList& moves = lists_[ply_];
  moves = MoveList();
  generate_checking_moves(position_, moves);
  for (const Move move : moves) {
    const Move32 wide = position_.move32_from_move(move);
    const bool repeated = play(wide);
    const bool mates = !repeated && defender_mated(plies - 1);
    take_back();
    if (aborted()) return std::nullopt;
    if (mates) return wide;
  }
  return std::nullopt;
}

bool MateInSearch::king_step_escapes(uint32_t plies) {
  const Color defender = position_.side_to_move();
  const Square king = position_.king_square(defender);
  const Bitboard occupancy = position_.occupied().andnot(square_bb(king));
  Bitboard steps = KING_ATTACKS[king].andnot(position_.pieces(defender) | position_.unholdable_pieces(defender));
  while (steps.any()) {
    const Square to = steps.pop_lsb();
    if (position_.is_attacked_by(~defender, to, occupancy)) continue;
    const bool repeated = play(position_.move32_from_move(Move::new_normal(king, to)));
    const bool mated = !repeated && attacker_mates(plies - 1, nullptr);
    take_back();
    if (aborted() || !mated) return true;
  }
  return false;
}

bool MateInSearch::defender_mated(uint32_t plies) {
  if (!count_node()) return false;
  // Only a king alone on its side of the rules, in check, has its steps told apart this way.
  const bool steps_first = plies > 0 && position_.in_check() && !position_.is_irregular() &&
                           position_.king_square(position_.side_to_move()) != SQ_NONE;
  if (steps_first && king_step_escapes(plies)) return false;
  MoveList& moves = lists_[ply_];
  moves = MoveList();
  generate_defences(position_, moves);
  if (moves.empty()) return true;
  if (plies == 0) return false;
  const Square king = steps_first ? position_.king_square(position_.side_to_move()) : SQ_NONE;
  // Drops, most often interpositions the attacker simply takes, are tried after the moves on
  // the board, which escape more often: the first escape ends the search.
  for (const bool drops : {false, true}) {
    for (const Move move : moves) {
      if (move.is_drop() != drops) continue;
      // The king's steps are all mated already.
      if (!drops && move.from() == king) continue;
      const bool repeated = play(position_.move32_from_move(move));
      const bool mated = !repeated && attacker_mates(plies - 1, nullptr);
      take_back();
      if (aborted() || !mated) return false;
    }
  }
  return true;
}

MateInSearch::Outcome MateInSearch::first_move(uint32_t plies, Move32& move) {
  prepare(plies);
  abort_ = MateStopReason::None;
  path_.push(position_.key());
  const bool mates = plies % 2 == 1 && attacker_mates(plies, &move);
  path_.pop();
  if (aborted()) return Outcome::Limit;
  return mates ? Outcome::Mate : Outcome::NoMate;
}

uint32_t MateInSearch::mate_length(uint32_t min_plies, uint32_t max_plies, uint32_t proven_plies) {
  const uint32_t top = max_plies % 2 == 1 ? max_plies : max_plies - 1;
  if (proven_plies == 0 || top < min_plies) {
    for (uint32_t plies = min_plies; plies <= max_plies; plies += 2) {
      if (attacker_mates(plies, nullptr)) return plies;
      if (aborted()) return 0;
    }
    return 0;
  }
  // Down from the known mate: every length but the last tried is a mate, and only the last
  // search, the one that fails, has to see every move.
  uint32_t plies = std::min(proven_plies, top);
  if (plies < proven_plies && !attacker_mates(plies, nullptr)) return 0;
  while (plies >= min_plies + 2 && attacker_mates(plies - 2, nullptr)) plies -= 2;
  return aborted() ? 0 : plies;
}

void MateInSearch::attacker_line(uint32_t plies, std::vector<Move32>& line) {
  // A check the table already proves is played before any is searched.
  MoveList& checks = lists_[ply_];
  checks = MoveList();
  generate_checking_moves(position_, checks);
  std::optional<Move32> move = proven_move(checks, plies - 1);
  if (!move) move = mating_move(plies);
  if (!move) return;
  line.push_back(*move);
  (void)play(*move);
  defender_line(plies - 1, line);
  take_back();
}

void MateInSearch::defender_line(uint32_t plies, std::vector<Move32>& line) {
  if (plies == 0) return;
  MoveList& defences = lists_[ply_];
  defences = MoveList();
  generate_defences(position_, defences);
  // Every defence is mated within `plies` - 1, so the longest are found by asking of each whether
  // it is mated two plies sooner, not by measuring each: the first that is not is played.
  for (uint32_t longest = plies - 1; longest >= 1 && longest < plies; longest -= 2) {
    for (const Move move : defences) {
      const Move32 wide = position_.move32_from_move(move);
      (void)play(wide);
      const bool sooner = longest > 1 && attacker_mates(longest - 2, nullptr);
      if (!sooner && !aborted()) {
        line.push_back(wide);
        attacker_line(longest, line);
      }
      take_back();
      if (aborted() || !sooner) return;
    }
  }
}

MateInSearch::Outcome MateInSearch::shortest_line(uint32_t min_plies, uint32_t max_plies, uint32_t proven_plies,
                                                   std::vector<Move32>& line) {
  prepare(max_plies);
  abort_ = MateStopReason::None;
  path_.push(position_.key());
  const uint32_t plies = mate_length(min_plies, max_plies, proven_plies);
  if (plies != 0) attacker_line(plies, line);
  path_.pop();
  if (aborted()) {
    line.clear();
    return Outcome::Limit;
  }
  // A known mate this search cannot play out within its length is no mate of that length here.
  if (line.size() != plies) {
    line.clear();
    return Outcome::NoMate;
  }
  return plies != 0 ? Outcome::Mate : Outcome::NoMate;
}

}  // namespace tavlon
