#include "training/sbinpack_records.h"

#include <algorithm>
#include <iterator>

#include "records/record_editor.h"
#include "records/replay.h"
#include "training/legal_move.h"
#include "types/internal_error.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

std::optional<std::int16_t> eval_of(const RecordNode& node) {
  const std::optional<EngineInfo>& info = node.engine_info();
  if (!info || !info->eval) return std::nullopt;
  return info->eval->value;
}

// The entries of the line that starts at `first` and follows first children to its end;
// terminal entries give none.
std::vector<SbinpackEntry> line_entries(const Record& record, RecordNodeId first) {
  std::vector<SbinpackEntry> entries;
  for (RecordNodeId id = first;;) {
    const RecordNode& node = record.node(id);
    if (const Move* move = node.move()) entries.push_back({eval_of(node), *move});
    if (node.children.empty()) break;
    id = node.children.front();
  }
  return entries;
}

// The position before `node`'s children: its path from the root played on the start position,
// each move tested first.
std::expected<Position, SbinpackError> position_at(const Record& record, RecordNodeId node) {
  std::vector<RecordNodeId> path;
  for (RecordNodeId id = node; id != ROOT_RECORD_NODE; id = record.node(id).parent) path.push_back(id);
  std::ranges::reverse(path);
  Position position = record_start_position(record);
  for (std::size_t i = 0; i < path.size(); ++i) {
    const Move* move = record.node(path[i]).move();
    if (move == nullptr) continue;
    const std::optional<Move32> legal = legal_move32(position, *move);
    if (!legal) {
      return std::unexpected(SbinpackError(SbinpackError::Sfen{SfenError::invalid_move(
          format_text("illegal move at node {} (ply {})", node_index(path[i]), i + 1))}));
    }
    position.do_move(*legal);
  }
  return position;
}

}  // namespace

std::expected<std::vector<SbinpackChain>, SbinpackError> sbinpack_chains_from_record(const Record& record,
                                                                                    std::int16_t stem_score,
                                                                                    const Bytes& metadata,
                                                                                    bool include_main,
                                                                                    bool include_variations) {
  const GameResult result = record.result();
  std::vector<SbinpackChain> chains;
  const auto add_chain = [&](const Position& start, const std::vector<SbinpackEntry>& entries) -> std::expected<void, SbinpackError> {
    auto chain = SbinpackChain::from_position(start, entries, stem_score, metadata, result);
    if (!chain) return std::unexpected(std::move(chain.error()));
    chains.push_back(std::move(*chain));
    return {};
  };
  if (include_main) {
    const Position start = record_start_position(record);
    std::vector<SbinpackEntry> entries;
    for (const RecordNodeId id : record.main_line_ids()) entries.push_back({eval_of(record.node(id)), *record.node(id).move()});
    if (auto added = add_chain(start, entries); !added) return std::unexpected(std::move(added.error()));
  }
  if (!include_variations) return chains;

  std::vector<RecordNodeId> stack{ROOT_RECORD_NODE};
  while (!stack.empty()) {
    const RecordNodeId id = stack.back();
    stack.pop_back();
    const ChildList& children = record.node(id).children;
    if (children.size() >= 2) {
      auto branch = position_at(record, id);
      if (!branch) return std::unexpected(std::move(branch.error()));
      for (std::size_t k = 1; k < children.size(); ++k) {
        if (auto added = add_chain(*branch, line_entries(record, children[k])); !added) {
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
  RecordEditor editor = RecordEditor::from_record(Record::from_start(position.to_position_state()),
                                                  RecordEditor::History::Bounded, false);
  for (const SbinpackMove& entry : chain.moves) {
    NodeAnnotation annotation;
    EngineInfo info;
    info.eval = EngineEval::from_score(entry.score);
    annotation.set_engine_info(std::move(info));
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
