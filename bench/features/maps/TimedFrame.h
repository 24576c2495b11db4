#pragma once

#include <chrono>

#include "tests/support/PacedFrame.h"

namespace vesko::bench {

// Steps one frame of the engine; answers how long it took in milliseconds, without the wait that keeps
// virtual time behind a transfer in flight.
template <class Engine>
double TimedFrame(Engine& a_engine) {
    const auto start = std::chrono::steady_clock::now();
    a_engine.StepFrame();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() -
           test::LastPacingWaitMs();
}

}  // namespace vesko::bench
