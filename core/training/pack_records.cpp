/*
 * Converts game records to pack records and back, replaying the moves in both directions so that
 * an illegal one is reported with its position. Going out, PackRecord::from_record finds the
 * terminal, stores the start, walks the main line with PackMoveVisitor and then derives outcome
 * and reason. Coming in, decode_pack_bytes reads one layout at a time and record_of rebuilds the
 * game through a RecordEditor. The exact end reason travels in the terminal's raw text, which the
 * export looks at before it infers a reason from the result.
 */
#include <algorithm>

#include "board/codecs/huffman_coded_pos.h"
#include "records/record_editor.h"
#include "records/record_walk.h"
#include "records/replay.h"
#include "training/pack.h"
#include "types/internal_error.h"
#include "types/text_form.h"

// The conversions between game records and pack records.
namespace tavlon {
namespace {

constexpr std::string_view END_REASON_PREFIX = "pack:end_reason=";
constexpr std::int16_t MAX_PACK_EVAL = 32000;

using Reason = PackEndReason::Kind;

// A paused game counts as a draw only when its terminal is an Interrupt. Results that fit no
// branch give nothing, and from_record then refuses the record.
std::optional<PackOutcome> outcome_of(const SpecialMove& terminal) {
  const GameResult result = terminal.result;
  if (is_black_win(result)) return PackOutcome::BlackWin;
  if (is_white_win(result)) return PackOutcome::WhiteWin;
  if (is_draw(result)) return PackOutcome::Draw;
  if (result == GameResult::Paused && terminal.kind.tag == SpecialKind::Interrupt) return PackOutcome::Draw;
  return std::nullopt;
}

// The last resort of reason_of_result, for results that name no cause themselves. Kinds without a
// case fall to Resign.
PackEndReason reason_of_kind(SpecialKind kind) {
  switch (kind) {
    case SpecialKind::Interrupt: return Reason::Interrupt;
    case SpecialKind::MaxMoves: return Reason::MaxMoves;
    case SpecialKind::Impasse: return Reason::DrawCsa24;
    case SpecialKind::RepetitionDraw: return Reason::RepetitionDraw;
    case SpecialKind::Timeout: return Reason::TimeUp;
    case SpecialKind::WinByIllegalMove:
    case SpecialKind::LoseByIllegalMove: return Reason::IllegalMove;
    case SpecialKind::WinByDeclaration: return Reason::WinCsa27;
    case SpecialKind::Try: return Reason::WinTryRule;
    default: return Reason::Resign;
  }
}

// The result decides first, since it can name the cause; the terminal's kind is consulted for
// declarations and in the default case.
PackEndReason reason_of_result(const SpecialMove& terminal, const RecordMetadata& metadata) {
  const GameResult result = terminal.result;
  switch (result) {
    case GameResult::DrawByRepetition: return Reason::RepetitionDraw;
    case GameResult::DrawByMaxPlies: return Reason::MaxMoves;
    case GameResult::DrawByImpasse: return Reason::DrawCsa24;
    case GameResult::Paused: return Reason::Interrupt;
    case GameResult::BlackWinByIllegalMove:
    case GameResult::WhiteWinByIllegalMove: return Reason::IllegalMove;
    case GameResult::BlackWinByTimeout:
    case GameResult::WhiteWinByTimeout: return Reason::TimeUp;
    case GameResult::BlackWinByTryRule:
    case GameResult::WhiteWinByTryRule: return Reason::WinTryRule;
    case GameResult::BlackWinByDeclaration:
    case GameResult::WhiteWinByDeclaration: {
      // A win by declaration is split by evidence in order: a Try terminal, then the impasse rule
      // of the metadata. With no rule, or one not matched here, it counts as WinCsa27.
      if (terminal.kind.tag == SpecialKind::Try) return Reason::WinTryRule;
      const std::string_view rule = metadata.impasse_rule ? std::string_view(*metadata.impasse_rule) : std::string_view();
      if (rule.starts_with("CSARule24")) return Reason::WinCsa24;
      if (rule == "TryRule") return Reason::WinTryRule;
      return Reason::WinCsa27;
    }
    default: return reason_of_kind(terminal.kind.tag);
  }
}

// Text written by record_of gives back the exact reason. RepetitionCheck depends on this:
// reason_of_result never yields it, so without the text such a game would export as IllegalMove. A
// prefix followed by an unreadable name falls back to the result.
PackEndReason end_reason_of(const SpecialMove& terminal, const RecordMetadata& metadata) {
  if (terminal.raw && terminal.raw->starts_with(END_REASON_PREFIX)) {
    if (auto named = PackEndReason::from_text(std::string_view(*terminal.raw).substr(END_REASON_PREFIX.size()))) {
      return *named;
    }
  }
  return reason_of_result(terminal, metadata);
}

// How a stored reason and outcome read back: the terminal's kind, its result (nothing where the
// pair is refused) and the impasse rule the reason implies.
struct TerminalReading {
  SpecialMoveKind kind;
  std::optional<GameResult> result;
  std::optional<std::string_view> impasse_rule;
};

// Leaving out draw makes a drawn outcome give nothing, which is how read_terminal refuses reasons
// that need a winner.
std::optional<GameResult> by_outcome(PackOutcome outcome, GameResult black, GameResult white,
                                     std::optional<GameResult> draw = std::nullopt) {
  switch (outcome) {
    case PackOutcome::BlackWin: return black;
    case PackOutcome::WhiteWin: return white;
    case PackOutcome::Draw: return draw;
  }
  return draw;
}

// Reasons that need a winner take it from the outcome, so Resign with Draw has no result, while
// Resign with WhiteWin gives WhiteWin. RepetitionDraw, MaxMoves, Interrupt and DrawCsa24 have one
// fixed result and do not look at the outcome.
TerminalReading read_terminal(PackEndReason reason, PackOutcome outcome) {
  using R = GameResult;
  switch (reason.kind()) {
    case Reason::Resign: return {SpecialKind::Resign, by_outcome(outcome, R::BlackWin, R::WhiteWin), {}};
    case Reason::RepetitionDraw: return {SpecialKind::RepetitionDraw, R::DrawByRepetition, {}};
    case Reason::MaxMoves: return {SpecialKind::MaxMoves, R::DrawByMaxPlies, {}};
    case Reason::Interrupt: return {SpecialKind::Interrupt, R::Paused, {}};
    case Reason::TimeUp: return {SpecialKind::Timeout, by_outcome(outcome, R::BlackWinByTimeout, R::WhiteWinByTimeout), {}};
    case Reason::IllegalMove:
    case Reason::RepetitionCheck:
      // Both reasons share one kind and result; the raw text set in record_of is what keeps them
      // apart.
      return {SpecialKind::LoseByIllegalMove, by_outcome(outcome, R::BlackWinByIllegalMove, R::WhiteWinByIllegalMove), {}};
    case Reason::WinCsa24:
      return {SpecialKind::WinByDeclaration, by_outcome(outcome, R::BlackWinByDeclaration, R::WhiteWinByDeclaration),
              "CSARule24"};
    case Reason::DrawCsa24: return {SpecialKind::Impasse, R::DrawByImpasse, "CSARule24"};
    case Reason::WinCsa27:
      return {SpecialKind::WinByDeclaration, by_outcome(outcome, R::BlackWinByDeclaration, R::WhiteWinByDeclaration),
              "CSARule27"};
    case Reason::WinTryRule:
      return {SpecialKind::Try, by_outcome(outcome, R::BlackWinByTryRule, R::WhiteWinByTryRule), "TryRule"};
    case Reason::Reserved:
      // The byte goes into the kind's name, so code 7 becomes PACK_RESERVED_7. Here a draw is
      // accepted and read as Paused.
      return {SpecialMoveKind::unknown(format_text("PACK_RESERVED_{}", reason.code())),
              by_outcome(outcome, R::BlackWin, R::WhiteWin, R::Paused), {}};
  }
  return {SpecialKind::Interrupt, R::Paused, {}};
}

std::unexpected<PackError> illegal_move(std::size_t index, std::uint16_t word, const Position& position) {
  return std::unexpected(PackError(PackError::IllegalMove{index, word, position.to_sfen()}));
}

// The moves of a main line with their evaluations, clamped to the format's range.
class PackMoveVisitor {
 public:
  using Error = PackError;

