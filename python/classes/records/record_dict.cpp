/*
 * Converts a Record to plain Python data and back. Writing nests small builders, one for each part
 * of the dict, under to_dict. Reading goes the other way in from_dict: the moves become a vector,
 * a RecordEditor replays them from the start position, the result is appended behind them, and
 * only then is the record taken out of the editor to receive its initial comment and metadata. The
 * strict flag travels down to the nested readers, and the first failure ends the read with no
 * record returned.
 */
#include "classes/records/record.h"

#include "binding/dict_builder.h"
#include "binding/dict_items.h"
#include "board/position/parser.h"
#include "classes/enums.h"
#include "classes/records/engine_info.h"
#include "classes/records/record_metadata.h"
#include "classes/records/time_control.h"
#include "converters.h"
#include "records/record_editor.h"
#include "records/replay.h"
#include "records/result_info.h"
#include "types/text_form.h"

#include <algorithm>
#include <array>
#include <span>
#include <format>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The versioned dict form of a record: the main line with its annotations, the metadata and the
// result summary, as plain Python data.
namespace tavlon::py {
namespace {

constexpr int DICT_FORM_VERSION = 1;

// ---- Writing ----

Result<Ref> optional_time_control(const std::optional<TimeControl>& value) {
  if (!value) return Ref::borrow(Py_None);
  return time_control_to_dict(*value);
}

// A missing information block is written as None for the whole value, not as a dict full of None,
// and the reader treats that None as absent. When there is a block, eval is unwrapped to its plain
// number first, and a missing eval stays empty.
Result<Ref> engine_info_dict(const std::optional<EngineInfo>& info) {
  if (!info) return Ref::borrow(Py_None);
  std::optional<std::int16_t> eval;
  if (info->eval) eval = info->eval->value;
  return DictBuilder()
      .set("eval", eval)
      .set("depth", info->depth)
      .set("nodes", info->nodes)
      .set("seldepth", info->seldepth)
      .set("extras", extras_to_dict(info->extras))
      .finish();
}

// The move is written as USI text. The four keys must stay in step with MOVE_KEYS, or a dict
// written here would be refused by a strict read.
Result<Ref> move_dict(const RecordNode& node) {
  return DictBuilder()
      .set("move", node.move()->to_usi())
      .set("comment", node.comment())
      .set("time_ms", time_in_milliseconds(node.time()))
      .set("engine_info", engine_info_dict(node.engine_info()))
      .finish();
}

// Follows the main line only, so side branches are not carried through the dict form.
Result<Ref> moves_list(const Record& record) {
  const std::vector<RecordNodeId> ids = record.main_line_ids();
  // The new list has the right length but empty slots, and each must be filled before Python code
  // sees it. Returning early is fine, since releasing a list copes with slots that are still null.
  Result<Ref> list = checked(PyList_New(static_cast<Py_ssize_t>(ids.size())));
  if (!list) return list;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    Result<Ref> item = move_dict(record.node(ids[i]));
    if (!item) return item;
    // PyList_SET_ITEM takes over the reference, hence release(): keeping it in item as well would
    // drop it twice.
    PyList_SET_ITEM(list->get(), static_cast<Py_ssize_t>(i), item->release());
  }
  return list;
}

// A time control that is not set appears as None under its key, so the set of keys does not depend
// on the record. The attributes form a nested dict of their own.
Result<Ref> metadata_dict(const RecordMetadata& metadata) {
  using Key = RecordMetadataKey;
  return DictBuilder()
      .set("event", metadata.get(Key::Event))
      .set("site", metadata.get(Key::Site))
      .set("black_player", metadata.get(Key::BlackPlayer))
      .set("white_player", metadata.get(Key::WhitePlayer))
      .set("game_name", metadata.get(Key::GameName))
      .set("game_type", metadata.get(Key::GameType))
      .set("max_moves", metadata.max_moves)
      .set("impasse_rule", metadata.impasse_rule)
      .set("start_date", metadata.get(Key::StartDate))
      .set("end_date", metadata.get(Key::EndDate))
      .set("updated_date", metadata.get(Key::UpdatedDate))
      .set("comment", metadata.get(Key::Comment))
      .set("time_control", optional_time_control(metadata.time_control))
      .set("black_time_control", optional_time_control(metadata.black_time_control))
      .set("white_time_control", optional_time_control(metadata.white_time_control))
      .set("attributes", dict_from_map(metadata.attributes, to_python_object))
      .finish();
}

// The reason written here is read back by read_result into the raw text of the terminal. These
// keys must match RESULT_KEYS.
Result<Ref> result_dict(const GameResultInfo& info) {
  return DictBuilder()
      .set("result", value_of(info.result))
      .set("ply_count", info.ply_count)
      .set("reason", info.reason)
      .set("end_time_ms", info.end_time_ms)
      .set("end_comment", info.end_comment)
      .finish();
}

// The initial comment is the comment of the root node, which is why from_dict sets it on the
// finished record and not through a move. The start position is written even when the record
// stores none, because from_dict requires that key. The six keys must match TOP_LEVEL_KEYS.
Result<Ref> to_dict(const Record& record) {
  return DictBuilder()
      .set("version", DICT_FORM_VERSION)
      .set("init_position_sfen", init_position_sfen_or_start(record))
      .set("initial_comment", record.node(ROOT_RECORD_NODE).comment())
      .set("moves", moves_list(record))
      .set("metadata", metadata_dict(record.metadata()))
      .set("result", result_dict(record_result_info(record)))
      .finish();
}

// ---- Reading ----

std::unexpected<Error> type_error(std::string text) { return fail(PyExc_TypeError, std::move(text)); }
std::unexpected<Error> value_error(std::string text) { return fail(PyExc_ValueError, std::move(text)); }

// In strict mode every key must be a str from `allowed`; `key_type` and `unknown` are the
// messages of the two failures ("{}" is the key).
Result<void> check_keys(PyObject* dict, std::span<const std::string_view> allowed, std::string_view key_type,
                        std::string_view unknown) {
  // The walk stops at the first bad key. With the move dict's messages, a key "foo" gives "move
  // dict: unknown key 'foo' in strict mode".
  return for_each_dict_item(dict, [&](PyObject* key, PyObject*) -> Result<void> {
    if (!PyUnicode_Check(key)) return type_error(std::string(key_type));
    auto text = read_str(key);
    if (!text) return std::unexpected(std::move(text.error()));
    if (std::ranges::find(allowed, *text) == allowed.end()) {
      return value_error(vformat_text(unknown, std::make_format_args(*text)));
    }
    return {};
  });
}

// None or absent is nothing; a str is kept; anything else is the TypeError `message`.
Result<std::optional<std::string>> optional_text(PyObject* value, std::string_view message) {
  if (value == nullptr || value == Py_None) return std::nullopt;
  if (!PyUnicode_Check(value)) return type_error(std::string(message));
  // The view points into the Python str, so the text is copied before the caller lets go of that
  // object.
  return read_str(value).transform([](std::string_view text) { return std::optional<std::string>(text); });
}

// None or absent is nothing; an int 0-4294967295 (True is 1) is kept; anything else is the
// TypeError `message`.
Result<std::optional<std::uint32_t>> optional_milliseconds(PyObject* value, std::string_view message) {
  if (value == nullptr || value == Py_None) return std::nullopt;
  // Tested before converting, so a float such as 1.5 is refused by its type.
  if (!PyLong_Check(value)) return type_error(std::string(message));
  auto read = FromPython<std::uint32_t>::convert(value);
  // An int outside the range, such as -1 or 4294967296, fails in the conversion; its error is
  // replaced so that the caller sees the message naming the key.
  if (!read) return type_error(std::string(message));
  return *read;
}

// Without a value the annotation keeps its time unset, which is different from a time of 0 ms.
void set_time(NodeAnnotation& annotation, std::optional<std::uint32_t> milliseconds) {
  if (milliseconds) annotation.time = ElapsedTime::from_milliseconds(*milliseconds);
}

// The value under `key`, or a null Ref when absent.
Result<Ref> item(PyObject* dict, const char* key) { return dict_get_item(dict, key); }

constexpr std::array<std::string_view, 4> MOVE_KEYS{"move", "comment", "time_ms", "engine_info"};

// Only "move" is required. The fields are read in a fixed order, so with several bad values the
// error is about the first of move, comment, time_ms and engine_info.
Result<AnnotatedMove> read_move_dict(PyObject* dict, bool strict) {
  if (strict) {
    if (auto checked_keys = check_keys(dict, MOVE_KEYS, "move dict keys must be str",
                                       "move dict: unknown key '{}' in strict mode");
        !checked_keys) {
      return std::unexpected(std::move(checked_keys.error()));
    }
  }
  AnnotatedMove entry;
  auto move = item(dict, "move");
  if (!move) return std::unexpected(std::move(move.error()));
  // A null Ref means the key is absent. A key that holds None passes this test and goes on to
  // extract_normal_move.
  if (!*move) return value_error("move dict: missing 'move'");
  auto read_move = extract_normal_move(move->get());
  if (!read_move) return std::unexpected(std::move(read_move.error()));
  entry.move = *read_move;

  // The lambda owns the Ref while the text is read. For an absent key it holds null, which
  // optional_text treats like None.
  auto comment = item(dict, "comment").and_then([](Ref value) {
    return optional_text(value.get(), "move dict: 'comment' must be str or None");
  });
  if (!comment) return std::unexpected(std::move(comment.error()));
  entry.annotation.comment = std::move(*comment);

  auto time = item(dict, "time_ms").and_then([](Ref value) {
    return optional_milliseconds(value.get(), "move dict: 'time_ms' must be int or None");
  });
  if (!time) return std::unexpected(std::move(time.error()));
  set_time(entry.annotation, *time);

  auto info = item(dict, "engine_info");
  if (!info) return std::unexpected(std::move(info.error()));
  if (*info && info->get() != Py_None) {
    // Strictness carries on into the nested engine information.
    auto read_info = extract_engine_info(info->get(), strict);
    if (!read_info) return std::unexpected(std::move(read_info.error()));
    entry.annotation.set_engine_info(std::move(*read_info));
  }
  return entry;
}

// Accepts three forms, tried in this order: a MoveEntry, whose value is copied with its
// annotation; a dict; and otherwise a bare move, which gets an empty annotation. An object that
// fits none of them gets the error of the last attempt. The strict flag matters only for the dict
// form.
Result<AnnotatedMove> read_move_item(PyObject* object, bool strict) {
  if (auto entry = extract_ref<AnnotatedMove>(object)) return entry->value();
  if (PyDict_Check(object)) return read_move_dict(object, strict);
  return extract_normal_move(object).transform([](Move move) { return AnnotatedMove{move, {}}; });
}

// Works through the iterator protocol, so a generator is accepted as well as a list. None is not
// iterable and ends in a TypeError, unlike a missing "moves" key, which from_dict takes as no
// moves.
Result<std::vector<AnnotatedMove>> read_moves(PyObject* moves, bool strict) {
  Result<Ref> iterator = checked(PyObject_GetIter(moves));
  if (!iterator) return std::unexpected(std::move(iterator.error()));
  std::vector<AnnotatedMove> entries;
  while (PyObject* next = PyIter_Next(iterator->get())) {
    // PyIter_Next returns a new reference; owning it at once releases it on every path out of the
    // loop body.
    const Ref owned = Ref::steal(next);
    auto entry = read_move_item(owned.get(), strict);
    if (!entry) return std::unexpected(std::move(entry.error()));
    entries.push_back(std::move(*entry));
  }
  // PyIter_Next returns null both at the end and when the iterator raised. Without this test an
  // exception halfway would pass for a shorter list.
  if (PyErr_Occurred() != nullptr) return fail_fetched();
  return entries;
}

// The entries appended from the start position through the editor, which tests each as a board
// tests a pushed move, so a record read from a dict never holds a move its position does not
// allow.
Result<RecordEditor> dict_main_line(std::string_view init_position_sfen, std::vector<AnnotatedMove> entries) {
  // The text is parsed here so that a bad position is reported with the parser's own reason.
  auto start = parse_sfen(init_position_sfen);
  if (!start) return value_error(format_text("from_dict: invalid init_position_sfen: {}", start.error()));
  // The game ply is not printed here, so a long line may run it past 16 bits.
  RecordEditor editor =
      RecordEditor::from_record(Record::from_start(std::move(*start)), RecordEditor::History::Full, false);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Copied out first, since the failure message below still needs the move after its annotation
    // has been moved away.
    const Move move = entries[i].move;
    if (!move.is_normal()) return value_error(format_text("from_dict: moves[{}] is not a normal move", i));
    if (!editor.append_move(move, std::move(entries[i].annotation))) {
      // Chooses between two messages for a refused move, by asking record_move_widens about the
      // editor's position. The index counts from 0, so a refusal of the third move names moves[2].
      return value_error(record_move_widens(editor.position(), move)
                             ? format_text("from_dict: moves[{}] is illegal in current position", i)
                             : format_text("from_dict: moves[{}] could not be normalized against current position", i));
    }
  }
  return editor;
}

