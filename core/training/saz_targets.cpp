/*
 * Derives training targets from a stored game by playing it through again. Both target functions
 * hand a visitor to replay, which decodes the stem, tests each played move for legality and shows
 * the visitor the position before that move. The first error ends the replay and is returned in
 * place of the results gathered so far.
 */
#include "training/saz_targets.h"

#include "board/codecs/packed_sfen.h"
#include "training/legal_move.h"

namespace tavlon {
namespace {

using SazErrorKind = SazpackError::Kind;

// Plays the moves of a game from its stem, handing `visit` each position before its move.
template <class Visit>
std::expected<void, SazpackError> replay(const SazGame& game, SazErrorKind stem_error, Visit&& visit) {
  auto position = position_from_stem(game.stem);
  // The caller picks the error kind, so a bad stem is PackedSfen for labels and InvalidStem for
  // policies.
  if (!position) return std::unexpected(SazpackError::with_text(stem_error, to_string(position.error())));
  for (const SazMove& move : game.moves) {
    const std::optional<Move32> legal = legal_move32(*position, move.played);
    if (!legal) return std::unexpected(SazpackError::with_move(SazErrorKind::IllegalMove, move.played));
    // Must run before do_move: the visitors read side_to_move() to build labels, and the move
    // changes it.
    if (auto visited = visit(*position, move); !visited) return visited;
    position->do_move(*legal);
  }
  return {};
}

}  // namespace

std::expected<Position, PackedSfenError> position_from_stem(const PositionBytes& stem) {
  Position position;
  if (auto decoded = set_packed_sfen(position, stem, 0); !decoded) return std::unexpected(decoded.error());
  return position;
}

std::expected<std::vector<CompactMoveLabel>, SazpackError> resolve_compact_labels(const SazGame& game) {
  std::vector<CompactMoveLabel> labels;
  labels.reserve(game.moves.size());
  auto replayed = replay(game, SazErrorKind::PackedSfen, [&](const Position& position, const SazMove& move) -> std::expected<void, SazpackError> {
    const std::optional<CompactMoveLabel> label = compact_move_label(move.played, position.side_to_move());
    if (!label) return std::unexpected(SazpackError::with_move(SazErrorKind::UnencodableMove, move.played));
    labels.push_back(*label);
    return {};
  });
  if (!replayed) return std::unexpected(std::move(replayed.error()));
  return labels;
}

std::expected<std::vector<float>, SazpackError> expand_policies(const SazGame& game) {
  // Rows are added as the replay reaches them, so that a bad move stops the call before the
  // rows of a long game are allocated.
  std::vector<float> rows;
  auto replayed = replay(game, SazErrorKind::InvalidStem, [&](const Position& position, const SazMove& move) -> std::expected<void, SazpackError> {
    rows.resize(rows.size() + COMPACT_MOVE_LABEL_COUNT, 0.0f);
    // Taken after the resize, which may move the buffer. The row of move i starts at i *
    // COMPACT_MOVE_LABEL_COUNT, and stays all zero when the policy is empty.
    float* row = rows.data() + rows.size() - COMPACT_MOVE_LABEL_COUNT;
    if (move.policy.empty()) return {};
    const std::uint64_t sum = visit_sum(move.policy);
    // A zero sum would make the division below 0/0.
    if (sum == 0) return std::unexpected(SazpackError::of(SazErrorKind::ZeroVisits));
    const auto total = static_cast<float>(sum);
    for (const SazPolicyEntry& entry : move.policy) {
      const std::optional<CompactMoveLabel> label = compact_move_label(entry.mv, position.side_to_move());
      if (!label) return std::unexpected(SazpackError::with_move(SazErrorKind::UnencodableMove, entry.mv));
      // Added rather than assigned, so entries that share a label pool their share: visits 30 and
      // 10 give 0.75 and 0.25, or 1.0 on one label. Entries need a label but are not tested for
      // legality.
      row[label->value] += static_cast<float>(entry.visits) / total;
    }
    return {};
  });
  if (!replayed) return std::unexpected(std::move(replayed.error()));
  return rows;
}

}  // namespace tavlon