  explicit PackMoveVisitor(std::vector<PackMove>& moves) : moves_(moves) {}

  // The walk hands over the widened move as well, but the word is built from the node's 16-bit
  // move, which is the form the pack stores.
  std::expected<void, PackError> move(const RecordWalkStep& step, Move32) {
    const std::optional<EngineInfo>& info = step.node.engine_info();
    if (!info || !info->eval) return std::unexpected(PackError(PackError::MissingEval{step.ply}));
    // An evaluation of 32500 is stored as 32000 and -32500 as -32000. The negated limit is cast
    // because negation widens it to int, and std::clamp needs its arguments to share one type.
    const std::int16_t eval = std::clamp(info->eval->value, static_cast<std::int16_t>(-MAX_PACK_EVAL), MAX_PACK_EVAL);
    moves_.push_back({pack_move_word(*step.node.move()), eval});
    return {};
  }
  // Nothing to store here: from_record reads the terminal itself once the walk is done.
  std::expected<void, PackError> terminal(const RecordWalkStep&, const SpecialMove&) { return {}; }
  void begin_variation(const RecordWalkStep&) {}
  void end_line() {}
  // The walk's own error is dropped in favour of a PackError that carries the move's word and the
  // position it was tried on.
  PackError failed(const RecordWalkStep& step, const RecordWalkError&) {
    // A move without an evaluation is reported before its move is tested.
    const std::optional<EngineInfo>& info = step.node.engine_info();
    if (!info || !info->eval) return PackError(PackError::MissingEval{step.ply});
    return illegal_move(step.ply, pack_move_word(*step.node.move()), step.position).error();
  }

