/*
 * Sets up a headless engine on two temporary folders, so that a test can write template JSON,
 * build it and step frames by hand. The constructor hands the clock to the engine through its
 * options but keeps a raw pointer, which the host receives together with the engine. Write puts
 * files below the folder that templatesFolder names, and CountObjects measures what ended up in
 * the active scene.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/templates/Templates.h"
#include "tests/support/TestEngine.h"

namespace vesko::test {

// A headless engine whose resources folder is a fresh temporary one, so that a test writes the templates it
// reads. The template cache is cleared on both ends.
class TemplateWorld {
public:
    TemplateWorld() {
        engine::Templates::ClearCache();
        auto clock = std::make_unique<engine::VirtualClock>();
        // The pointer has to be taken here: after the move into the options the local clock is
        // null.
        m_clock = clock.get();
        engine::EngineOptions options;
        options.clock = std::move(clock);
        options.dataFolder = m_data.Path();
        options.resourcesFolder = m_resources.Path();
        m_engine = std::make_unique<engine::Engine>(std::move(options));
        m_engine->SetTargetFrameRate(50);
        m_host = std::make_unique<engine::HeadlessHost>(*m_engine, m_clock);
    }
    ~TemplateWorld() {
        // The host was built on a reference to the engine, so it goes before the engine does.
        m_host.reset();
        m_engine.reset();
        engine::Templates::ClearCache();
    }
    TemplateWorld(const TemplateWorld&) = delete;
    TemplateWorld& operator=(const TemplateWorld&) = delete;

    engine::Engine& engine() { return *m_engine; }
    std::filesystem::path templatesFolder() const { return m_resources.Path() / "templates"; }
    void StepFrame() { m_host->StepFrame(); }

    // Every object of the active scene, inactive ones included.
    size_t CountObjects() const {
        size_t n = 0;
        auto& scene = m_engine->activeScene();
        for (size_t i = 0; i < scene.rootCount(); ++i)
            scene.GetRoot(i)->Walk(true, [&](const engine::Object&) { return ++n, true; });
        return n;
    }

    // Writes <resources>/templates/<path>.json.
    void Write(std::string_view a_path, std::string_view a_json) const {
        // A path may contain folders: "Screen/Tabs" becomes templates/Screen/Tabs.json. The parent
        // folders are created first because ofstream does not create them.
        const auto file = templatesFolder() / (std::string(a_path) + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << a_json;
    }

private:
    // Declared ahead of the engine and the host, so both folders outlive them during member
    // destruction.
    TempDir m_data;
    TempDir m_resources;
    engine::VirtualClock* m_clock = nullptr;
    std::unique_ptr<engine::Engine> m_engine;
    std::unique_ptr<engine::HeadlessHost> m_host;
};

}  // namespace vesko::test
