/*
 * Names a side by one comparison with BLACK, which the debug form reuses.
 */
#include "types/color.h"

namespace tavlon {

std::string to_string(Color c) { return c == BLACK ? "Black" : "White"; }

std::string debug_string(Color c) { return to_string(c); }

}  // namespace tavlon
