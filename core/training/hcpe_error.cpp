#include "training/hcpe_error.h"

#include <format>

namespace tavlon {

std::string to_string(const HcpeError& error) {
  switch (error.kind()) {
    case HcpeError::Kind::InvalidLength: return std::format("invalid hcpe length: {}", error.length());
    case HcpeError::Kind::InvalidGameResult:
      return std::format("invalid hcpe game result: {}", static_cast<int>(error.game_result_code()));
    case HcpeError::Kind::UnsupportedGameResult:
      return std::format("unsupported GameResult for hcpe export: {}", error.text());
    case HcpeError::Kind::Other: return error.text();
  }
  return error.text();
}

}  // namespace tavlon
