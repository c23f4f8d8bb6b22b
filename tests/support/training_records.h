#pragma once

// Game records for the training-data tests: a main line of USI moves with evaluations, a
// terminal, and variations added under chosen nodes.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "records/record.h"

namespace tavlon::test {

struct LineMove {
  const char* usi;
  std::optional<int> eval;
};

inline NodeAnnotation eval_annotation(std::optional<int> eval) {
  NodeAnnotation annotation;
  if (eval) {
    EngineInfo info;
    info.eval = EngineEval::from_score(*eval);
    annotation.set_engine_info(std::move(info));
  }
  return annotation;
}

// Appends the moves below `parent` as a line (the first as its last child); returns the ids.
inline std::vector<RecordNodeId> add_line(Record& record, RecordNodeId parent, const std::vector<LineMove>& moves) {
  std::vector<RecordNodeId> ids;
  for (const LineMove& move : moves) {
    parent = record.add_child(parent, Move::from_usi(move.usi).value(), eval_annotation(move.eval)).value();
    ids.push_back(parent);
  }
  return ids;
}

inline Record record_of(const std::vector<LineMove>& moves, std::optional<GameResult> result = std::nullopt,
                        std::optional<std::string> sfen = std::nullopt, SpecialKind kind = SpecialKind::Resign,
                        std::optional<std::string> raw = std::nullopt) {
  Record record = Record::create(std::move(sfen)).value();
  add_line(record, ROOT_RECORD_NODE, moves);
  if (result) {
    SpecialMove terminal;
    terminal.kind = kind;
    terminal.result = *result;
    terminal.raw = std::move(raw);
    EXPECT_TRUE(record.set_main_terminal(std::move(terminal), {}).has_value());
  }
  return record;
}

}  // namespace tavlon::test
