#pragma once

#include <map>
#include <memory>
#include <string>

#include "framework/core/text/Config.h"
#include "framework/core/text/PackagedText.h"
#include "platform/engine/Resources.h"
#include "tests/support/FakeUiHooks.h"
#include "tests/support/FolderEngine.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

namespace vesko::test::ui {

// Recording UI hooks and a running dispatcher over resources written for the test: templates by path
// ("Screen/Main" -> templates/Screen/Main.json) and, when given, the packaged configuration. The packaged
// configuration of the source tree is read again afterwards, so that later tests see the real one.
struct FolderWorld {
    explicit FolderWorld(const std::map<std::string, std::string>& a_templates,
                         const std::string& a_strConfig = "") {
        for (const auto& [path, json] : a_templates) resources.Write("templates/" + path + ".json", json);
        if (!a_strConfig.empty()) resources.Write("String/config.json", a_strConfig);
        fe = std::make_unique<FolderEngine>(resources.Path());
        m_bConfig = !a_strConfig.empty();
        if (m_bConfig) Config::Init();
    }
    ~FolderWorld() {
        fe.reset();
        if (!m_bConfig) return;
        PackagedText::SetLoader([packaged = engine::Resources(TestEngine::SourceFolder() / "resources")](
                                    std::string_view a_strPath) { return packaged.LoadText(a_strPath); });
        Config::Init();
        PackagedText::SetLoader({});
    }
    FolderWorld(const FolderWorld&) = delete;
    FolderWorld& operator=(const FolderWorld&) = delete;

    FakeUiHooks& fake() { return hooks.fake(); }
    engine::Engine& engine() { return fe->engine(); }
    void StepFrame() { fe->StepFrame(); }
    void StepFrames(int a_n) { fe->StepFrames(a_n); }
    void StepPasses(int a_n) { fe->StepPasses(a_n); }

    ScopedUiHooks hooks;
    TempDir resources;
    std::unique_ptr<FolderEngine> fe;

private:
    bool m_bConfig = false;
};

// The smallest screen and popup templates: a root of that name with the container.
inline std::string ScreenTemplate(const std::string& a_strName, const std::string& a_strKind = "HView",
                                  const std::string& a_strChild = "") {
    std::string json =
        "{\"name\": \"" + a_strName + "\", \"components\": [{\"type\": \"" + a_strKind + "\"}]";
    if (!a_strChild.empty()) json += ", \"children\": [{\"name\": \"" + a_strChild + "\"}]";
    return json + "}";
}

}  // namespace vesko::test::ui
