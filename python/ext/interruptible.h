#pragma once

#include "binding/error.h"

#include <atomic>
#include <functional>

namespace tavlon::py {

// Runs native work on the calling thread without the interpreter lock, so that other Python
// threads run meanwhile. The work calls the tick it is given every few milliseconds; the tick
// takes the lock back for a moment to run the signal handlers, and when one raises (Ctrl-C's
// KeyboardInterrupt) it sets `stop`, and that exception is returned once the work has ended.
Result<void> run_interruptible(std::atomic<bool>& stop,
                               const std::function<void(const std::function<void()>& tick)>& work);

}  // namespace tavlon::py
