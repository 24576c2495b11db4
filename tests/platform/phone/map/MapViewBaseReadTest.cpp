#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/ui/Camera.h"
#include "platform/phone/map/MapBaseLayer.h"
#include "platform/phone/map/MapView.h"
#include "platform/phone/map/MapViewProbe.h"
#include "tests/platform/engine/render/RenderFixture.h"
#include "tests/support/FolderEngine.h"
#include "tests/support/TempDir.h"

using namespace vesko::phone;

// A view whose base layer cannot be read draws the plain background and then stays still: it does not
// look for the layer again at every frame once the read has ended.
TEST(MapViewBaseReadTest, AMissingBaseLayerIsNotLookedForAgainEveryFrame) {
    vesko::test::TempDir resources;
    std::filesystem::create_directories(resources.Path() / "assets/Map");
    vesko::test::FolderEngine fe(resources.Path());
    vesko::test::RenderWorld::SetScreen(fe.engine(), 200, 200);
    fe.engine().Extension<vesko::engine::RenderSystem>();
    vesko::engine::Object::Create("Main Camera")->AddComponent<vesko::engine::Camera>();
    ASSERT_FALSE(MapBaseLayer::WaitLoaded(fe.engine().resources()));
    MapViewOptions options;
    options.camera.target = {37.53, 126.96};
    options.camera.zoom = 12;
    auto map = MapView::Create(options, {0, 0, 200, 200}, nullptr);
    fe.StepFrames(3);
    const int drawn = MapViewProbe::Redraws(*map);
    EXPECT_GT(drawn, 0);
    fe.StepFrames(5);
    EXPECT_EQ(MapViewProbe::Redraws(*map), drawn);
    map->Dismiss();
}
