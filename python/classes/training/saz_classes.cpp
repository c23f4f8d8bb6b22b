/*
 * Defines the Python classes SazPolicyEntry, SazMove and SazGame over the plain C++ structs of the
 * sazpack format. Constructors copy their arguments, so a game owns its moves and a move owns its
 * policy entries, with no link back to the Python objects they came from. The classes offer no
 * setters; the properties read the stored values. Two SazGame methods go further and hand the game
 * to the library, which replays the moves from the stem to compute labels or policy rows. Library
 * errors are raised through sazpack_error.
 */
#include "binding/class_def.h"
#include "board/codecs/packed_sfen.h"
#include "classes/enums.h"
#include "classes/training/saz.h"
#include "classes/training/training_arguments.h"
#include "converters.h"
#include "training/saz_targets.h"
#include "types/text_form.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tavlon::py {
namespace {

// ---- SazPolicyEntry ----

// `visits` is converted by the entry first, then `mv` here.
Result<SazPolicyEntry> make_policy_entry(PyObject* mv, std::uint32_t visits) {
  // The lambda runs only if the move was read, so a bad `mv` returns its own error and no entry is
  // made.
  return extract_move_like(mv).transform([visits](Move move) { return SazPolicyEntry{move, visits}; });
}
std::string policy_entry_mv(const SazPolicyEntry& entry) { return entry.mv.to_usi(); }
std::uint32_t policy_entry_visits(const SazPolicyEntry& entry) { return entry.visits; }
std::string policy_entry_repr(const SazPolicyEntry& entry) {
  return format_text("SazPolicyEntry(mv='{}', visits={})", entry.mv.to_usi(), entry.visits);
}

// ---- SazMove ----

// A policy argument: a sequence (not a str) of SazPolicyEntry objects, each copied.
struct PolicyArgument {
  // Having its own type, rather than a bare vector, lets this argument have its own FromPython
  // conversion below.
  std::vector<SazPolicyEntry> entries;
};

}  // namespace

// The unnamed namespace is closed around this specialization because a template can only be
// specialized in a namespace that encloses it.
template <>
struct FromPython<PolicyArgument> {
  using Holder = PolicyArgument;
  // Collects into a local value and returns it only when every item was read, so one wrong item
  // discards the entries gathered before it.
  static Result<PolicyArgument> convert(PyObject* object) {
    PolicyArgument policy;
    auto read = for_each_item(object, [&](PyObject* item) -> Result<void> {
      return extract_ref<SazPolicyEntry>(item).transform([&](const SharedBorrow<SazPolicyEntry>& entry) {
        // Copied while the shared borrow is held; the reference from value() is not kept beyond
        // this lambda.
        policy.entries.push_back(entry.value());
      });
    });
    if (!read) return std::unexpected(std::move(read.error()));
    return policy;
  }
  // Moves the entries out of the holder, so it can be called only once per converted argument.
  static PolicyArgument get(Holder& holder) { return std::move(holder); }
};

