#pragma once

#include <filesystem>
#include <memory>

#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/HeadlessHost.h"
#include "tests/support/TempDir.h"

namespace vesko::test {

// A headless engine on a virtual clock, like TestEngine, whose packaged resources come from a folder the test
// chooses (templates and texts written for the test), with its dispatcher started as in DispatcherEngine:
// every StepPasses(1) is one dispatcher pass.
class FolderEngine {
public:
    explicit FolderEngine(const std::filesystem::path& a_resourcesFolder, int a_fps = 50);
    ~FolderEngine();
    FolderEngine(const FolderEngine&) = delete;
    FolderEngine& operator=(const FolderEngine&) = delete;

    engine::Engine& engine() { return *m_engine; }
    engine::VirtualClock& clock() { return *m_clock; }
    void StepFrame() { m_host->StepFrame(); }
    void StepFrames(int a_n);
    void StepPasses(int a_n);
    void StepSeconds(double a_seconds);

private:
    TempDir m_dataFolder;
    engine::VirtualClock* m_clock = nullptr;
    std::unique_ptr<engine::Engine> m_engine;
    std::unique_ptr<engine::HeadlessHost> m_host;
};

}  // namespace vesko::test
