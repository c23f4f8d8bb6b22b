#include "mate/proof_table.h"

#include <bit>
#include <new>

namespace tavlon {

namespace {

bool covers_proof(const NodeQuery& query, Hand attacker, Hand defender, uint16_t length) {
  return query.attacker.is_superior_or_equal(attacker) && defender.is_superior_or_equal(query.defender) &&
         length <= query.remaining;
}

bool covers_disproof(const NodeQuery& query, Hand attacker, Hand defender, uint16_t length) {
  return attacker.is_superior_or_equal(query.attacker) && query.defender.is_superior_or_equal(defender) &&
         (length == DEPTH_ANY || query.remaining <= length);
}

}  // namespace

ProofTable::ProofTable(std::size_t bytes) {
  const std::size_t clusters = bytes / sizeof(Cluster);
  cluster_count_ = clusters == 0 ? 1 : std::bit_floor(clusters);
  // calloc leaves the zero pages to the system: memory is taken as entries are first written.
  clusters_.reset(static_cast<Cluster*>(std::calloc(cluster_count_, sizeof(Cluster))));
  if (!clusters_) throw std::bad_alloc();
}

bool ProofTable::look_up(const NodeQuery& query, NodeValue& value) const {
  const Cluster& cluster = cluster_of(query.board_key);
  bool found = false;
  for (const Entry& e : cluster.entries) {
    if (!e.used || e.board_key != query.board_key) continue;
    const bool settled_here =
        (e.pn == 0 && covers_proof(query, e.attacker, e.defender, e.length)) ||
        (e.dn == 0 && covers_disproof(query, e.attacker, e.defender, e.length) &&
         (!e.path_dependent || e.path_key == query.path_key));
    if (settled_here) {
      value = NodeValue{e.pn, e.dn, e.attacker, e.defender, e.length, e.path_dependent};
      return true;
    }
    if (e.pn != 0 && e.dn != 0 && e.attacker == query.attacker && e.defender == query.defender) {
      value = NodeValue{e.pn, e.dn, e.attacker, e.defender, e.length, false};
      found = true;
    }
  }
  return found;
}

void ProofTable::store(const NodeQuery& query, const NodeValue& value, uint64_t work) {
  Cluster& cluster = cluster_of(query.board_key);
  Entry* own = nullptr;
  Entry* empty = nullptr;
  for (Entry& e : cluster.entries) {
    if (!e.used) {
      if (empty == nullptr) empty = &e;
      continue;
    }
    if (e.board_key != query.board_key || e.pn == 0 || e.dn == 0) continue;
    // The node's own unsettled entry, and unsettled entries the new proof or disproof settles.
    const NodeQuery other{e.board_key, e.attacker, e.defender, DEPTH_ANY, 0};
    const bool same_node = e.attacker == query.attacker && e.defender == query.defender;
    const bool redundant =
        (value.proven() && covers_proof(other, value.attacker, value.defender, value.length)) ||
        (value.disproven_anywhere() && covers_disproof(other, value.attacker, value.defender, value.length));
    if (!same_node && !redundant) continue;
    if (own == nullptr) {
      own = &e;
    } else {
      e.used = false;
    }
  }
  Entry* slot = own != nullptr ? own : empty;
  if (slot == nullptr) {
    slot = &cluster.entries[0];
    for (Entry& e : cluster.entries) {
      if (e.work < slot->work) slot = &e;
    }
  }
  const uint32_t capped = work > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<uint32_t>(work);
  *slot = Entry{query.board_key, query.path_key, value.attacker, value.defender, value.pn, value.dn, capped,
                value.length, true, value.path_dependent};
}

}  // namespace tavlon
