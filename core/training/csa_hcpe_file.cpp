#include "training/csa_hcpe_file.h"

#include <algorithm>

#include "records/formats/csa/floodgate_ratings.h"
#include "text/unicode.h"
#include "training/csa_hcpe_line.h"

namespace tavlon {

FileRows append_csa_file_hcpe_rows(std::string_view bytes, const RowFilters& filters, std::string& out) {
  std::string_view text = bytes;
  if (text.starts_with(BYTE_ORDER_MARK)) text.remove_prefix(BYTE_ORDER_MARK.size());
  if (!is_well_formed_utf8(text)) return FileRows::Unsettled;
  bool rated = true;
  if (filters.min_rating) {
    const std::optional<FloodgateRatings> ratings = plain_floodgate_ratings(text);
    if (!ratings) return FileRows::Unsettled;
    rated = ratings->black && ratings->white && !(std::min(*ratings->black, *ratings->white) < *filters.min_rating);
  }
  // A game the ratings skip is read all the same: a text the reader refuses fails, not skips.
  const std::size_t before = out.size();
  const auto line = append_csa_hcpe_rows(text, rated, out);
  if (!line || line->moves == 0) return FileRows::Unsettled;
  if (!rated) return FileRows::Skipped;
  if ((filters.min_moves && line->moves < *filters.min_moves) || (filters.decisive && !is_win(line->result))) {
    out.resize(before);
    return FileRows::Skipped;
  }
  return line->rows ? FileRows::Kept : FileRows::Skipped;
}

}  // namespace tavlon