constexpr std::array<std::string_view, 5> RESULT_KEYS{"result", "ply_count", "reason", "end_time_ms", "end_comment"};

// The terminal a "result" value describes; nothing for an INVALID result with nothing else.
Result<std::optional<AnnotatedSpecial>> read_result(PyObject* value, bool strict) {
  AnnotatedSpecial terminal;
  if (!PyDict_Check(value)) {
    auto result = extract_game_result(value);
    if (!result) return std::unexpected(std::move(result.error()));
    terminal.special.result = *result;
  } else {
    if (strict) {
      if (auto checked_keys = check_keys(value, RESULT_KEYS, "from_dict: result keys must be str",
                                         "from_dict: unknown result key '{}' in strict mode");
          !checked_keys) {
        return std::unexpected(std::move(checked_keys.error()));
      }
    }
    auto result = item(value, "result");
    if (!result) return std::unexpected(std::move(result.error()));
    if (!*result) return value_error("from_dict: result.result is required");
    auto game_result = extract_game_result(result->get());
    if (!game_result) return std::unexpected(std::move(game_result.error()));
    terminal.special.result = *game_result;

    auto reason = item(value, "reason").and_then([](Ref reason_value) {
      return optional_text(reason_value.get(), "from_dict: result.reason must be str or None");
    });
    if (!reason) return std::unexpected(std::move(reason.error()));
    // The reason text is stored as raw on the special, while the time and comment go into the
    // annotation.
    terminal.special.raw = std::move(*reason);

    auto time = item(value, "end_time_ms").and_then([](Ref time_value) {
      return optional_milliseconds(time_value.get(), "from_dict: result.end_time_ms must be int or None");
    });
    if (!time) return std::unexpected(std::move(time.error()));
    set_time(terminal.annotation, *time);

    auto comment = item(value, "end_comment").and_then([](Ref comment_value) {
      return optional_text(comment_value.get(), "from_dict: result.end_comment must be str or None");
    });
    if (!comment) return std::unexpected(std::move(comment.error()));
    terminal.annotation.comment = std::move(*comment);
  }
  // Any extra field keeps the terminal: an Invalid result with a comment is still appended, but
  // Invalid alone adds no node.
  if (terminal.special.result == GameResult::Invalid && !terminal.special.raw && !terminal.annotation.time &&
      !terminal.annotation.comment) {
    return std::nullopt;
  }
  // The kind is not read from the input; it is derived from the result, so this must follow both
  // branches above.
  terminal.special.kind = result_to_special_kind(terminal.special.result);
  return terminal;
}

