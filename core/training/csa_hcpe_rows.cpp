#include "training/csa_hcpe_rows.h"

#include <optional>
#include <utility>

#include "board/codecs/apery_move.h"
#include "records/formats/csa/csa_record.h"
#include "training/hcpe_export.h"

namespace tavlon {
namespace {

// A row for each move the reader appends: its position is encoded when the move is tried, the
// rest taken from the node once appended; the outcome is known only at the end of the text.
class HcpeRowHook final : public CsaMoveHook {
 public:
  void trying(const Position& before) override {
    if (failure_) return;
    auto hcp = hcpe_position(before);
    if (!hcp) {
      // A failure only once the move is appended: a refused move leaves its position out.
      tried_failure_ = true;
      return;
    }
    tried_ = *hcp;
    tried_side_ = before.side_to_move();
  }

  void appended(const RecordNode& node) override {
    if (failure_) return;
    if (tried_failure_) {
      failure_ = true;
      return;
    }
    rows_.push_back({tried_, hcpe_eval(node, tried_side_), to_apery(*node.move()), 0});
  }

  std::expected<std::vector<HcpeRow>, RowSkip> rows(const Record& record) && {
    const std::optional<uint8_t> outcome = hcpe_outcome_code(record.result());
    if (!outcome) return std::unexpected(RowSkip::NoOutcome);
    if (failure_) return std::unexpected(RowSkip::Unencodable);
    if (rows_.empty()) return std::unexpected(RowSkip::NoMoves);
    for (HcpeRow& row : rows_) row.game_result = *outcome;
    return std::move(rows_);
  }

 private:
  std::vector<HcpeRow> rows_;
  PositionBytes tried_{};
  Color tried_side_ = BLACK;
  bool tried_failure_ = false;
  bool failure_ = false;
};

}  // namespace

std::expected<CsaHcpeRows, CsaError> read_csa_hcpe_rows(std::string_view text) {
  HcpeRowHook hook;
  auto record = from_csa_str_hooked(text, &hook);
  if (!record) return std::unexpected(std::move(record.error()));
  auto rows = std::move(hook).rows(*record);
  return CsaHcpeRows{std::move(*record), std::move(rows)};
}

}  // namespace tavlon
