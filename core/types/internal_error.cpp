/*
 * Writes one diagnostic line and aborts, so no destructors or atexit handlers run.
 */
#include "types/internal_error.h"

#include <cstdio>
#include <cstdlib>

namespace tavlon {

void internal_error(const char* message, std::source_location location) {
  std::fprintf(stderr, "tavlon internal error: %s (%s:%u)\n", message, location.file_name(),
               static_cast<unsigned>(location.line()));
  // abort() need not flush open streams.
  std::fflush(stderr);
  std::abort();
}

}  // namespace tavlon
