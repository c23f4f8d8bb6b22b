#pragma once

#include <expected>
#include <string>
#include <vector>

#include "records/record.h"
#include "training/row_skip.h"
#include "training/rows.h"

namespace tavlon {

// The PackedSfenValue rows of a record's move nodes, depth-first in pre-order: a node's row
// before its subtree, a child's whole subtree before the next child. Main-line nodes are
// selected by `include_main`, the others by `include_variations`; every row carries the main
// line's result and the evaluation as the record holds it. A failure gives the message (the SFEN
// parser's, or a "to_psv: ..." text).
std::expected<std::vector<PsvRow>, std::string> collect_psv_records(const Record& record, bool include_main,
                                                                    bool include_variations);

// The rows the psv command writes, or why it skips the record: collect_psv_records' main-line rows
// with each score turned to the side to move by row_eval, where collect_psv_records keeps the
// record's own value, beginning at the first evaluated move. The moves before it (an opening no
// engine searched) give no rows and cost the game nothing; a move without an evaluation after it,
// or a game with no evaluated move, is Unevaluated.
std::expected<std::vector<PsvRow>, RowSkip> psv_command_rows(const Record& record);

}  // namespace tavlon
