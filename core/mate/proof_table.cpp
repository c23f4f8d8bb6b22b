#include "mate/proof_table.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define TAVLON_MMAP_TABLE 1
#endif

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

// Fresh anonymous pages read as zeros and cost nothing until written, so a table of any size is
// ready at once. Mapping and first touches cost a system call and page faults each, which many
// short searches in a row would pay again and again: the last table's memory is kept for the
// next table of the same size, cleared where it was used, unless it was used widely.
constexpr std::size_t KEPT_USE_LIMIT = std::size_t{8} << 20;

void* map_zeroed(std::size_t size) {
#ifdef TAVLON_MMAP_TABLE
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
  // Look-ups land all over the table: large pages spare most of their address-translation misses.
  (void)madvise(memory, size, MADV_HUGEPAGE);
#endif
  return memory;
#else
  return std::calloc(size, 1);
#endif
}

void unmap(void* memory, std::size_t size) {
#ifdef TAVLON_MMAP_TABLE
  munmap(memory, size);
#else
  (void)size;
  std::free(memory);
#endif
}

struct KeptRegion {
  std::mutex mutex;
  void* memory = nullptr;
  std::size_t size = 0;
};

KeptRegion& kept_region() {
  static KeptRegion region;
  return region;
}

void* take_zeroed(std::size_t size) {
  KeptRegion& kept = kept_region();
  {
    const std::lock_guard lock(kept.mutex);
    if (kept.memory != nullptr && kept.size == size) return std::exchange(kept.memory, nullptr);
  }
  return map_zeroed(size);
}

void give_back(void* memory, std::size_t size, std::size_t used) {
  if (used > KEPT_USE_LIMIT) {
    unmap(memory, size);
    return;
  }
  std::memset(memory, 0, used);
  KeptRegion& kept = kept_region();
  void* replaced = nullptr;
  std::size_t replaced_size = 0;
  {
    const std::lock_guard lock(kept.mutex);
    replaced = std::exchange(kept.memory, memory);
    replaced_size = std::exchange(kept.size, size);
  }
  if (replaced != nullptr) unmap(replaced, replaced_size);
}

}  // namespace

ProofTable::ProofTable(std::size_t bytes) {
  const std::size_t clusters = bytes / sizeof(Cluster);
  cluster_count_ = clusters == 0 ? 1 : std::bit_floor(clusters);
  clusters_ = static_cast<Cluster*>(take_zeroed(cluster_count_ * sizeof(Cluster)));
  active_clusters_ = std::min(cluster_count_, FIRST_CLUSTERS);
}

ProofTable::~ProofTable() {
  if (clusters_ != nullptr) give_back(clusters_, bytes(), bytes_in_use());
}

void ProofTable::grow() {
  for (std::size_t i = 0; i < active_clusters_; ++i) {
    Entry* twin = clusters_[i + active_clusters_].entries;
    for (Entry& e : clusters_[i].entries) {
      if (!e.used || (e.board_key & active_clusters_) == 0) continue;
      *twin++ = e;
      e.used = false;
    }
  }
  active_clusters_ *= 2;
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
  if (slot == empty && slot != nullptr && ++used_entries_ > active_clusters_ * CLUSTER_SIZE / 2 &&
      active_clusters_ < cluster_count_) {
    // Half full: the part in use doubles before the entry is written.
    --used_entries_;
    grow();
    store(query, value, work);
    return;
  }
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
