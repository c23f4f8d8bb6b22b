#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/formats/comment_lines.h"
#include "records/formats/jkf/jkf_header.h"
#include "records/formats/jkf/jkf_record.h"
#include "records/formats/jkf/jkf_vocabulary.h"
#include "records/formats/jkf/json_text.h"
#include "records/formats/piece_codes.h"
#include "records/formats/relative_qualifier.h"
#include "records/record_walk.h"
#include "records/replay.h"
#include "types/promotion.h"
#include "types/saturating.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

// Forks take three levels each; the rest of a document needs a few more.
constexpr std::size_t MAX_FORK_DEPTH = (MAX_JSON_DEPTH - 6) / 3;

Json place(Square sq) { return Json{{"x", file_of(sq) + 1}, {"y", rank_of(sq) + 1}}; }

Json clock(uint32_t milliseconds) {
  const uint32_t seconds = milliseconds / 1000;
  Json clock{{"m", seconds % 3600 / 60}, {"s", seconds % 60}};
  if (milliseconds >= 3'600'000) clock["h"] = milliseconds / 3'600'000;
  return clock;
}

// A node's time and the mover's running total with it, both saturated to 32-bit milliseconds.
Json time_object(const RecordWalkStep& step) {
  const uint32_t elapsed = elapsed_ms(step.node.time());
  const uint32_t total = saturating_add(step.totals[step.position.side_to_move()], elapsed);
  return Json{{"now", clock(elapsed)}, {"total", clock(total)}};
}

void add_comments(const RecordNode& node, Json& entry) {
  if (!node.comment()) return;
  const std::vector<std::string_view> lines = comment_lines(*node.comment());
  if (!lines.empty()) entry["comments"] = lines;
}

std::string_view kind_code(PieceType pt) { return CSA_PIECE_CODES[pt]; }

Json move_entry(const RecordWalkStep& step, Move32 move) {
  const Position& position = step.position;
  const Color us = position.side_to_move();
  Json object{{"color", us}, {"to", place(move.to())}};
  if (move.is_drop()) {
    object["piece"] = kind_code(move.dropped_piece());
    object["relative"] = std::string(1, jkf_relative_letter(RelativeWord::Drop));
  } else {
    const PieceType pt = type_of(position.piece_on(move.from()));
    object["piece"] = kind_code(pt);
    object["from"] = place(move.from());
    if (move.is_promotion()) {
      object["promote"] = true;
    } else if (is_promotable(pt) && (in_promotion_zone(us, move.from()) || in_promotion_zone(us, move.to()))) {
      object["promote"] = false;
    }
    // The origin names the piece; the relative words, shown to readers, are left out where none
    // tells it from the others.
    std::string relative;
    if (const auto qualifier = relative_qualifier(position, move.from(), move.to())) {
      if (qualifier->position) relative += jkf_relative_letter(*qualifier->position);
      if (qualifier->movement) relative += jkf_relative_letter(*qualifier->movement);
    }
    if (!relative.empty()) object["relative"] = std::move(relative);
  }
  if (step.previous == move.to()) object["same"] = true;
  if (const Piece captured = position.piece_on(move.to()); captured != NO_PIECE && color_of(captured) != us) {
    // The piece as it stood, promoted or not: JKF players restore it from this when stepping back.
    object["capture"] = kind_code(type_of(captured));
  }
  Json entry{{"move", std::move(object)}};
  add_comments(step.node, entry);
  entry["time"] = time_object(step);
  return entry;
}

// Both clocks, as other tools require of every time object; the total is the side to move's.
// A terminal JKF cannot name is left out with its comments and time: the entry stays empty.
Json special_entry(const SpecialMove& special, const RecordWalkStep& step, Color side_to_move, bool beside_variations) {
  std::optional<std::string> name = jkf_special_name(special, side_to_move, beside_variations);
  if (!name) return Json::object();
  Json entry{{"special", std::move(*name)}};
  add_comments(step.node, entry);
  if (step.node.time()) entry["time"] = time_object(step);
  return entry;
}

// Where the forks of a branch point go: the entry of its first child, by its line and index, with
// that line's fork depth.
struct ForkAnchor {
  RecordNodeId parent;
  Json::array_t* line;
  std::size_t index;
  std::size_t depth;
};

// Writes the entries of every line: a first child whose parent has more children carries the
// other children's lines as its forks, each an array of entries from the position before it.
class JkfLineVisitor {
 public:
  using Error = JkfError;

