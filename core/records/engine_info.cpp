#include "records/engine_info.h"

#include <algorithm>
#include <limits>

namespace tavlon {

EngineEval EngineEval::from_score(int64_t score) {
  const auto value = static_cast<int16_t>(std::clamp<int64_t>(score, std::numeric_limits<int16_t>::min(),
                                                              std::numeric_limits<int16_t>::max()));
  return {value, value >= MATE_SCORE_THRESHOLD || value <= -MATE_SCORE_THRESHOLD};
}

}  // namespace tavlon
