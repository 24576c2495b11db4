#pragma once

#include <chrono>

namespace vesko::test {

// How long a test waits in real time for other threads (the dispatcher's workers, a server, a child process)
// before it gives up. A wait normally ends in milliseconds; the bound only turns a hang into a failure, so it
// is sized for a loaded machine running the sanitizer build, not for the usual case.
inline constexpr std::chrono::seconds kRealTimeDeadline{120};

}  // namespace vesko::test
