#pragma once

#include "binding/error.h"

#include <atomic>
#include <functional>

namespace tavlon::py {

// Runs native work that reads `stop` on a thread of its own while the calling thread waits
// without the interpreter lock, taking it back every few milliseconds to run the signal
// handlers. A handler that raises (Ctrl-C's KeyboardInterrupt) sets `stop`; the work is waited
// for and the handler's exception returned. Other Python threads run meanwhile.
Result<void> run_interruptible(std::atomic<bool>& stop, const std::function<void()>& work);

}  // namespace tavlon::py
