#pragma once

#include <chrono>

namespace vesko::bench {

// Steps one frame of the engine; answers how long it took in milliseconds.
template <class Engine>
double TimedFrame(Engine& a_engine) {
    const auto start = std::chrono::steady_clock::now();
    a_engine.StepFrame();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace vesko::bench