namespace {

// The keyword arguments are converted by the entry in order, `played` last here.
Result<SazMove> make_saz_move(PyObject* played, Defaulted<std::int16_t, 0> score_q, Defaulted<bool, false> has_score_q,
                              std::optional<std::int8_t> mate, std::optional<PolicyArgument> policy,
                              std::optional<ByteVector> metadata) {
  // A bad `played` ends the call before any field is filled.
  Result<Move> move = extract_move_like(played);
  if (!move) return std::unexpected(std::move(move.error()));
  SazMove value;
  value.played = *move;
  value.has_score_q = has_score_q.value;
  // A score counts only with its flag: score_q=500 without has_score_q=True is stored as 0, so an
  // unused score cannot leak into the move or its encoding.
  value.score_q = has_score_q.value ? score_q.value : std::int16_t{0};
  value.mate = mate;
  // Omitting the policy and passing an empty sequence have the same result, an empty vector, which
  // has_policy_distribution reports as False.
  if (policy) value.policy = std::move(policy->entries);
  if (metadata) value.metadata = std::move(metadata->bytes);
  return value;
}

std::string saz_move_played(const SazMove& move) { return move.played.to_usi(); }
std::int16_t saz_move_score_q(const SazMove& move) { return move.score_q; }
bool saz_move_has_score_q(const SazMove& move) { return move.has_score_q; }
std::optional<std::int8_t> saz_move_mate(const SazMove& move) { return move.mate; }
// Returns a copy, so changing the list that Python receives does not alter the move.
std::vector<SazPolicyEntry> saz_move_policy(const SazMove& move) { return move.policy; }
Result<Ref> saz_move_metadata(const SazMove& move) { return make_bytes(move.metadata); }
bool saz_move_has_policy_distribution(const SazMove& move) { return !move.policy.empty(); }
std::string saz_move_repr(const SazMove& move) {
  return format_text("SazMove(played='{}', has_score_q={}, policy_len={})", move.played.to_usi(), move.has_score_q,
                     move.policy.size());
}

// ---- SazGame ----

Result<std::vector<SazMove>> extract_saz_moves(PyObject* object) {
  std::vector<SazMove> moves;
  auto read = for_each_item(object, [&](PyObject* item) -> Result<void> {
    return extract_ref<SazMove>(item).transform([&](const SharedBorrow<SazMove>& move) { moves.push_back(move.value()); });
  });
  // This argument is converted inside the constructor function instead of by the entry, so the
  // argument name is attached to the error here.
  if (!read) return std::unexpected(std::move(read.error()).wrap_argument("moves"));
  return moves;
}

// Accepts two forms. A str is parsed as SFEN and packed, so it must describe a position that both
// steps accept. Anything else must convert to exactly 32 bytes, which are stored without being
// decoded; a stem that does not decode is reported later, for example by stem_sfen.
Result<PositionBytes> extract_stem(PyObject* object) {
  if (PyUnicode_Check(object)) {
    Result<std::string_view> text = read_str(object);
    if (!text) return std::unexpected(std::move(text.error()));
    auto position = Position::from_sfen(*text);
    if (!position) return fail(PyExc_ValueError, format_text("sazpack: invalid stem sfen: {:?}", position.error()));
    auto packed = to_packed_sfen(*position);
    if (!packed) return fail(PyExc_ValueError, format_text("sazpack: {}", packed.error()));
    return *packed;
  }
  Result<Bytes> bytes = extract_byte_vector(object);
  // The conversion's own error is replaced, because it would not mention that a str is also
  // accepted.
  if (!bytes) return fail(PyExc_ValueError, "sazpack: stem must be an SFEN str or 32-byte packed sfen");
  PositionBytes stem{};
  // Must come before the copy, which writes as many bytes as the source holds and would run past
  // the fixed-size array if given 33.
  if (bytes->size() != stem.size()) return fail(PyExc_ValueError, "sazpack: stem packed sfen must be 32 bytes");
  std::ranges::copy(*bytes, stem.begin());
  return stem;
}

// Converted in the order moves, stem, game_result.
Result<SazGame> make_saz_game(PyObject* stem, PyObject* game_result, PyObject* moves) {
  Result<std::vector<SazMove>> move_values = extract_saz_moves(moves);
  if (!move_values) return std::unexpected(std::move(move_values.error()));
  Result<PositionBytes> stem_bytes = extract_stem(stem);
  if (!stem_bytes) return std::unexpected(std::move(stem_bytes.error()));
  Result<GameResult> result = extract_game_result(game_result);
  if (!result) return std::unexpected(std::move(result.error()));
  // The moves were extracted into a local vector that nothing else uses, so they are moved into
  // the game; the fields follow the order stem, result, moves.
  return SazGame{*stem_bytes, *result, std::move(*move_values)};
}

// Decodes the stored bytes on every call, so the property can raise even though the game was
// constructed without error.
Result<std::string> saz_game_stem_sfen(const SazGame& game) {
  auto position = position_from_stem(game.stem);
  if (!position) {
    return std::unexpected(sazpack_error(SazpackError::with_text(SazpackError::Kind::InvalidStem, to_string(position.error()))));
  }
  return position->to_sfen();
}
Result<Ref> saz_game_stem_packed_sfen(const SazGame& game) { return make_bytes(game.stem); }
GameResult saz_game_result(const SazGame& game) { return game.game_result; }
std::vector<SazMove> saz_game_moves(const SazGame& game) { return game.moves; }
std::string saz_game_repr(const SazGame& game) {
  return format_text("SazGame(game_result={:?}, moves={})", game.game_result, game.moves.size());
}

// Gives one number per label that the replay resolves. An illegal move fails the whole call, so no
// partial list is returned.
Result<std::vector<std::uint16_t>> played_compact_labels(const SazGame& game) {
  auto labels = resolve_compact_labels(game);
  if (!labels) return std::unexpected(sazpack_error(labels.error()));
  std::vector<std::uint16_t> values(labels->size());
  std::ranges::transform(*labels, values.begin(), [](CompactMoveLabel label) { return label.value; });
  return values;
}

// Most of a row is zero: its entries share one float object.
Result<Ref> float_list(std::span<const float> values, PyObject* zero) {
  // The new list starts with null slots. If an item fails, the early return drops the list along
  // with the items placed so far.
  Result<Ref> list = checked(PyList_New(static_cast<Py_ssize_t>(values.size())));
  if (!list) return list;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Both branches yield a reference that the list will own. The shared zero needs Py_NewRef for
    // each slot, since the list later releases it once per slot. Negative zero also compares equal
    // and becomes the shared 0.0.
    PyObject* item = values[i] == 0.0f ? Py_NewRef(zero) : PyFloat_FromDouble(values[i]);
    if (item == nullptr) return fail_fetched();
    PyList_SET_ITEM(list->get(), static_cast<Py_ssize_t>(i), item);
  }
  return list;
}

