// pack and sazpack encode and decode of 10,000 random games of about 120 plies, each beside its
// floor measured in the same run: making the moves (with the legality test the formats apply),
// and for the sazpack targets also the label look-ups of 30-entry policies.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "../tests/support/random_games.h"
#include "board/codecs/packed_sfen.h"
#include "training/legal_move.h"
#include "training/move_label.h"
#include "training/pack.h"
#include "training/saz_targets.h"
#include "training/sazpack.h"

namespace {

using namespace tavlon;

constexpr std::size_t GAMES = 10000;
constexpr std::size_t PLIES = 120;
constexpr std::size_t POLICY_ENTRIES = 30;

template <class Work>
double seconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Record record_of(const test::RandomGame& game) {
  Record record = *Record::create(std::nullopt);
  RecordNodeId parent = ROOT_RECORD_NODE;
  for (const Move32 move : game.moves) {
    NodeAnnotation annotation;
    EngineInfo info;
    info.eval = EngineEval::from_score(move.raw() % 3000);
    annotation.set_engine_info(std::move(info));
    parent = *record.add_child(parent, move.move(), std::move(annotation));
  }
  SpecialMove terminal;
  terminal.kind = SpecialKind::Resign;
  terminal.result = GameResult::WhiteWin;
  (void)record.set_main_terminal(std::move(terminal), {});
  return record;
}

}  // namespace

int main() {
  std::mt19937_64 rng(2025);
  std::vector<test::RandomGame> games;
  std::size_t moves = 0;
  for (std::size_t g = 0; g < GAMES; ++g) {
    games.push_back(test::random_game(rng, PLIES - 10 + rng() % 21));
    moves += games.back().moves.size();
  }
  std::vector<Record> records;
  for (const test::RandomGame& game : games) records.push_back(record_of(game));

  std::uint64_t sink = 0;
  const double floor = seconds([&] {
    for (const test::RandomGame& game : games) {
      Position position = game.start;
      for (const Move32 move : game.moves) position.do_move(*legal_move32(position, move.move()));
    }
  });
  Bytes pack_bytes;
  const double pack_encode = seconds([&] {
    for (const PackRecord& pack : *encode_pack_records(records)) pack.encode(pack_bytes);
  });
  // The decoded records are freed outside the timing.
  std::vector<Record> decoded;
  const double pack_decode = seconds([&] { decoded = *decode_pack_bytes(pack_bytes); });
  const std::size_t pack_records = decoded.size();
  decoded.clear();

  records.clear();
  records.shrink_to_fit();
  std::vector<SazGame> saz_games;
  for (const test::RandomGame& game : games) {
    SazGame saz{*to_packed_sfen(game.start), GameResult::WhiteWin, {}};
    Position position = game.start;
    for (const Move32 move : game.moves) {
      SazMove target{move.move(), static_cast<std::int16_t>(rng()), true, std::nullopt, {}, {}};
      const MoveList legal = generate_all_legal_moves(position);
      for (std::size_t e = 0; e < POLICY_ENTRIES; ++e) {
        target.policy.push_back({legal[e % legal.size()], static_cast<std::uint32_t>(1 + rng() % 1000)});
      }
      saz.moves.push_back(std::move(target));
      position.do_move(move);
    }
    saz_games.push_back(std::move(saz));
  }

  const double label_floor = seconds([&] {
    for (const SazGame& game : saz_games) {
      Position position = *position_from_stem(game.stem);
      for (const SazMove& move : game.moves) {
        for (const SazPolicyEntry& entry : move.policy) sink += compact_move_label(entry.mv, position.side_to_move())->value;
        position.do_move(*legal_move32(position, move.played));
      }
    }
  });

  Bytes chunk;
  const double saz_encode = seconds([&] { chunk = *encode_sazpack_chunk(saz_games); });
  std::vector<SazGame> saz_decoded;
  const double saz_decode = seconds([&] { saz_decoded = *decode_sazpack_chunk(chunk); });
  const std::size_t saz_count = saz_decoded.size();
  const double expand = seconds([&] {
    for (const SazGame& game : saz_games) sink += expand_policies(game)->size();
  });

  const auto rate = [moves](double s) { return static_cast<double>(moves) / s / 1e6; };
  std::printf("%zu games, %zu moves; pack %zu bytes, sazpack %zu bytes (checksum %llu, %zu %zu)\n", games.size(), moves,
              pack_bytes.size(), chunk.size(), static_cast<unsigned long long>(sink), pack_records, saz_count);
  std::printf("floor (legality test + do_move)        %7.2f M moves/s\n", rate(floor));
  std::printf("pack encode (records, tested moves)    %7.2f M moves/s  %.2fx floor\n", rate(pack_encode), pack_encode / floor);
  std::printf("pack decode (records, tested moves)    %7.2f M moves/s  %.2fx floor\n", rate(pack_decode), pack_decode / floor);
  std::printf("sazpack encode (no replay)             %7.2f M moves/s\n", rate(saz_encode));
  std::printf("sazpack decode (no replay)             %7.2f M moves/s\n", rate(saz_decode));
  std::printf("floor (do_move + 30 label look-ups)    %7.2f M moves/s\n", rate(label_floor));
  std::printf("expand_policies (30-entry policies)    %7.2f M rows/s   %.2fx floor\n", rate(expand), expand / label_floor);
}
