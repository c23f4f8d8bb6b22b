/*
 * Converts records to and from USI position commands, and builds a record from a USI move list
 * with engine data logged per move. The latter, from_usi_main_line, parses the start, gathers the
 * optional lists in PerMoveLists, and lets append_main_line feed a RecordEditor one move at a
 * time. The editor holds the current position and tests each move, so the moves must go in playing
 * order. Only after the optional result has been added is the editor turned into a record, and
 * metadata and the initial comment are set on that.
 */
#include "classes/records/record.h"

#include "classes/enums.h"
#include "classes/records/record_metadata.h"
#include "converters.h"
#include "records/formats/usi/usi_position.h"
#include "records/formats/usi/usi_record.h"
#include "records/record_editor.h"
#include "records/replay.h"
#include "types/text_form.h"

#include <optional>
#include <string>
#include <vector>

namespace tavlon::py {
namespace {

std::unexpected<Error> usi_failure(const UsiRecordError& error) { return fail(PyExc_ValueError, to_string(error)); }

Result<Record> from_usi_position(std::string_view position, Defaulted<bool, false> allow_special_tokens) {
  auto record = record_from_usi_position(position, allow_special_tokens.value);
  if (!record) return usi_failure(record.error());
  return std::move(*record);
}

// The record may have no USI form under the chosen flag; the core's refusal is raised as a
// ValueError with its own message.
Result<std::string> to_usi_position(const Record& record, Defaulted<bool, false> include_special_tokens) {
  auto command = record_to_usi_position(record, include_special_tokens.value);
  if (!command) return usi_failure(command.error());
  return std::move(*command);
}

// Per-move engine data as a match runner logs it: item i of each list belongs to move i.
template <class T>
using PerMove = std::optional<SequenceOf<std::optional<T>>>;

// Gives one answer for three kinds of absence: the list was not passed, it is too short, or the
// item itself is None. With evals [10, None] and three moves, index 0 gives 10, index 1 gives
// nothing because of the None, and index 2 gives nothing because it is past the end. Items beyond
// the last move are never asked for.
template <class T>
std::optional<T> item_for(const PerMove<T>& list, std::size_t index) {
  if (!list || index >= list->items.size()) return std::nullopt;
  return list->items[index];
}

struct PerMoveLists {
  PerMove<std::uint32_t> move_times_ms;
  PerMove<std::int32_t> evals;
  PerMove<std::uint64_t> nodes;
  PerMove<std::uint16_t> depths;
  PerMove<std::uint16_t> seldepths;
  PerMove<std::int64_t> wall_times_ms;
  PerMove<std::int64_t> latency_deltas_ms;

