#pragma once

#include <cstdint>
#include <string>

namespace tavlon {

// Why the row commands make no rows of a record: a main line without moves, a result no row holds
// (hcpe), a position a row cannot hold, a move without the evaluation a row holds (psv), or a move
// its position does not allow (a record built unchecked).
enum class RowSkip : uint8_t { NoMoves, NoOutcome, Unencodable, Unevaluated, IllegalMove };

// A refusal of the rows: why, and the message that tells where.
struct RowRefusal {
  RowSkip skip;
  std::string message;
};

}  // namespace tavlon
