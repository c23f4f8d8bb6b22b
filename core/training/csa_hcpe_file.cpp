#include "training/csa_hcpe_file.h"

#include <algorithm>

#include "records/formats/csa/floodgate_ratings.h"
#include "text/unicode.h"
#include "training/csa_hcpe_line.h"
#include "training/hcpe_export.h"

namespace tavlon {

CsaFileRows append_csa_file_hcpe_rows(std::string_view bytes, const RowFilters& filters, std::string& out) {
  std::string_view text = bytes;
  if (text.starts_with(BYTE_ORDER_MARK)) text.remove_prefix(BYTE_ORDER_MARK.size());
  if (!is_well_formed_utf8(text)) return {};
  bool rated = true;
  if (filters.min_rating) {
    const std::optional<FloodgateRatings> ratings = plain_floodgate_ratings(text);
    if (!ratings) return {};
    rated = ratings->black && ratings->white && !(std::min(*ratings->black, *ratings->white) < *filters.min_rating);
  }
  // A game the ratings skip is read all the same: a text the reader refuses fails, not skips.
  const std::size_t before = out.size();
  const auto line = append_csa_hcpe_rows(text, rated, out);
  if (!line || line->moves == 0) return {};
  const auto skipped = [&](FileRows why) {
    out.resize(before);
    return CsaFileRows{why, line->result};
  };
  if (!rated) return skipped(FileRows::MinRating);
  if (filters.min_moves && line->moves < *filters.min_moves) return skipped(FileRows::MinMoves);
  if (filters.decisive && !is_win(line->result)) return skipped(FileRows::Decisive);
  if (line->rows) return {FileRows::Kept, line->result};
  return skipped(hcpe_outcome_code(line->result) ? FileRows::Unencodable : FileRows::NoOutcome);
}

}  // namespace tavlon