constexpr std::array<std::string_view, 6> TOP_LEVEL_KEYS{"version", "init_position_sfen", "initial_comment",
                                                         "moves", "metadata", "result"};

// The order of steps matters: the start position is needed before the moves can be replayed, the
// terminal goes behind the last move, and the comment and metadata are set once the editor has
// given up the record.
Result<Record> from_dict(PyObject* data, Defaulted<bool, false> strict_argument) {
  const bool strict = strict_argument.value;
  if (!PyDict_Check(data)) return type_error("from_dict expects dict");
  // Covers only the top level; the nested dicts are checked by their own readers. Without strict,
  // unknown keys are ignored, apart from "main_terminal" below.
  if (strict) {
    if (auto checked_keys = check_keys(data, TOP_LEVEL_KEYS, "from_dict: top-level keys must be str",
                                       "from_dict: unknown top-level key '{}'");
        !checked_keys) {
      return std::unexpected(std::move(checked_keys.error()));
    }
  }

  auto sfen_object = item(data, "init_position_sfen");
  if (!sfen_object) return std::unexpected(std::move(sfen_object.error()));
  if (!*sfen_object) return value_error("from_dict: missing 'init_position_sfen'");
  if (!PyUnicode_Check(sfen_object->get())) return type_error("from_dict: 'init_position_sfen' must be str");
  auto sfen = read_str(sfen_object->get());
  if (!sfen) return std::unexpected(std::move(sfen.error()));
  // The dict's own value may go while the moves are read; the record keeps a copy.
  std::string init_position_sfen(*sfen);

  std::vector<AnnotatedMove> entries;
  auto moves = item(data, "moves");
  if (!moves) return std::unexpected(std::move(moves.error()));
  // A missing key leaves the vector empty, which gives a record holding just its start position.
  if (*moves) {
    auto read = read_moves(moves->get(), strict);
    if (!read) return std::unexpected(std::move(read.error()));
    entries = std::move(*read);
  }
  // Built also without moves, so a start position no writer could print is refused here.
  auto editor = dict_main_line(init_position_sfen, std::move(entries));
  if (!editor) return std::unexpected(std::move(editor.error()));

  auto legacy = item(data, "main_terminal");
  if (!legacy) return std::unexpected(std::move(legacy.error()));
  // Refused even without strict, so that an outcome stored under the old key is not silently lost.
  // In strict mode the key test above has already rejected it as unknown.
  if (*legacy) return value_error("from_dict: 'main_terminal' is no longer supported; use 'result' payload");

  std::optional<AnnotatedSpecial> terminal;
  auto result = item(data, "result");
  if (!result) return std::unexpected(std::move(result.error()));
  if (*result) {
    auto read = read_result(result->get(), strict);
    if (!read) return std::unexpected(std::move(read.error()));
    terminal = std::move(*read);
  }

  if (terminal) {
    // The editor may refuse the special; its reason then becomes the text of a ValueError.
    auto added = editor->append_special(std::move(terminal->special), std::move(terminal->annotation));
    if (!added) return value_error(to_string(added.error()));
  }
  // Takes the record out of the editor, which must not be used after this.
  Record record = std::move(*editor).into_record();

  auto comment = item(data, "initial_comment").and_then([](Ref value) {
    return optional_text(value.get(), "from_dict: 'initial_comment' must be str or None");
  });
  if (!comment) return std::unexpected(std::move(comment.error()));
  record.set_initial_comment(std::move(*comment));

  auto metadata = item(data, "metadata");
  if (!metadata) return std::unexpected(std::move(metadata.error()));
  // None counts as absent here, so the record keeps the metadata it was created with. Otherwise
  // the whole metadata is replaced, not merged.
  if (*metadata && metadata->get() != Py_None) {
    auto read = extract_metadata(metadata->get(), strict);
    if (!read) return std::unexpected(std::move(read.error()));
    record.metadata() = std::move(*read);
  }
  return record;
}

}  // namespace

void add_record_dict_members(ClassDef<Record>& record) {
  record.method<"to_dict($self)", &to_dict>().classmethod<"from_dict($cls, data, *, strict=False)", &from_dict>();
}

}  // namespace tavlon::py
