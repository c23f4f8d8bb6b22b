#include "training/sbinpack_records.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "records/record_editor.h"
#include "records/record_walk.h"
#include "records/replay.h"
#include "types/internal_error.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

std::optional<std::int16_t> eval_of(const RecordNode& node) {
  const std::optional<EngineInfo>& info = node.engine_info();
  if (!info || !info->eval) return std::nullopt;
  return info->eval->value;
}

// Gathers in one walk what each line's chain needs: its stem, the moves made with their scores,
// the first move without an evaluation among them, and the move that ends a line early when the
// legality test refuses it.
class SbinpackLineVisitor {
 public:
  using Error = SbinpackError;

  SbinpackLineVisitor(const Position& start, bool include_main)
      : main_{to_packed_sfen(start), start.game_ply(), std::nullopt, {}, std::nullopt},
        line_(&main_),
        include_main_(include_main) {}

  std::expected<void, SbinpackError> move(const RecordWalkStep& step, Move32 move) {
    if (line_ == &main_ && !include_main_) return {};
    const std::optional<std::int16_t> eval = eval_of(step.node);
    if (!eval && !line_->missing_eval) line_->missing_eval = line_->moves.size();
    line_->moves.push_back({move, eval.value_or(0)});
    return {};
  }
  std::expected<void, SbinpackError> terminal(const RecordWalkStep&, const SpecialMove&) { return {}; }
  void begin_variation(const RecordWalkStep& step) {
    line_ = &variations_.try_emplace(step.id, SbinpackLine{to_packed_sfen(step.position), step.position.game_ply(),
                                                           std::nullopt, {}, std::nullopt})
                 .first->second;
  }
  void end_line() {}
  void refused(const RecordWalkStep& step, const RecordWalkError& error) {
    const Move move = *step.node.move();
    const Move32 widened = step.position.move32_from_move(move);
    line_->refused = widened.raw() != 0 ? widened : Move32(move.raw());
    refusal_plies_.emplace(step.id, error.ply);
  }

  SbinpackLine& main_line() { return main_; }
  // The line of a branch point's later child; none when the walk did not reach the branch point.
  SbinpackLine* variation(RecordNodeId first) {
    const auto found = variations_.find(first);
    return found != variations_.end() ? &found->second : nullptr;
  }
  // The refusal of the move on the path to a node the walk did not reach, as a replay of that
  // path from the root reports it.
  SbinpackError refusal_above(const Record& record, RecordNodeId node) const {
    for (RecordNodeId id = node; id != NO_RECORD_NODE; id = record.node(id).parent) {
      if (const auto found = refusal_plies_.find(id); found != refusal_plies_.end()) {
        return SbinpackError::Sfen{SfenError::invalid_move(
            format_text("illegal move at node {} (ply {})", node_index(id), found->second))};
      }
    }
    internal_error("a node the walk did not reach lies below a refused move");
  }

 private:
  SbinpackLine main_;
  // Keyed by the line's first node; a map's entries stay where they are as others are added.
  std::unordered_map<RecordNodeId, SbinpackLine> variations_;
  // The ply of each refused move by its node.
  std::unordered_map<RecordNodeId, std::size_t> refusal_plies_;
  SbinpackLine* line_;
  bool include_main_;
};

// A line the walk left at a refused move: its first missing evaluation from there on, counted
// from the line's first move.
void find_missing_eval_past_refusal(const Record& record, RecordNodeId first, SbinpackLine& line) {
  if (line.missing_eval || !line.refused) return;
  std::size_t index = 0;
  for (RecordNodeId id = first;;) {
    const RecordNode& node = record.node(id);
    if (node.move() != nullptr) {
      if (index >= line.moves.size() && !eval_of(node)) {
        line.missing_eval = index;
        return;
      }
      ++index;
    }
    if (node.children.empty()) return;
    id = node.children.front();
  }
}

}  // namespace

