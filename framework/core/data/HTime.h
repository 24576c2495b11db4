#pragma once

#include <chrono>
#include <functional>

#include "framework/core/data/DateTime.h"

namespace vesko {

// The application's local wall clock: the running engine's clock (virtual in tests), else the system's,
// unless a clock is installed (tests install a fixed one).
class HTime {
public:
    using Clock = std::function<DateTime()>;

    static DateTime Now();
    // An empty clock restores the system's local time.
    static void SetNow(Clock a_clock);
    static void ResetNow() { SetNow(nullptr); }

    // The engine's or the system's clock, ignoring an installed one.
    static DateTime SystemNow();
    // A point of the system clock as local date-time (for clocks that keep system time points).
    static DateTime LocalFromSystem(std::chrono::system_clock::time_point a_time);
};

}  // namespace vesko
