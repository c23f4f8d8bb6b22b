/*
 * Passes type-erased arguments to std::vformat; they refer to the caller's values, which must
 * outlive the call.
 */
#include "types/text_form.h"

namespace tavlon {

std::string vformat_text(std::string_view format, std::format_args args) { return std::vformat(format, args); }

}  // namespace tavlon