  JkfLineVisitor(const Record& record, Json& moves) : record_(record), line_(&moves.get_ref<Json::array_t&>()) {}

  std::expected<void, JkfError> move(const RecordWalkStep& step, Move32 move) {
    return push(step, move_entry(step, move));
  }

  std::expected<void, JkfError> terminal(const RecordWalkStep& step, const SpecialMove& special) {
    return push(step, special_entry(special, step, step.position.side_to_move(), beside_variations(record_, step)));
  }

  // The anchors are taken back in the order the walk comes back to its branch points, the last
  // noted first; each is dropped at its parent's last child.
  void begin_variation(const RecordWalkStep& step) {
    const ForkAnchor anchor = anchors_.back();
    if (record_.node(anchor.parent).children.back() == step.id) anchors_.pop_back();
    Json& forks = (*anchor.line)[anchor.index]["forks"];
    forks.push_back(Json::array());
    // Later forks may move this array's value, but not the array it owns.
    line_ = &forks.back().get_ref<Json::array_t&>();
    depth_ = anchor.depth + 1;
  }

  void end_line() {}

  JkfError failed(const RecordWalkStep& step, const RecordWalkError& error) {
    if (error.kind == RecordWalkError::Kind::PlyOverflow) return JkfError::record_construction(refused_move_error(error));
    return step.main_line ? JkfError::illegal_move(step.ply) : JkfError::invalid_move("illegal variation move");
  }

 private:
  // Appends a node's entry to the current line; the first of several children carries the
  // others' lines as its forks (a terminal beside variations is always named, if only CHUDAN).
  std::expected<void, JkfError> push(const RecordWalkStep& step, Json entry) {
    const ChildList& siblings = record_.node(step.node.parent).children;
    if (siblings.size() >= 2 && siblings.front() == step.id) {
      if (depth_ >= MAX_FORK_DEPTH) {
        return std::unexpected(JkfError::json_serialization(format_text("nesting deeper than {} levels", MAX_JSON_DEPTH)));
      }
      anchors_.push_back({step.node.parent, line_, line_->size(), depth_});
      entry["forks"] = Json::array();
    }
    if (!entry.empty()) line_->push_back(std::move(entry));
    return {};
  }

  const Record& record_;
  Json::array_t* line_;
  std::size_t depth_ = 0;
  std::vector<ForkAnchor> anchors_;
};

Json initial_object(const Position& start) {
  const std::string_view preset = jkf_preset_name(handicap_preset_of(start.to_position_state()));
  if (!preset.empty()) return Json{{"preset", preset}};
  Json board = Json::array();
  for (uint8_t file = 0; file < 9; ++file) {
    Json cells = Json::array();
    for (uint8_t rank = 0; rank < 9; ++rank) {
      const Piece piece = start.piece_on(make_square(File(file), Rank(rank)));
      cells.push_back(piece == NO_PIECE ? Json::object() : Json{{"color", color_of(piece)}, {"kind", kind_code(type_of(piece))}});
    }
    board.push_back(std::move(cells));
  }
  Json hands = Json::array();
  for (const Color c : {BLACK, WHITE}) {
    Json hand = Json::object();
    for (uint8_t hp = 0; hp < HAND_PIECE_NB; ++hp) {
      hand[std::string(kind_code(to_piece_type(HandPiece(hp))))] = start.hand(c).count(HandPiece(hp));
    }
    hands.push_back(std::move(hand));
  }
  return Json{{"preset", "OTHER"}, {"data", {{"board", std::move(board)}, {"color", start.side_to_move()}, {"hands", std::move(hands)}}}};
}

}  // namespace

std::expected<std::string, JkfError> to_jkf(const Record& record) {
  Position start = record_start_position(record);

  // Other tools require the header, so it is written even when empty.
  Json document{{"header", jkf_header_to_json(record.metadata())}, {"initial", initial_object(start)}};
  Json moves = Json::array();
  Json root_entry = Json::object();
  add_comments(record.node(ROOT_RECORD_NODE), root_entry);
  moves.push_back(std::move(root_entry));
  JkfLineVisitor visitor(record, moves);
  if (auto walked = walk_record(record, std::move(start), visitor); !walked) return std::unexpected(std::move(walked.error()));
  document["moves"] = std::move(moves);
  auto text = to_compact_json(document);
  if (!text) return std::unexpected(JkfError::json_serialization(std::move(text.error())));
  return std::move(*text);
}

}  // namespace tavlon
