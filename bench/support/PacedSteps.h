#pragma once

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/support/PacedFrame.h"

namespace vesko::bench {

// Steps a paced headless engine (tests/support's) until a_done holds, sleeping one virtual frame (1 ms)
// after each so that a reply time-out cannot fire early; the longest frame's own work in milliseconds, or a
// negative value when a_done did not hold within a minute. The wait a paced frame makes while a transfer
// is in flight is the machine's, not the frame's: it is taken off.
template <class Engine, class Done>
double LongestPacedFrameUntil(Engine& a_engine, const Done& a_done) {
    using Clock = std::chrono::steady_clock;
    double longest = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!a_done()) {
        if (Clock::now() > deadline) return -1;
        const auto start = Clock::now();
        a_engine.StepFrame();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        longest = std::max(longest, ms - test::LastPacingWaitMs());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return longest;
}

}  // namespace vesko::bench
