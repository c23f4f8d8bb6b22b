#include "training/hcpe_error.h"

#include "types/text_form.h"

namespace tavlon {

std::string to_string(const HcpeError& error) {
  switch (error.kind()) {
    case HcpeError::Kind::InvalidLength: return format_text("invalid hcpe length: {}", error.length());
    case HcpeError::Kind::InvalidGameResult:
      return format_text("invalid hcpe game result: {}", static_cast<int>(error.game_result_code()));
    case HcpeError::Kind::UnsupportedGameResult:
      return format_text("unsupported GameResult for hcpe export: {}", error.text());
    case HcpeError::Kind::Other: return error.text();
  }
  return error.text();
}

}  // namespace tavlon
