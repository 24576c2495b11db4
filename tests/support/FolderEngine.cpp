/*
 * Builds a headless engine around a virtual clock and steps it by frames, dispatcher passes or
 * seconds. The static HProcManager state is reset before and after, so one test's work does not
 * reach the next.
 */
#include "tests/support/FolderEngine.h"

#include "framework/core/dispatch/HProcManager.h"
#include "tests/support/PacedFrame.h"

namespace vesko::test {

FolderEngine::FolderEngine(const std::filesystem::path& a_resourcesFolder, int a_fps) {
    HProcManager::ResetForTests();
    auto clock = std::make_unique<engine::VirtualClock>();
    // The raw pointer is taken before ownership moves into the engine options.
    m_clock = clock.get();
    engine::EngineOptions options;
    options.clock = std::move(clock);
    options.dataFolder = m_dataFolder.Path();
    options.resourcesFolder = a_resourcesFolder;
    m_engine = std::make_unique<engine::Engine>(std::move(options));
    m_engine->SetTargetFrameRate(a_fps);
    m_host = std::make_unique<engine::HeadlessHost>(*m_engine, m_clock);
    PaceFramesWhileTransfersRun(*m_engine);
    HProcManager::Init();
    StepFrame();  // the dispatcher starts: its first pass comes with the next fixed step
}

FolderEngine::~FolderEngine() {
    // The host was built on a reference to the engine, so it goes first.
    m_host.reset();
    m_engine.reset();
    HProcManager::ResetForTests();
}

void FolderEngine::StepFrames(int a_n) {
    for (int i = 0; i < a_n; ++i) StepFrame();
}

void FolderEngine::StepPasses(int a_n) {
    // Counts frames that had a fixed step, so it may take more than a_n frames.
    const int64_t target = m_engine->framesWithFixedStep() + a_n;
    while (m_engine->framesWithFixedStep() < target) StepFrame();
}

void FolderEngine::StepSeconds(double a_seconds) {
    const int64_t end = m_clock->MonotonicNs() + static_cast<int64_t>(a_seconds * 1e9 + 0.5);
    while (m_clock->MonotonicNs() < end) StepFrame();
}

}  // namespace vesko::test
