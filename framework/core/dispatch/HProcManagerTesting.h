#pragma once

#include <mutex>

namespace vesko::dispatch_testing {

// Holds the lock the dispatcher's workers take between their items, as a worker does that the system left
// waiting for the processor; the passes go on meanwhile and hand due worker items over once it is let go.
std::unique_lock<std::mutex> HoldWorkerList();

}  // namespace vesko::dispatch_testing