  NodeAnnotation annotation(std::size_t index) const {
    NodeAnnotation annotation;
    // The conditions here test whether an item is present, not its value, so a time or an
    // evaluation of 0 is still stored.
    if (const auto time = item_for(move_times_ms, index)) annotation.time = ElapsedTime::from_milliseconds(*time);
    EngineInfo info;
    if (const auto eval = item_for(evals, index)) info.eval = EngineEval::from_score(*eval);
    info.nodes = item_for(nodes, index);
    info.depth = item_for(depths, index);
    info.seldepth = item_for(seldepths, index);
    // Wall time and latency have no field of their own in this code and go into extras. A missing
    // item adds no key, rather than a key with an empty value.
    if (const auto wall = item_for(wall_times_ms, index)) info.extras.emplace("wall_time_ms", *wall);
    if (const auto latency = item_for(latency_deltas_ms, index)) info.extras.emplace("latency_delta_ms", *latency);
    annotation.set_engine_info(std::move(info));
    return annotation;
  }
};

// Names the zero-based position in usi_moves and quotes the text: a bad third move "abc" reads
// "invalid USI move at index 2: abc".
std::unexpected<Error> move_failure(std::string_view what, std::size_t index, std::string_view text) {
  return fail(PyExc_ValueError, format_text("{} at index {}: {}", what, index, text));
}

// Each move is read and appended with its engine data through the editor, which tests it as a
// board tests a pushed move.
Result<void> append_main_line(RecordEditor& editor, const SequenceOf<std::string>& usi_moves,
                              const PerMoveLists& lists) {
  for (std::size_t i = 0; i < usi_moves.items.size(); ++i) {
    const std::string& text = usi_moves.items[i];
    const std::optional<Move> move = Move::from_usi(text);
    if (!move) return move_failure("invalid USI move", i, text);
    // A successful append also advances the editor, so the next move is tested in the position
    // after this one. The same index selects the engine data.
    if (!editor.append_move(*move, lists.annotation(i))) {
      // Runs only to choose the message. It reads the position after the refusal, which relies on
      // a failed append leaving the editor where it was.
      const bool widens = record_move_widens(editor.position(), *move);
      return move_failure(widens ? "illegal move" : "invalid move value", i, text);
    }
  }
  return {};
}

Result<Record> from_usi_main_line(std::string_view init_position_sfen, SequenceOf<std::string> usi_moves,
                                  PyObject* result, PerMove<std::uint32_t> move_times_ms, PerMove<std::int32_t> evals,
                                  PerMove<std::uint64_t> nodes, PerMove<std::uint16_t> depths,
                                  PerMove<std::uint16_t> seldepths, PerMove<std::int64_t> wall_times_ms,
                                  PerMove<std::int64_t> latency_deltas_ms, const RecordMetadata* metadata,
                                  std::optional<std::string> initial_comment) {
  auto start = UsiPositionParts::parse(init_position_sfen);
  if (!start) return fail(PyExc_ValueError, to_string(start.error()));
  // The start may be any USI position text, but moves inside it are refused: they would come
  // before usi_moves and have no items in the lists, whose index 0 belongs to the first of
  // usi_moves.
  if (!start->parts.moves.empty()) {
    return fail(PyExc_ValueError, "init_position_sfen must not include moves; pass moves via usi_moves");
  }
  // The order must match the member declarations. depths and seldepths share a type, as do
  // wall_times_ms and latency_deltas_ms, so swapping either pair would compile and silently mix up
  // the data.
  const PerMoveLists lists{std::move(move_times_ms), std::move(evals),         std::move(nodes),
                           std::move(depths),        std::move(seldepths),     std::move(wall_times_ms),
                           std::move(latency_deltas_ms)};
  // The game ply is not printed here, so a long line may run it past 16 bits.
  RecordEditor editor = RecordEditor::from_start(std::move(start->position), RecordEditor::History::Full, false);
  // On failure the editor is simply dropped, so Python never sees a record holding only the first
  // moves.
  if (auto appended = append_main_line(editor, usi_moves, lists); !appended) {
    return std::unexpected(std::move(appended.error()));
  }

  // No result and None both mean that no terminal is added and the line ends in its last move. The
  // result is read after the moves, so when both are bad the move's error is the one raised.
  if (result != nullptr && result != Py_None) {
    auto game_result = extract_game_result(result);
    if (!game_result) return std::unexpected(std::move(game_result.error()));
    // The fields are raw text, kind and result. There is no raw text here, and the kind is derived
    // from the result.
    auto added = editor.append_special({std::nullopt, result_to_special_kind(*game_result), *game_result});
    if (!added) return fail(PyExc_ValueError, to_string(added.error()));
  }
  // This consumes the editor, so every append has to come before it.
  Record record = std::move(editor).into_record();
  if (metadata != nullptr) record.metadata() = *metadata;
  record.set_initial_comment(std::move(initial_comment));
  return record;
}

}  // namespace

void add_record_usi_members(ClassDef<Record>& record) {
  record.classmethod<"from_usi_position($cls, position, *, allow_special_tokens=False)", &from_usi_position>()
      .method<"to_usi_position($self, *, include_special_tokens=False)", &to_usi_position>()
      .classmethod<"from_usi_main_line($cls, init_position_sfen, usi_moves, result=None, move_times_ms=None, "
                   "evals=None, nodes=None, depths=None, seldepths=None, wall_times_ms=None, "
                   "latency_deltas_ms=None, metadata=None, initial_comment=None)",
                   &from_usi_main_line>();
}

}  // namespace tavlon::py
