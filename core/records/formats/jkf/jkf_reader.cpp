#include <array>
#include <limits>

#include "board/position/parser.h"
#include "records/formats/jkf/jkf_header.h"
#include "records/formats/jkf/jkf_record.h"
#include "records/formats/jkf/jkf_vocabulary.h"
#include "records/formats/jkf/json_text.h"
#include "records/formats/piece_codes.h"
#include "records/formats/start_board.h"
#include "records/record_editor.h"
#include "types/internal_error.h"
#include "types/saturating.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

JkfError structure(std::string text) { return JkfError::invalid_structure(std::move(text)); }

// A member whose value is null reads as absent: other tools write null for a drop's `from`, for
// empty `comments` and `forks`, for the first entry's `move` and for a standard `initial`.
const Json* member(const Json& object, std::string_view key) {
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

// A non-negative JSON integer; fractions, exponents and signs are no integers.
std::optional<uint64_t> integer_of(const Json* value) {
  if (value == nullptr || !value->is_number_unsigned()) return std::nullopt;
  return value->get<uint64_t>();
}

std::expected<void, JkfError> read_initial_board(const Json& data, PositionState& start) {
  const Json* board = member(data, "board");
  if (board == nullptr || !board->is_array()) return std::unexpected(structure("initial.data.board must be an array"));
  if (board->size() != 9) return std::unexpected(structure("initial.data.board must have 9 files"));
  for (std::size_t y = 1; y <= 9; ++y) {
    for (std::size_t x = 9; x >= 1; --x) {
      const Json& file = (*board)[x - 1];
      if (!file.is_array()) return std::unexpected(structure("initial.data.board file must be an array"));
      if (file.size() != 9) return std::unexpected(structure("initial.data.board file must have 9 ranks"));
      const Json& cell = file[y - 1];
      const Json* kind = cell.is_object() ? member(cell, "kind") : nullptr;
      if (kind == nullptr || !kind->is_string()) continue;
      const std::string& code = kind->get_ref<const std::string&>();
      const std::optional<PieceType> pt = piece_type_from_code(code);
      if (!pt) return std::unexpected(structure(format_text("invalid piece kind: {}", code)));
      Color color = BLACK;
      if (const auto number = integer_of(member(cell, "color"))) {
        if (*number > 1) return std::unexpected(structure(format_text("invalid color: {}", *number)));
        color = Color(*number);
      }
      start.board[make_square(File(x - 1), Rank(y - 1))] = make_piece(color, *pt);
    }
  }
  return {};
}

// Element 0 is Black's hand and element 1 White's; anything else gives no pieces.
std::expected<void, SfenError> read_initial_hands(const Json* hands, PositionState& start) {
  static constexpr std::array<PieceType, 7> ORDER{ROOK, BISHOP, GOLD, SILVER, KNIGHT, LANCE, PAWN};
  if (hands == nullptr || !hands->is_array()) return {};
  for (const Color c : {BLACK, WHITE}) {
    if (hands->size() <= c || !(*hands)[c].is_object()) continue;
    for (const PieceType pt : ORDER) {
      const uint64_t count = integer_of(member((*hands)[c], CSA_PIECE_CODES[pt])).value_or(0);
      if (auto added = add_start_hand(start, c, pt, count); !added) return added;
    }
  }
  return {};
}

std::expected<PositionState, JkfError> start_from_data(const Json& data) {
  PositionState start;
  start.ply = 1;
  if (auto board = read_initial_board(data, start); !board) return std::unexpected(std::move(board.error()));
  if (const auto color = integer_of(member(data, "color"))) {
    if (*color > 1) return std::unexpected(structure(format_text("invalid initial.data.color: {}", *color)));
    start.side_to_move = Color(*color);
  }
  if (auto hands = read_initial_hands(member(data, "hands"), start); !hands) {
    return std::unexpected(JkfError::sfen(std::move(hands.error())));
  }
  return start;
}

// The start position: none for the standard position.
std::expected<std::optional<PositionState>, JkfError> initial_start(const Json& root) {
  const Json* initial = member(root, "initial");
  if (initial == nullptr) return std::nullopt;
  if (!initial->is_object()) return std::unexpected(structure("initial must be an object"));
  if (const Json* preset = member(*initial, "preset"); preset != nullptr && preset->is_string()) {
    const std::string& name = preset->get_ref<const std::string&>();
    if (name != "OTHER") {
      const std::optional<HandicapPreset> position = jkf_preset_from_name(name);
      if (!position) return std::unexpected(JkfError::unsupported_preset(name));
      if (*position == HandicapPreset::Even) return std::nullopt;
      auto start = parse_sfen(handicap_preset_sfen(*position));
      if (!start) internal_error("handicap SFEN texts parse");
      return *start;
    }
  }
  const Json* data = member(*initial, "data");
  if (data == nullptr) return std::nullopt;
  if (!data->is_object()) return std::unexpected(structure("initial.data must be an object"));
  return start_from_data(*data);
}

std::expected<std::optional<std::string>, JkfError> comment_of(const Json& entry) {
  const Json* comments = member(entry, "comments");
  if (comments == nullptr) return std::nullopt;
  if (!comments->is_array()) return std::unexpected(structure("comments must be an array"));
  std::optional<std::string> comment;
  for (const Json& item : *comments) {
    if (!item.is_string()) return std::unexpected(structure("comments item must be a string"));
    if (const std::string& line = item.get_ref<const std::string&>(); !line.empty()) append_comment_line(comment, line);
  }
  return comment;
}

std::expected<std::optional<ElapsedTime>, JkfError> time_of(const Json& entry) {
  const Json* time = member(entry, "time");
  if (time == nullptr) return std::nullopt;
  if (!time->is_object()) return std::unexpected(structure("time must be an object"));
  const Json* now = member(*time, "now");
  if (now == nullptr) return std::nullopt;
  if (!now->is_object()) return std::unexpected(structure("time.now must be an object"));
  const uint64_t milliseconds =
      saturating_add(saturating_add(saturating_mul(integer_of(member(*now, "h")).value_or(0), 3'600'000),
                                    saturating_mul(integer_of(member(*now, "m")).value_or(0), 60'000)),
                     saturating_mul(integer_of(member(*now, "s")).value_or(0), 1000));
  if (milliseconds > std::numeric_limits<uint32_t>::max()) {
    return std::unexpected(structure("time.now exceeds u32 milliseconds"));
  }
  return ElapsedTime::from_milliseconds(milliseconds);
}

std::expected<Square, JkfError> place_of(const Json& value) {
  if (!value.is_object()) return std::unexpected(structure("place must be an object"));
  const auto x = integer_of(member(value, "x"));
  if (!x) return std::unexpected(structure("place.x must be an integer"));
  const auto y = integer_of(member(value, "y"));
  if (!y) return std::unexpected(structure("place.y must be an integer"));
  if (*x < 1 || *x > 9 || *y < 1 || *y > 9) return std::unexpected(structure(format_text("place out of board: {},{}", *x, *y)));
  return make_square(File(*x - 1), Rank(*y - 1));
}

// The 16-bit move of a move object; legality is the caller's test.
std::expected<Move, JkfError> move_of(const Json& object, std::optional<Square> previous) {
  if (!object.is_object()) return std::unexpected(structure("move must be an object"));
  Square to;
  if (const Json* place = member(object, "to")) {
    auto square = place_of(*place);
    if (!square) return std::unexpected(std::move(square.error()));
    to = *square;
  } else {
    const Json* same = member(object, "same");
    if (same == nullptr || !same->is_boolean() || !same->get<bool>()) return std::unexpected(structure("move.to is required"));
    if (!previous) return std::unexpected(JkfError::invalid_move("same move without previous square"));
    to = *previous;
  }
  if (const Json* origin = member(object, "from")) {
    auto from = place_of(*origin);
    if (!from) return std::unexpected(std::move(from.error()));
    const Json* promote = member(object, "promote");
    const bool promotes = promote != nullptr && promote->is_boolean() && promote->get<bool>();
    return promotes ? Move::new_promote(*from, to) : Move::new_normal(*from, to);
  }
  const Json* piece = member(object, "piece");
  if (piece == nullptr || !piece->is_string()) return std::unexpected(structure("drop move requires piece"));
  const std::string& code = piece->get_ref<const std::string&>();
  const std::optional<PieceType> pt = piece_type_from_code(code);
  if (!pt || demote(*pt) == KING) return std::unexpected(JkfError::invalid_move(format_text("invalid drop piece: {}", code)));
  return Move::new_drop(demote(*pt), to);
}

JkfError move_error(const RecordError& error, std::size_t index) {
  return error.kind() == RecordError::Kind::IllegalMove ? JkfError::illegal_move(index) : JkfError::record_construction(error);
}

// Builds the tree through the editor, which tests every move on the position it keeps.
class JkfReader {
 public:
  explicit JkfReader(RecordEditor& editor) : editor_(editor) {}

  // Adds the entries of one array under the cursor's node; the cursor ends on the last node added.
  std::expected<void, JkfError> read_moves(std::optional<Square> previous, const Json& entries) {
    for (std::size_t index = 0; index < entries.size(); ++index) {
      const Json& entry = entries[index];
      if (!entry.is_object()) return std::unexpected(structure("move entry must be an object"));
      auto comment = comment_of(entry);
      if (!comment) return std::unexpected(std::move(comment.error()));
      auto time = time_of(entry);
      if (!time) return std::unexpected(std::move(time.error()));
      NodeAnnotation annotation;
      annotation.comment = std::move(*comment);
      annotation.time = *time;
      const Json* forks = member(entry, "forks");
      const RecordNodeId parent = editor_.current();

      if (const Json* object = member(entry, "move")) {
        auto move = move_of(*object, previous);
        if (!move) return std::unexpected(std::move(move.error()));
        auto id = editor_.append_move(*move, std::move(annotation));
        if (!id) return std::unexpected(move_error(id.error(), index));
        if (forks != nullptr) {
          if (auto read = read_forks(parent, previous, *forks); !read) return read;
          // One move forward again: the move was legal there before.
          if (auto back = editor_.go_to(*id); !back) return std::unexpected(JkfError::record_construction(back.error()));
        }
        previous = move->to();
      } else if (const Json* special = member(entry, "special")) {
        if (!special->is_string()) return std::unexpected(structure("special must be a string"));
        const SpecialMove terminal =
            jkf_special_from_name(special->get_ref<const std::string&>(), editor_.position().side_to_move());
        if (auto id = editor_.append_special(terminal, std::move(annotation)); !id) {
          return std::unexpected(JkfError::record_construction(std::move(id.error())));
        }
        if (forks != nullptr) return read_forks(parent, previous, *forks);
        return {};
      } else {
        if (annotation.comment) parent_comments_.emplace_back(parent, std::move(*annotation.comment));
        if (forks != nullptr) {
          if (auto read = read_forks(parent, previous, *forks); !read) return read;
          back_to(parent);
        }
      }
    }
    return {};
  }

  // The comments of entries without a move or terminal join their parent's comment, in reading
  // order; the editor gives the tree out only when it is done.
  Record into_record() && {
    Record record = std::move(editor_).into_record();
    for (auto& [id, comment] : parent_comments_) append_comment_line(record.node(id).edit_annotation().comment, comment);
    return record;
  }

 private:
  // Back up the cursor's path to `ancestor`, a step per move taken since: a fork of many moves
  // costs its length, not the depth of the tree.
  void back_to(RecordNodeId ancestor) {
    while (editor_.current() != ancestor && editor_.go_back()) {
    }
  }

  // Each fork starts beside the parent's next child, from the parent's position. The nesting is
  // bounded by the parser's depth limit.
  std::expected<void, JkfError> read_forks(RecordNodeId parent, std::optional<Square> previous, const Json& forks) {
    if (!forks.is_array()) return std::unexpected(structure("forks must be an array"));
    for (const Json& fork : forks) {
      if (!fork.is_array()) return std::unexpected(structure("fork must be an array"));
      back_to(parent);
      if (auto read = read_moves(previous, fork); !read) return read;
    }
    return {};
  }

  RecordEditor& editor_;
  std::vector<std::pair<RecordNodeId, std::string>> parent_comments_;
};

}  // namespace

std::expected<Record, JkfError> from_jkf_str(std::string_view text) {
  auto root = parse_json(text);
  if (!root) return std::unexpected(JkfError::json_serialization(to_string(root.error())));
  if (!root->is_object()) return std::unexpected(structure("JKF root must be an object"));
  auto start = initial_start(*root);
  if (!start) return std::unexpected(std::move(start.error()));
  Record record = Record::from_start(std::move(*start));
  if (const Json* header = member(*root, "header")) {
    if (!header->is_object()) return std::unexpected(structure("header must be an object"));
    record.metadata() = jkf_header_from_json(*header);
  }
  RecordEditor editor = RecordEditor::from_record(std::move(record), RecordEditor::History::Bounded);
  JkfReader reader(editor);
  if (const Json* moves = member(*root, "moves")) {
    if (!moves->is_array()) return std::unexpected(structure("moves must be an array"));
    if (auto read = reader.read_moves(std::nullopt, *moves); !read) return std::unexpected(std::move(read.error()));
  }
  return std::move(reader).into_record();
}

}  // namespace tavlon
