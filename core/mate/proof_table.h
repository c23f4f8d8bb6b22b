#pragma once

#include <cstddef>
#include <cstdint>

#include "types/hand.h"

namespace tavlon {

// Proof and disproof numbers. INF marks a proven or disproven side; every other value stays
// below it however many children are summed.
inline constexpr uint32_t PN_INF = 0x7FFFFFFF;
inline constexpr uint32_t PN_MAX = PN_INF - 1;

constexpr uint32_t pn_add(uint32_t a, uint32_t b) {
  if (a >= PN_INF || b >= PN_INF) return PN_INF;
  const uint64_t sum = uint64_t{a} + b;
  return sum > PN_MAX ? PN_MAX : static_cast<uint32_t>(sum);
}

// A disproof that holds whatever the depth left.
inline constexpr uint16_t DEPTH_ANY = 0xFFFF;

// Where and how a node is asked about: its board (side to move included), both hands, the plies
// the search may still play below it, and a key of the path that led to it.
struct NodeQuery {
  uint64_t board_key = 0;
  Hand attacker;
  Hand defender;
  uint16_t remaining = DEPTH_ANY;
  uint64_t path_key = 0;
};

// What the search knows of a node. A proof holds for every attacker's hand with at least
// `attacker` of each kind and every defender's hand with at most `defender`, within `length`
// plies; a disproof for every attacker's hand with at most `attacker` and every defender's hand
// with at least `defender`, while no more than `length` plies remain (DEPTH_ANY: always). A
// disproof that rests on a repetition of the path holds only on that same path.
struct NodeValue {
  uint32_t pn = 1;
  uint32_t dn = 1;
  Hand attacker;
  Hand defender;
  uint16_t length = 0;
  bool path_dependent = false;

  bool proven() const { return pn == 0; }
  bool disproven() const { return dn == 0; }
  bool settled() const { return pn == 0 || dn == 0; }
  // A disproof the shortening pass may trust at any depth and on any path.
  bool disproven_anywhere() const { return dn == 0 && !path_dependent && length == DEPTH_ANY; }
};

// The mate search's transposition table: clusters of entries in memory of a fixed size, reserved
// once. A search uses a small part of it at first and doubles that part as it fills, splitting
// each cluster in two, until all of it is in use, so that a short search touches little memory.
// An entry keeps the board key, the hands it was stored with or their proof bounds, and the work
// done under it; a new node replaces the entry of its cluster that cost the least work.
class ProofTable {
 public:
  static constexpr std::size_t CLUSTER_SIZE = 4;

  // The largest table that fits the bytes given (at least one cluster), or none when the memory
  // cannot be had: a C++ throw would end a sanitized interpreter, so the caller asks `has_memory`.
  explicit ProofTable(std::size_t bytes);
  ~ProofTable();
  ProofTable(const ProofTable&) = delete;
  ProofTable& operator=(const ProofTable&) = delete;

  // The settled value that covers the query by hand dominance, else the unsettled value stored
  // for exactly these hands, else none.
  bool look_up(const NodeQuery& query, NodeValue& value) const;
  // Starts bringing the cluster of a board key into the cache, for a look-up soon after.
  void prefetch(uint64_t board_key) const {
    const char* at = reinterpret_cast<const char*>(&cluster_of(board_key));
    for (std::size_t offset = 0; offset < sizeof(Cluster); offset += 64) __builtin_prefetch(at + offset);
    __builtin_prefetch(at + sizeof(Cluster) - 1);
  }
  // Records a node's value, `work` being the nodes searched under it.
  void store(const NodeQuery& query, const NodeValue& value, uint64_t work);

  bool has_memory() const { return clusters_ != nullptr; }
  std::size_t bytes() const { return cluster_count_ * sizeof(Cluster); }
  // The part of it in use.
  std::size_t bytes_in_use() const { return active_clusters_ * sizeof(Cluster); }

 private:
  struct Entry {
    uint64_t board_key;
    uint64_t path_key;
    Hand attacker;
    Hand defender;
    uint32_t pn;
    uint32_t dn;
    uint32_t work;
    uint16_t length;
    bool used;
    bool path_dependent;
  };
  struct Cluster {
    Entry entries[CLUSTER_SIZE];
  };

  static constexpr std::size_t FIRST_CLUSTERS = 256;

  Cluster& cluster_of(uint64_t key) const { return clusters_[key & (active_clusters_ - 1)]; }
  // Doubles the part in use: each entry stays in its cluster or moves to the new twin.
  void grow();

  std::size_t cluster_count_;
  std::size_t active_clusters_;
  std::size_t used_entries_ = 0;
  Cluster* clusters_;
};

}  // namespace tavlon
