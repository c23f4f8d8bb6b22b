#pragma once

#include <source_location>

namespace tavlon {

// Ends the process for a broken invariant that no input can reach: the message and the
// caller's file and line go to the standard error stream, then the process aborts.
[[noreturn]] void internal_error(const char* message,
                                 std::source_location location = std::source_location::current());

// Debug and sanitizer builds (TAVLON_CHECKED) also test the preconditions that every caller
// already guarantees; release builds leave them out of the hot paths.
#if defined(TAVLON_CHECKED) || !defined(NDEBUG)
inline constexpr bool CHECKED_BUILD = true;
#else
inline constexpr bool CHECKED_BUILD = false;
#endif

constexpr void debug_assert(bool condition, const char* message,
                            std::source_location location = std::source_location::current()) {
  if constexpr (CHECKED_BUILD) {
    if (!condition) [[unlikely]] internal_error(message, location);
  }
}

}  // namespace tavlon
