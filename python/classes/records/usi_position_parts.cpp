/*
 * Turns USI position text into boards, into the Python class UsiPositionParts, or into a
 * normalized text. The three public functions go through the local parse, which raises the core's
 * error as a ValueError; each then keeps the piece it needs of the position and parts that parse
 * returns. The class has only getters, a dict form and a repr, and its definition has no
 * constructor, so Python code obtains instances from functions such as parse_usi_position_parts.
 */
#include "classes/records/usi_position_parts.h"

#include "binding/class_def.h"
#include "binding/dict_builder.h"
#include "board/position/handicap_preset.h"
#include "classes/move.h"
#include "text/debug_text.h"
#include "text/unicode.h"
#include "types/text_form.h"

#include <vector>

namespace tavlon::py {
namespace {

Result<UsiPositionResult> parse(std::string_view position) {
  auto parsed = UsiPositionParts::parse(position);
  if (!parsed) return fail(PyExc_ValueError, to_string(parsed.error()));
  return std::move(*parsed);
}

// Compares whole tokens, so "moves" inside a longer word does not count. An empty token marks the
// end of the text and stops the loop.
bool has_moves_token(std::string_view text) {
  UnicodeTokenizer tokenizer(text);
  for (std::string_view token = tokenizer.next(); !token.empty(); token = tokenizer.next()) {
    if (token == "moves") return true;
  }
  return false;
}

std::string initial_sfen(const UsiPositionParts& parts) { return parts.initial_sfen; }
std::string final_sfen(const UsiPositionParts& parts) { return parts.final_sfen; }
std::vector<Move> moves(const UsiPositionParts& parts) { return parts.moves; }

// Keeps the order of moves, so text i belongs to move i.
std::vector<std::string> move_usi(const UsiPositionParts& parts) {
  std::vector<std::string> texts;
  texts.reserve(parts.moves.size());
  for (Move move : parts.moves) texts.push_back(move.to_usi());
  return texts;
}

// Carries the moves twice, as move objects and as USI text, so that a reader of the dict need not
// convert them.
Result<Ref> to_dict(const UsiPositionParts& parts) {
  return DictBuilder()
      .set("initial_sfen", parts.initial_sfen)
      .set("moves", parts.moves)
      .set("move_usi", move_usi(parts))
      .set("final_sfen", parts.final_sfen)
      .finish();
}

// Prints the number of moves instead of the list; move_usi gives the texts.
std::string parts_repr(const UsiPositionParts& parts) {
  return format_text("UsiPositionParts(initial_sfen={}, moves={}, final_sfen={})", debug_quoted(parts.initial_sfen),
                     parts.moves.size(), debug_quoted(parts.final_sfen));
}

}  // namespace

// Only the final position goes into the board; the list of moves that led to it is dropped. Use
// parse_usi_position_parts to keep the moves.
Result<PyBoard> parse_usi_position(std::string_view position) {
  return parse(position).transform([](UsiPositionResult parsed) { return PyBoard{std::move(parsed.position)}; });
}

Result<UsiPositionParts> parse_usi_position_parts(std::string_view position) {
  return parse(position).transform([](UsiPositionResult parsed) { return std::move(parsed.parts); });
}

// The start position without moves has the short name; a command that names moves, even none,
// keeps its SFEN, so that it never reads as the bare start.
Result<std::string> normalize_usi_position(std::string_view position) {
  const std::string_view trimmed = trim_unicode_white_space(position);
  // Blank text counts as the start position and returns before parse, so the parser's opinion of
  // empty input does not matter here.
  if (trimmed.empty()) return std::string("startpos");
  // This has to be read from the text, because the parsed moves are empty both when the word is
  // absent and when nothing follows it.
  const bool names_moves = has_moves_token(trimmed);
  return parse(position).transform([names_moves](UsiPositionResult parsed) {
    // Both conditions count: a bare "startpos" keeps its short name, but a command that names
    // moves returns the SFEN even if the final position equals the start. The explicit std::string
    // matters, since both returns of the lambda must have the same type.
    if (!names_moves && parsed.parts.final_sfen == START_SFEN) return std::string("startpos");
    // This is the position after the moves, so the normalized text no longer tells how it was
    // reached.
    return std::move(parsed.parts.final_sfen);
  });
}

// The static is built on the first call and reused by later ones.
ClassRecord& PyClass<UsiPositionParts>::record() {
  static ClassRecord record(ClassDef<UsiPositionParts>()
                                .property<"initial_sfen", &initial_sfen>()
                                .property<"moves", &moves>()
                                .property<"move_usi", &move_usi>()
                                .property<"final_sfen", &final_sfen>()
                                .method<"to_dict($self)", &to_dict>()
                                .repr<&parts_repr>()
                                .spec());
  return record;
}

}  // namespace tavlon::py
