#pragma once

#include <source_location>

namespace tavlon {

// Ends the process for a broken invariant that no input can reach: the message and the
// caller's file and line go to the standard error stream, then the process aborts.
[[noreturn]] void internal_error(const char* message,
                                 std::source_location location = std::source_location::current());

}  // namespace tavlon
