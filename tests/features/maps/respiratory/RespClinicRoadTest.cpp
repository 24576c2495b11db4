/*
 * Walks one path through the real finder, detail and map screens, from a tap on a list row to a
 * marker's info window and back out by the back key. Each step works on the screen the previous
 * one left open, so the order of taps and frame steps is part of the test. The stack of screen
 * names, the panel text and the number of clinic queries are compared along the way.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "features/maps/respiratory/RespClinicRow.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/render/Sprites.h"
#include "tests/features/maps/respiratory/RespClinicFixture.h"

using namespace vesko;
using vesko::test::RespHospitalFake;

namespace {

class RespClinicRoadTest : public vesko::test::RespClinicFixture {};

}  // namespace

// Finder, detail, its map, a marker's window: the earlier detail goes and a new one is on top; back leads
// to the map, then to the finder. The list and the map are captured beside the build.
TEST_F(RespClinicRoadTest, FinderDetailMapWindowAndBackAgain) {
    // Half a kilometre apart, so that no marker covers another at the map's zoom.
    resp.SetRows(RespHospitalFake::NumberedRows(30, 500));
    // The render system and the sprite loader are put in place before the first screen is pushed,
    // because the captures read what has been drawn.
    world.engine.te().engine().Extension<engine::RenderSystem>();
    engine::InstallPackagedSpriteLoader(world.engine.te().engine());
    const std::filesystem::path folder = std::filesystem::path(VESKO_BINARY_DIR) / "captures";
    std::filesystem::create_directories(folder);

    ViewRespHospitalFind* finder = OpenFinder();
    ASSERT_NE(finder, nullptr);
    ui.StepFrames(3);
    EXPECT_TRUE(engine::SaveScreenPng(folder / "ViewRespHospitalFind_list.png"));
    // The list counts from 0000, so index 2 is the clinic whose number the detail must show.
    ASSERT_TRUE(ui.Tap(Rows(finder)[2]->object()));
    ui.StepFrames(3);
    ViewRespHospitalInfo* detail = ViewRespHospitalInfo::current();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(PartText(detail, "TextHospitalName"), "호흡기 클리닉 0002");
    ui.StepFrames(3);
    EXPECT_TRUE(engine::SaveScreenPng(folder / "ViewRespHospitalInfo.png"));

    ASSERT_TRUE(TapPart(detail, "BtnShowMap"));
    ViewRespHospitalMap* map = ViewRespHospitalMap::current();
    ASSERT_NE(map, nullptr);
    SettleMap(map);
    EXPECT_EQ(PartText(map, "TextHospitalName"), "호흡기 클리닉 0002");
    EXPECT_NEAR(map->m_initLatLng->lat, resp::Latitude(*detail->m_dataItem), 1e-9) << "at the clinic";
    // The count rests on the "3" that the fixture stores under kDistanceKey; a wider radius would
    // let in more clinics.
    ASSERT_EQ(Markers(map).size(), 8u) << "the clinics within 3 km of the clinic";
    ui.StepFrames(3);
    EXPECT_TRUE(engine::SaveScreenPng(folder / "ViewRespHospitalMap_panel.png"));

    // Kept in a local because the search compares far with end(), and both must come from the same
    // container.
    const auto markers = Markers(map);
    const auto far = std::find_if(markers.begin(), markers.end(),
                                  [](const auto& m) { return m.title == "호흡기 클리닉 0006"; });
    ASSERT_NE(far, markers.end());
    ASSERT_TRUE(phone::MapViewProbe::TapMarker(*map->_map, far->id));
    ui.StepFrames(2);
    EXPECT_EQ(PartText(map, "TextHospitalName"), "호흡기 클리닉 0006");
    // The window belongs to the marker tapped just before, so the new detail must be for 0006, not
    // for the 0002 the map was opened with.
    ASSERT_TRUE(phone::MapViewProbe::TapInfoWindow(*map->_map));
    ui.StepFrames(4);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"ViewRespHospitalFind", "ViewRespHospitalMap",
                                                 "ViewRespHospitalInfo"}))
        << "the earlier detail is removed, the new one on top";
    ASSERT_NE(ViewRespHospitalInfo::current(), nullptr);
    EXPECT_EQ(PartText(ViewRespHospitalInfo::current(), "TextHospitalName"), "호흡기 클리닉 0006");

    ui.Key(engine::KeyCode::Escape);
    ui.StepFrames(4);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"ViewRespHospitalFind", "ViewRespHospitalMap"}));
    // The map pointer is still good here: that screen was covered by the detail, not popped.
    EXPECT_TRUE(phone::MapViewProbe::Visible(*map->_map));
    EXPECT_EQ(PartText(map, "TextHospitalName"), "호흡기 클리닉 0006") << "the panel unchanged";
    // The back key is heard again only after its pause.
    ui.StepFrames(12);
    ui.Key(engine::KeyCode::Escape);
    ASSERT_TRUE(world.StepUntil([] { return ViewRespHospitalMap::current() == nullptr; }));
    EXPECT_EQ(Stack(), (std::vector<std::string>{"ViewRespHospitalFind"}));
    // Choosing another marker, opening its detail and going back must all work from rows already
    // received.
    EXPECT_EQ(RespCalls().size(), 2u) << "one page for the list, one query for the map";
}
