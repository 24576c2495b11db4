#include "tests/support/PacedFrame.h"

#include <chrono>
#include <memory>
#include <thread>

#include "framework/core/net/HttpTransfer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/HeadlessHost.h"
#include "tests/support/TestEngine.h"

namespace vesko::test {

namespace {

using Clock = std::chrono::steady_clock;

// Main thread only, as frames are.
bool s_bHeld = false;
double s_dLastWaitMs = 0;

struct FrameStart {
    Clock::time_point at;
    Clock::duration lasts{};
};

}  // namespace

void PaceFramesWhileTransfersRun(engine::Engine& a_engine) {
    auto frame = std::make_shared<FrameStart>();
    const engine::Engine* e = &a_engine;
    a_engine.AddPhaseHook(engine::FramePhase::Input, [frame, e] {
        frame->at = Clock::now();
        // The frame's length on the virtual clock; a jump a test makes on the clock itself is not waited for.
        frame->lasts = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / engine::HeadlessHost::FramesPerSecond(*e)));
        s_dLastWaitMs = 0;
    });
    // After the frame tasks, which move the transfers on.
    a_engine.AddPhaseHook(engine::FramePhase::Render, [frame] {
        if (s_bHeld || http::HttpTransfer::ActiveCount() == 0) return;
        const auto now = Clock::now();
        const auto until = frame->at + frame->lasts;
        if (until <= now) return;
        std::this_thread::sleep_until(until);
        s_dLastWaitMs = std::chrono::duration<double, std::milli>(Clock::now() - now).count();
    });
}

double LastPacingWaitMs() { return s_dLastWaitMs; }

void StepSecondsWhileHeld(TestEngine& a_engine, double a_seconds) {
    s_bHeld = true;
    a_engine.StepSeconds(a_seconds);
    s_bHeld = false;
}

}  // namespace vesko::test
