#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/engine/Object.h"
#include "platform/engine/templates/TemplateModel.h"
#include "platform/engine/templates/Templates.h"
#include "platform/phone/map/MapBaseLayer.h"
#include "platform/phone/map/MapBasePreload.h"
#include "platform/phone/map/MapCanvas.h"
#include "tests/support/FolderEngine.h"
#include "tests/support/TempDir.h"

using namespace vesko::phone;
namespace fs = std::filesystem;

// The preload starts the worker's read as it wakes, with no map anywhere, and the read yields the layer.
TEST(MapBasePreloadTest, StartsReadingTheBaseLayerWithoutAMap) {
    // Resources of their own, so that no earlier test has started this read.
    vesko::test::TempDir resources;
    fs::create_directories(resources.Path() / "assets/Map");
    fs::copy_file(fs::path(VESKO_SOURCE_DIR) / "resources/assets/Map/base_layer.bytes",
                  resources.Path() / "assets/Map/base_layer.bytes");
    vesko::test::FolderEngine fe(resources.Path());
    const vesko::engine::Resources& r = fe.engine().resources();
    EXPECT_FALSE(MapBaseLayer::ReadStarted(r));
    vesko::engine::Object* start = vesko::engine::Object::Create("Start");
    start->AddComponent<MapBasePreload>();
    EXPECT_TRUE(MapBaseLayer::ReadStarted(r));
    EXPECT_TRUE(start->GetComponentsInChildren<MapCanvas>(true).empty());
    const auto layer = MapBaseLayer::WaitLoaded(r);
    ASSERT_TRUE(layer);
    EXPECT_GT(layer->lineCount(), 0u);
    EXPECT_FALSE(MapBaseLayer::Reading(r));
}

// The phone edition's start scene holds the preload at its root, so the read starts at start-up.
TEST(MapBasePreloadTest, TheStartSceneHoldsIt) {
    std::vector<std::string> errors;
    const auto t = vesko::engine::Templates::Get(fs::path(VESKO_SOURCE_DIR) / "resources/templates",
                                                 "Start/StartScene", &errors);
    ASSERT_TRUE(t) << (errors.empty() ? "" : errors.front());
    ASSERT_FALSE(t->nodes.empty());
    const auto& components = t->nodes.front().components;
    EXPECT_TRUE(std::any_of(components.begin(), components.end(),
                            [](const auto& c) { return c.kind && c.kind->name == "MapBasePreload"; }));
}
