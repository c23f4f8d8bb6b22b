#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "types/game_result.h"

namespace tavlon {

// The record filters of the row commands: at least `min_moves` main-line moves, a won game when
// `decisive`, both players' floodgate ratings at least `min_rating`.
struct RowFilters {
  std::optional<uint64_t> min_moves;
  bool decisive = false;
  std::optional<double> min_rating;
};

// What became of a file: its rows appended, left to the general road (which alone words
// failures), or skipped, by the first filter it fails (the ratings first, as they need no game),
// for its result, which no row holds, or for a position no row holds.
enum class FileRows : uint8_t { Kept, Unsettled, MinRating, MinMoves, Decisive, NoOutcome, Unencodable };

struct CsaFileRows {
  FileRows rows = FileRows::Unsettled;
  // The game's result, which says why a game without an outcome was skipped.
  GameResult result = GameResult::Invalid;
};

// The hcpe rows of a CSA file's bytes as the hcpe command makes them, appended to `out`: the text
// decoded as UTF-8 (after one byte-order mark), the filters applied, the game read as from_csa_str
// reads it. Unsettled, with `out` unchanged, for whatever the general road must judge: bytes that
// are not UTF-8, a rating field in another form than plain digits, a text the reader refuses,
// and a game without moves (it may be no record at all).
CsaFileRows append_csa_file_hcpe_rows(std::string_view bytes, const RowFilters& filters, std::string& out);

}  // namespace tavlon
