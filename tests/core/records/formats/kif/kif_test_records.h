#pragma once

// Records for the KIF and KI2 tests: a text form of a whole tree, and random legal games from
// a few starts with nested variations, comments, times, evaluations and terminal entries.

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "records/formats/kif/kif_terminal.h"
#include "records/record.h"
#include "records/replay.h"
#include "support/brute_force_perft.h"
#include "types/text_form.h"

namespace tavlon::test_kif {

using KindMap = std::function<SpecialMoveKind(const SpecialMoveKind&)>;

inline SpecialMoveKind same_kind(const SpecialMoveKind& kind) { return kind; }

// The tree below a node as text: each node's entry (USI move, or "#" and the terminal kind),
// comment, eval and (when kept) time, then its children in order.
inline void describe(const Record& record, RecordNodeId id, const KindMap& kinds, bool times, std::string& out) {
  const RecordNode& node = record.node(id);
  if (const Move* move = node.move()) out += move->to_usi();
  if (const SpecialMove* special = node.special()) {
    const SpecialMoveKind kind = kinds(special->kind);
    out += format_text("#{}{}", member_name(kind.tag), kind.name);
  }
  const NodeAnnotation a = node.annotation();
  if (a.comment) out += "{" + *a.comment + "}";
  if (a.engine_info && a.engine_info->eval) out += format_text("={}", a.engine_info->eval->value);
  // The move table always has a time column, so no time reads back as 0.
  if (times && a.time && a.time->milliseconds() != 0) out += format_text("@{}", *a.time->milliseconds());
  out += '(';
  for (const RecordNodeId child : node.children) {
    describe(record, child, kinds, times, out);
    out += ' ';
  }
  out += ')';
}

// The start position and the whole tree.
inline std::string describe(const Record& record, const KindMap& kinds = same_kind, bool times = true) {
  std::string out = record_start_position(record).to_sfen() + "\n";
  describe(record, ROOT_RECORD_NODE, kinds, times, out);
  return out;
}

inline constexpr std::string_view RANDOM_STARTS[] = {
    "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
    "2sgkg3/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
    "4k4/9/9/9/9/9/9/9/4K4 b 12P2r4p 1",
};

struct RandomRecordOptions {
  // The terminal kinds the format can name; one is drawn for each terminal entry.
  std::vector<SpecialMoveKind> terminals;
  bool times = true;
};

class RandomRecordBuilder {
 public:
  RandomRecordBuilder(std::mt19937_64& rng, RandomRecordOptions options) : rng_(rng), options_(std::move(options)) {}

  Record build() {
    const std::string_view start = RANDOM_STARTS[rng_() % std::size(RANDOM_STARTS)];
    Record record = *Record::create(std::string(start));
    if (chance(3)) record.set_initial_comment(comment());
    record.metadata().set(RecordMetadataKey::BlackPlayer, "先手 名人");
    record.metadata().set(RecordMetadataKey::Event, "棋戦 第1局");
    record.metadata().time_control = TimeControl{5400, 30, 0};
    record.metadata().set_attribute("戦型", "矢倉");
    Position position = *Position::from_sfen(start);
    grow(record, ROOT_RECORD_NODE, position, 0, 2 + static_cast<int>(rng_() % 30));
    return record;
  }

 private:
  bool chance(int one_in) { return rng_() % static_cast<uint64_t>(one_in) == 0; }

  std::string comment() {
    static constexpr std::string_view WORDS[] = {"好手", "疑問手 ▲７六歩", "a b", "悪手!", "（参考）", "0:30"};
    std::string text(WORDS[rng_() % std::size(WORDS)]);
    if (chance(3)) text += "\n" + std::string(WORDS[rng_() % std::size(WORDS)]);
    return text;
  }

  NodeAnnotation annotation() {
    NodeAnnotation a;
    if (chance(4)) a.comment = comment();
    if (options_.times && chance(2)) a.time = ElapsedTime::from_milliseconds(1000 * (rng_() % 4000));
    if (chance(4)) {
      EngineInfo info;
      info.eval = EngineEval::from_score(static_cast<int64_t>(rng_() % 80001) - 40000);
      a.set_engine_info(info);
    }
    return a;
  }

  // Plays `length` random moves below `parent`, with variations branching off now and then.
  void grow(Record& record, RecordNodeId parent, Position position, int depth, int length) {
    for (int i = 0; i < length; ++i) {
      std::vector<Move32> moves;
      brute_force::for_each_legal_move(position, [&](Move32 m) { moves.push_back(m); });
      if (moves.empty()) break;
      const Move32 move = moves[rng_() % moves.size()];
      const RecordNodeId id = *record.add_child(parent, move.move(), annotation());
      if (depth < 3 && chance(6)) {
        const Move32 other = moves[rng_() % moves.size()];
        if (other != move) {
          Position branch = position;
          const RecordNodeId variation = *record.add_child(parent, other.move(), annotation());
          branch.do_move(other);
          grow(record, variation, branch, depth + 1, static_cast<int>(rng_() % 8));
        }
      } else if (chance(25)) {
        add_terminal(record, parent, position.side_to_move());
      }
      position.do_move(move);
      parent = id;
    }
    if (chance(2)) add_terminal(record, parent, position.side_to_move());
  }

  // A terminal of one of the kinds with the result its KIF word reads as, so that what a writer
  // keeps of the result keeps the kind too.
  void add_terminal(Record& record, RecordNodeId parent, Color side_to_move) {
    if (options_.terminals.empty()) return;
    NodeAnnotation a;
    if (options_.times && chance(2)) a.time = ElapsedTime::from_milliseconds(1000 * (rng_() % 100));
    const SpecialMoveKind kind = options_.terminals[rng_() % options_.terminals.size()];
    const std::optional<SpecialMove> unknown_word =
        kind.tag == SpecialKind::Unknown ? std::optional(kif_terminal_word(kind.name, side_to_move)) : std::nullopt;
    const SpecialMove unrecorded{std::nullopt, kind, GameResult::Invalid};
    const auto word = kif_terminal_word_for(unrecorded, side_to_move, unknown_word, false);
    // A mate has no word of its own: it is written as the resignation 詰み reads as.
    const GameResult result = word ? word->read_back.result : side_to_move == BLACK ? GameResult::WhiteWin : GameResult::BlackWin;
    (void)record.add_child(parent, SpecialMove{std::nullopt, kind, result}, std::move(a));
  }

  std::mt19937_64& rng_;
  RandomRecordOptions options_;
};

}  // namespace tavlon::test_kif