// One walk tests every move; the chains then come out in their own order, a last-child-first
// depth-first walk of the ids that needs no position, with the failure each chain or branch
// point would report when replayed from the root.
std::expected<std::vector<SbinpackChain>, SbinpackError> sbinpack_chains_from_record(const Record& record,
                                                                                    std::int16_t stem_score,
                                                                                    const Bytes& metadata,
                                                                                    bool include_main,
                                                                                    bool include_variations) {
  std::vector<SbinpackChain> chains;
  if (!include_main && !include_variations) return chains;
  Position start = record_start_position(record);
  SbinpackLineVisitor visitor(start, include_main);
  // No chain holds the game ply past the stem's, so a long line may run it past 16 bits.
  const RecordWalkOptions options{include_variations ? RecordWalkScope::WholeTree : RecordWalkScope::MainLine, false};
  if (auto walked = walk_record(record, std::move(start), visitor, options); !walked) {
    return std::unexpected(walked.error());
  }

  const GameResult result = record.result();
  const RecordNode& root = record.node(ROOT_RECORD_NODE);
  const auto add_chain = [&](RecordNodeId first, SbinpackLine& line) -> std::expected<void, SbinpackError> {
    find_missing_eval_past_refusal(record, first, line);
    auto chain = SbinpackChain::from_line(std::move(line), stem_score, metadata, result);
    if (!chain) return std::unexpected(std::move(chain.error()));
    chains.push_back(std::move(*chain));
    return {};
  };
  if (include_main) {
    const RecordNodeId first = root.children.empty() ? NO_RECORD_NODE : root.children.front();
    if (auto added = add_chain(first, visitor.main_line()); !added) return std::unexpected(std::move(added.error()));
  }
  if (!include_variations) return chains;

  std::vector<RecordNodeId> stack{ROOT_RECORD_NODE};
  while (!stack.empty()) {
    const RecordNodeId id = stack.back();
    stack.pop_back();
    const ChildList& children = record.node(id).children;
    if (children.size() >= 2) {
      if (visitor.variation(children[1]) == nullptr) return std::unexpected(visitor.refusal_above(record, id));
      for (std::size_t k = 1; k < children.size(); ++k) {
        if (auto added = add_chain(children[k], *visitor.variation(children[k])); !added) {
          return std::unexpected(std::move(added.error()));
        }
      }
    }
    stack.insert(stack.end(), children.begin(), children.end());
  }
  return chains;
}

std::expected<std::vector<SbinpackChain>, std::string> sbinpack_chains_from_records(
    std::span<const Record> records, std::int16_t stem_score, bool include_main, bool include_variations,
    const std::optional<std::vector<Bytes>>& metadatas) {
  if (metadatas && metadatas->size() != records.size()) return std::unexpected("sbinpack: metadatas length must match records length");
  std::vector<SbinpackChain> chains;
  const Bytes none;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Bytes& metadata = metadatas ? (*metadatas)[i] : none;
    if (metadata.size() > SBINPACK_MAX_METADATA) {
      return std::unexpected(format_text("sbinpack: {:?}", SbinpackError(SbinpackError::MetadataTooLarge{metadata.size()})));
    }
    auto record_chains = sbinpack_chains_from_record(records[i], stem_score, metadata, include_main, include_variations);
    if (!record_chains) return std::unexpected(format_text("sbinpack: {:?}", record_chains.error()));
    std::ranges::move(*record_chains, std::back_inserter(chains));
  }
  if (chains.empty()) return std::unexpected("sbinpack: no chains to serialize");
  return chains;
}

std::expected<Record, std::string> record_from_sbinpack_chain(const SbinpackChain& chain) {
  // Every result the writer stores reads back as itself, the try-rule wins included.
  const GameResult result = chain.result().value_or(GameResult::Invalid);
  Position position;
  if (auto decoded = set_packed_sfen(position, chain.stem, chain.ply()); !decoded) return std::unexpected(to_string(decoded.error()));
  // A chain's moves may run the game ply past 16 bits: sbinpack keeps only the stem's.
  RecordEditor editor = RecordEditor::from_start(std::move(position), RecordEditor::History::Full, false);
  for (const SbinpackMove& entry : chain.moves) {
    // An evaluation alone is never an empty info: it needs no set_engine_info, nor its copies.
    NodeAnnotation annotation;
    annotation.engine_info.emplace().eval = EngineEval::from_score(entry.score);
    if (!editor.append_move32(entry.move, std::move(annotation))) {
      return std::unexpected(format_text("illegal sbinpack move: {}", entry.move.move().to_usi()));
    }
  }
  SpecialMove terminal;
  terminal.kind = result_to_special_kind(result);
  terminal.result = result;
  // The cursor is at the root or a move, where a terminal always goes.
  if (!editor.append_special(std::move(terminal))) internal_error("a terminal goes below a move");
  return std::move(editor).into_record();
}

std::expected<SbinpackChain, std::string> decode_single_sbinpack_chain(std::span<const std::uint8_t> data) {
  auto chains = decode_sbinpack_bytes(data);
  if (!chains) return std::unexpected(format_text("sbinpack: {:?}", chains.error()));
  if (chains->empty()) return std::unexpected("sbinpack: no chains found");
  if (chains->size() > 1) return std::unexpected("sbinpack: multiple chains not supported");
  return std::move(chains->front());
}

}  // namespace tavlon
