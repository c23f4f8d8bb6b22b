#include "training/csa_hcpe_line.h"

#include <optional>
#include <tuple>

#include "board/codecs/apery_move.h"
#include "board/codecs/hcp_tracker.h"
#include "board/codecs/huffman_coded_pos.h"
#include "records/formats/csa/csa_record.h"
#include "records/replay.h"
#include "training/hcpe_export.h"

namespace tavlon {
namespace {

constexpr std::size_t ROW_SIZE = std::tuple_size_v<decltype(HcpeRow{}.bytes())>;
// Where a row holds the game's outcome, known only once the text is read.
constexpr std::size_t OUTCOME_OFFSET = 36;

// The main line replayed as the bounded record editor replays it, each move's row written to
// `out` before the move is made.
class HcpeRowLine final : public CsaLine {
 public:
  HcpeRowLine(bool with_rows, std::string& out) : out_(out), first_row_(out.size()), with_rows_(with_rows) {}

  void start(PositionState start) override {
    position_ = Position::from_position_state(start);
    if (with_rows_) tracker_ = HcpTracker::of(position_);
  }
  const Position& position() const override { return position_; }
  // The evaluations are read only for rows.
  bool keeps_annotations() const override { return with_rows_; }

  std::expected<void, RecordError> append_move(Move32 move, NodeAnnotation&& annotation) override {
    if (auto checked = check_record_move32(position_, move, true); !checked) return checked;
    if (with_rows_) add_row(move, annotation);
    const Piece moved = move.is_drop() ? NO_PIECE : position_.piece_on(move.from());
    const Piece captured = position_.piece_on(move.to());
    position_.do_move(move);
    if (tracker_ && !tracker_->play(position_, move, moved, captured)) tracker_.reset();
    if (++since_rebuild_ >= STATE_STACK_REBUILD_INTERVAL) {
      rebuild_state_stack(position_);
      since_rebuild_ = 0;
    }
    ++moves_;
    return {};
  }

  std::expected<void, RecordError> append_terminal(AnnotatedSpecial terminal) override {
    result_ = terminal.special.result;
    return {};
  }

  void discard() { out_.resize(first_row_); }

  // The line read; the rows kept only when every one was made and the game has an outcome.
  CsaHcpeLine finish() {
    const std::optional<uint8_t> outcome = hcpe_outcome_code(result_);
    const bool rows = with_rows_ && !unencodable_ && outcome;
    if (rows) {
      for (std::size_t at = first_row_ + OUTCOME_OFFSET; at < out_.size(); at += ROW_SIZE) {
        out_[at] = static_cast<char>(*outcome);
      }
    } else {
      discard();
    }
    return {moves_, result_, rows};
  }

 private:
  void add_row(Move32 move, const NodeAnnotation& annotation) {
    if (unencodable_) return;
    // The tracker follows the line from an encodable start; any other position is encoded whole.
    const auto hcp = tracker_ ? std::expected<PositionBytes, PositionEncodeError>(tracker_->bytes()) : to_hcp(position_);
    if (!hcp) {
      unencodable_ = true;
      return;
    }
    const int16_t eval = hcpe_eval(annotation.engine_info, position_.side_to_move());
    const auto row = HcpeRow{*hcp, eval, to_apery(move.move()), 0}.bytes();
    out_.append(reinterpret_cast<const char*>(row.data()), row.size());
  }

  std::string& out_;
  const std::size_t first_row_;
  const bool with_rows_;
  Position position_;
  std::optional<HcpTracker> tracker_;
  std::size_t moves_ = 0;
  std::size_t since_rebuild_ = 0;
  GameResult result_ = GameResult::Invalid;
  bool unencodable_ = false;
};

}  // namespace

std::expected<CsaHcpeLine, CsaError> append_csa_hcpe_rows(std::string_view text, bool with_rows, std::string& out) {
  HcpeRowLine line(with_rows, out);
  if (auto read = read_csa_main_line(text, line); !read) {
    line.discard();
    return std::unexpected(std::move(read.error()));
  }
  return line.finish();
}

}  // namespace tavlon