Result<Ref> expand_policies(const SazGame& game) {
  // The library function has the same name and parameter type as this wrapper, so the call must be
  // qualified. It returns all rows in one flat array, one after another.
  auto rows = tavlon::expand_policies(game);
  if (!rows) return std::unexpected(sazpack_error(rows.error()));
  const std::size_t count = game.moves.size();
  Result<Ref> list = checked(PyList_New(static_cast<Py_ssize_t>(count)));
  if (!list) return list;
  // Created once for all rows. The local Ref is dropped on return, while each list slot holds its
  // own reference.
  Result<Ref> zero = checked(PyFloat_FromDouble(0.0));
  if (!zero) return zero;
  const std::span<const float> all(*rows);
  for (std::size_t i = 0; i < count; ++i) {
    // Row i starts at i * 1496: move 0 covers entries 0 to 1495 and move 1 covers 1496 to 2991.
    // The flat array must therefore hold one full row for each move in the game.
    Result<Ref> row = float_list(all.subspan(i * COMPACT_MOVE_LABEL_COUNT, COMPACT_MOVE_LABEL_COUNT), zero->get());
    if (!row) return row;
    PyList_SET_ITEM(list->get(), static_cast<Py_ssize_t>(i), row->release());
  }
  return list;
}

}  // namespace

// The record is a function-local static, built on the first call and shared by later ones. In the
// strings, the text before the "--" line is the signature and the text after it is the docstring.
ClassRecord& PyClass<SazPolicyEntry>::record() {
  static ClassRecord record(
      ClassDef<SazPolicyEntry>()
          .constructor<"SazPolicyEntry(mv, visits)\n--\n\nsparse policy の 1 エントリ（訪問された手 + 生訪問数）。",
                       &make_policy_entry>()
          .documented_property<"mv", &policy_entry_mv, "訪問された手（USI 文字列）。">()
          .documented_property<"visits", &policy_entry_visits, "MCTS の生訪問数（正規化前）。">()
          .repr<&policy_entry_repr>()
          .spec());
  return record;
}

// Parameters after the `*` are keyword-only, so only `played` can be given by position. The
// signature has to list them in the order that make_saz_move takes them.
ClassRecord& PyClass<SazMove>::record() {
  static ClassRecord record(
      ClassDef<SazMove>()
          .constructor<"SazMove(played, *, score_q=0, has_score_q=False, mate=None, policy=None, metadata=None)\n--\n\n"
                       "sazpack の 1 手分（= 1 訓練局面）の教師データ。",
                       &make_saz_move>()
          .documented_property<"played", &saz_move_played, "実際に指した手（USI 文字列）。">()
          .documented_property<"score_q", &saz_move_score_q,
                                    "root_q（mover 視点 q×32767）。`has_score_q = false` のとき無効。">()
          .documented_property<"has_score_q", &saz_move_has_score_q, "`score_q` が有効か。">()
          .documented_property<"mate", &saz_move_mate, "詰み情報（無ければ `None`）。">()
          .documented_property<"policy", &saz_move_policy, "sparse 訪問分布（空 = hard target）。">()
          .documented_property<"metadata", &saz_move_metadata, "per-move opaque metadata。">()
          .documented_property<"has_policy_distribution", &saz_move_has_policy_distribution,
                               "soft target（`policy_len >= 1`）かどうか。">()
          .repr<&saz_move_repr>()
          .spec());
  return record;
}

// stem_sfen and stem_packed_sfen are two views of the same 32 stored bytes; the packed one returns
// them as they are and needs no decoding.
ClassRecord& PyClass<SazGame>::record() {
  static ClassRecord record(
      ClassDef<SazGame>()
          .constructor<"SazGame(stem, game_result, moves)\n--\n\nsazpack の 1 game（開始局面 + 結果 + 手列）。",
                       &make_saz_game>()
          .documented_property<"stem_sfen", &saz_game_stem_sfen, "開始局面の SFEN 文字列。">()
          .documented_property<"stem_packed_sfen", &saz_game_stem_packed_sfen, "開始局面の packed sfen（32 byte）。">()
          .documented_property<"game_result", &saz_game_result, "対局結果。">()
          .documented_property<"moves", &saz_game_moves, "各手。">()
          .method<"played_compact_labels($self)\n--\n\n"
                  "各手の played を stem から replay して `CompactMoveLabel`(1496) raw へ写す。\n\n"
                  "非合法手は例外。core `resolve_compact_labels` に委譲。",
                  &played_compact_labels>()
          .method<"expand_policies($self)\n--\n\n"
                  "各手の sparse 訪問分布を compact1496 の正規化確率へ展開する。\n\n"
                  "戻り値は手ごとの長さ 1496 の `list[float]`（hard target は全 0）。\n"
                  "stem から replay しながら各局面の手番で正規化する。非合法手・壊れた policy は例外。",
                  &expand_policies>()
          .repr<&saz_game_repr>()
          .spec());
  return record;
}

}  // namespace tavlon::py