 private:
  // Refers to the PackRecord's own vector, which must outlive the visitor; the moves land there
  // directly.
  std::vector<PackMove>& moves_;
};

// Rebuilds the start, then the moves, then the terminal, and stops at the first failure. An
// undecodable word is InvalidMove; one that decodes but that the editor will not append is
// IllegalMove. Without a custom start the default Position is used, the same one from_record
// compares against.
std::expected<Record, PackError> record_of(const PackRecord& pack) {
  Position position;
  if (pack.custom_start) {
    // The ply is passed separately because the pack stores it beside the coded position.
    if (auto decoded = set_hcp(position, pack.start_position, pack.ply); !decoded) {
      return std::unexpected(PackError(PackError::HuffmanCodedPos{decoded.error()}));
    }
  }
  // The pack format stores no game ply, so a long line may run it past 16 bits.
  RecordEditor editor = RecordEditor::from_start(std::move(position), RecordEditor::History::Full, false);
  for (std::size_t i = 0; i < pack.moves.size(); ++i) {
    const PackMove& stored = pack.moves[i];
    const std::optional<Move> move = move_from_pack_word(stored.word);
    if (!move) return std::unexpected(PackError(PackError::InvalidMove{i, stored.word}));
    // An evaluation alone is never an empty info: it needs no set_engine_info, nor its copies.
    NodeAnnotation annotation;
    annotation.engine_info.emplace().eval = EngineEval::from_score(stored.eval);
    if (!editor.append_move(*move, std::move(annotation))) return illegal_move(i, stored.word, editor.position());
  }
  const TerminalReading terminal = read_terminal(pack.end_reason, pack.outcome);
  // The pairing of reason and outcome is judged after the moves, so a bad move is reported ahead
  // of an inconsistent ending.
  if (!terminal.result) {
    return std::unexpected(PackError(PackError::InconsistentOutcome{pack.outcome, pack.end_reason}));
  }
  SpecialMove special;
  // For a RepetitionCheck this is "pack:end_reason=repetition_check", which end_reason_of can read
  // back on export.
  special.raw = format_text("{}{}", END_REASON_PREFIX, pack.end_reason.name());
  special.kind = terminal.kind;
  special.result = *terminal.result;
  // The cursor is at the root or a move, where a terminal always goes.
  if (!editor.append_special(std::move(special))) internal_error("a terminal goes below a move");
  Record record = std::move(editor).into_record();
  // Set after the editor has released the record. Reasons that imply no rule leave the metadata as
  // it is.
  if (terminal.impasse_rule) record.metadata().impasse_rule = std::string(*terminal.impasse_rule);
  return record;
}

}  // namespace

std::expected<PackRecord, PackError> PackRecord::from_record(const Record& record) {
  const RecordNodeId last = record.main_line_last();
  const SpecialMove* terminal = record.node(last).special();
  // The terminal is checked before any move is walked, so a record without one is refused as
  // MissingTerminal even if evaluations are missing too. A record holding just its root is refused
  // the same way.
  if (last == ROOT_RECORD_NODE || terminal == nullptr) return std::unexpected(PackError(PackError::MissingTerminal{}));
  Position position = record_start_position(record);

  PackRecord pack;
  // The standard arrangement with any ply but 1 is a custom start.
  if (position.to_sfen() != Position().to_sfen()) {
    const auto hcp = to_hcp(position);
    if (!hcp) return std::unexpected(PackError(PackError::UnencodablePosition{hcp.error()}));
    pack.custom_start = true;
    pack.start_position = *hcp;
    pack.ply = position.game_ply();
  }
  PackMoveVisitor visitor(pack.moves);
  // The pack format stores no game ply, so a long line may run it past 16 bits.
  const RecordWalkOptions options{RecordWalkScope::MainLine, false};
  // The visitor fills pack.moves as the walk goes. On failure the half-filled pack is dropped and
  // the visitor's PackError is returned.
  if (auto walked = walk_record(record, std::move(position), visitor, options); !walked) {
    return std::unexpected(std::move(walked.error()));
  }
  const std::optional<PackOutcome> outcome = outcome_of(*terminal);
  // A terminal whose result gives no outcome is reported just like an absent one.
  if (!outcome) return std::unexpected(PackError(PackError::MissingTerminal{}));
  pack.outcome = *outcome;
  pack.end_reason = end_reason_of(*terminal, record.metadata());
  return pack;
}

std::expected<std::vector<PackRecord>, PackError> encode_pack_records(std::span<const Record> records) {
  std::vector<PackRecord> packs;
  packs.reserve(records.size());
  for (const Record& record : records) {
    auto pack = PackRecord::from_record(record);
    if (!pack) return std::unexpected(std::move(pack.error()));
    packs.push_back(std::move(*pack));
  }
  return packs;
}

std::expected<std::vector<Record>, PackError> decode_pack_bytes(std::span<const std::uint8_t> data) {
  std::vector<Record> records;
  ByteReader in(data);
  // Records carry no length, so each must be read through to find where the next begins. The
  // at_end() test also gives read_pack_record the byte it needs; an empty buffer yields an empty
  // list.
  while (!in.at_end()) {
    auto pack = read_pack_record(in);
    if (!pack) return std::unexpected(std::move(pack.error()));
    auto record = record_of(*pack);
    if (!record) return std::unexpected(std::move(record.error()));
    records.push_back(std::move(*record));
  }
  return records;
}

}  // namespace tavlon
