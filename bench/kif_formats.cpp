// Reads and writes KIF and KI2: the UTF-8 fixtures (directory given as the first argument,
// tests/data/records by default) and a generated 300-ply game with times, comments and 20
// variations, in games/s and MB/s; then the peak memory of reading a 20,000-ply KIF.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/movegen/legal.h"
#include "records/formats/kif/ki2_reader.h"
#include "records/formats/kif/ki2_writer.h"
#include "records/formats/kif/kif_reader.h"
#include "records/formats/kif/kif_writer.h"

namespace {

using namespace tavlon;
using Clock = std::chrono::steady_clock;

std::vector<Move> legal_moves(const Position& position) {
  MoveList list;
  generate_legal_moves(position, list);
  return {list.begin(), list.end()};
}

// Plays `plies` random moves below `parent`; returns the node ids of the line.
std::vector<RecordNodeId> grow(Record& record, RecordNodeId parent, Position position, int plies, std::mt19937_64& rng) {
  std::vector<RecordNodeId> line;
  for (int i = 0; i < plies; ++i) {
    const std::vector<Move> moves = legal_moves(position);
    if (moves.empty()) break;
    const Move move = moves[rng() % moves.size()];
    NodeAnnotation annotation;
    annotation.time = ElapsedTime::from_milliseconds(1000 * (rng() % 600));
    if (i % 7 == 0) annotation.comment = "ここで一考";
    parent = *record.add_child(parent, move, std::move(annotation));
    line.push_back(parent);
    position.do_move(position.move32_from_move(move));
  }
  return line;
}

Record generated_game() {
  std::mt19937_64 rng(300);
  Record record = *Record::create(std::nullopt);
  Position position;
  const std::vector<RecordNodeId> main = grow(record, ROOT_RECORD_NODE, position, 300, rng);
  // Twenty variations of ten plies, branching at plies spread over the main line.
  std::vector<Position> positions{position};
  for (const RecordNodeId id : main) {
    positions.push_back(positions.back());
    positions.back().do_move(positions.back().move32_from_move(*record.node(id).move()));
  }
  for (int v = 0; v < 20; ++v) {
    const std::size_t ply = 10 + static_cast<std::size_t>(v) * 14;
    if (ply + 1 >= positions.size()) break;
    grow(record, ply == 0 ? ROOT_RECORD_NODE : main[ply - 1], positions[ply], 10, rng);
  }
  return record;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Runs `work` on each game (its index) for about half a second: games/s and MB/s of text.
void report(const char* name, const std::vector<std::string>& texts, const std::function<void(std::size_t)>& work) {
  std::size_t bytes = 0;
  for (const std::string& text : texts) bytes += text.size();
  std::size_t rounds = 0;
  const auto start = Clock::now();
  double seconds = 0;
  do {
    for (std::size_t i = 0; i < texts.size(); ++i) work(i);
    ++rounds;
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  } while (seconds < 0.5);
  std::printf("%-28s %10.0f games/s %8.1f MB/s\n", name, static_cast<double>(rounds * texts.size()) / seconds,
              static_cast<double>(rounds * bytes) / seconds / 1e6);
}

// Heap bytes in use and their peak, counted by the global allocation functions below.
std::size_t heap_current = 0;
std::size_t heap_peak = 0;

}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  heap_current += malloc_usable_size(p);
  heap_peak = std::max(heap_peak, heap_current);
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  heap_current -= malloc_usable_size(p);
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

int main(int argc, char** argv) {
  const std::filesystem::path fixtures = argc > 1 ? argv[1] : "tests/data/records";
  std::vector<std::string> kif_texts, ki2_texts;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(fixtures)) {
    if (entry.path().extension() == ".kifu") kif_texts.push_back(read_file(entry.path()));
    if (entry.path().extension() == ".ki2u") ki2_texts.push_back(read_file(entry.path()));
  }
  std::vector<Record> kif_records, ki2_records;
  for (const std::string& text : kif_texts) kif_records.push_back(*record_from_kif(text));
  for (const std::string& text : ki2_texts) ki2_records.push_back(*record_from_ki2(text));

  const Record game = generated_game();
  const std::vector<std::string> game_kif{*record_to_kif(game)};
  const std::vector<std::string> game_ki2{*record_to_ki2(game)};

  std::printf("%zu KIF and %zu KI2 fixtures; generated game %zu nodes, %zu KIF bytes\n", kif_texts.size(),
              ki2_texts.size(), game.node_count(), game_kif[0].size());
  report("read KIF fixtures", kif_texts, [&](std::size_t i) { (void)record_from_kif(kif_texts[i]); });
  report("write KIF fixtures", kif_texts, [&](std::size_t i) { (void)record_to_kif(kif_records[i]); });
  report("read KI2 fixtures", ki2_texts, [&](std::size_t i) { (void)record_from_ki2(ki2_texts[i]); });
  report("write KI2 fixtures", ki2_texts, [&](std::size_t i) { (void)record_to_ki2(ki2_records[i]); });
  report("read KIF 300 plies + 20 var", game_kif, [&](std::size_t) { (void)record_from_kif(game_kif[0]); });
  report("write KIF 300 plies + 20 var", game_kif, [&](std::size_t) { (void)record_to_kif(game); });
  report("read KI2 300 plies + 20 var", game_ki2, [&](std::size_t) { (void)record_from_ki2(game_ki2[0]); });
  report("write KI2 300 plies + 20 var", game_ki2, [&](std::size_t) { (void)record_to_ki2(game); });

  // Kings walking back and forth for 20,000 plies.
  Record walk = *Record::create("4k4/9/9/9/9/9/9/9/4K4 b - 1");
  RecordNodeId node = ROOT_RECORD_NODE;
  constexpr const char* STEPS[] = {"5i4i", "5a4a", "4i5i", "4a5a"};
  for (int ply = 0; ply < 20000; ++ply) node = *walk.add_child(node, *Move::from_usi(STEPS[ply % 4]), {});
  const std::string long_text = *record_to_kif(walk);
  const std::size_t nodes = walk.node_count();
  walk = *Record::create(std::nullopt);
  const std::size_t before = heap_current;
  heap_peak = heap_current;
  const auto long_record = record_from_kif(long_text);
  const auto per_ply = [](std::size_t bytes) { return static_cast<double>(bytes) / 20000.0; };
  const std::size_t peak = heap_peak - before, kept = heap_current - before;
  std::printf("20,000-ply KIF (%zu bytes, %zu nodes): heap peak while reading %.0f bytes per ply; the record keeps "
              "%.0f bytes per ply, so reading needs %.0f bytes per ply beyond it\n",
              long_text.size(), long_record ? long_record->node_count() : nodes, per_ply(peak), per_ply(kept),
              per_ply(peak - kept));
  return long_record ? 0 : 1;
}
