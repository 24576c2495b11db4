/*
 * Walks one user's path through the hospital map in a single session: finder, markers on the map,
 * a pan, the detail, and a new map on the same hospital. The stages feed each other: the row the
 * detail receives supplies the position the second map is opened with, so an ASSERT ends the walk
 * where going on would make no sense. Each opened map is stepped until it holds a queried point
 * and has settled, because its markers are read right after.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/render/Sprites.h"
#include "tests/features/maps/HospitalMapFixture.h"

using namespace vesko;
using phone::LatLng;
using vesko::test::HospitalFake;

namespace {

class HospitalMapRoadTest : public vesko::test::HospitalMapFixture {};

}  // namespace

TEST_F(HospitalMapRoadTest, FromTheFinderToMarkersAPanTheDetailAndBackToANewMap) {
    fake.SetRows(HospitalFake::NumberedRows(40));
    // The renderer and the sprite loader are in place before the finder opens, so that the picture
    // saved further down reads drawn pixels.
    world.engine.te().engine().Extension<engine::RenderSystem>();
    engine::InstallPackagedSpriteLoader(world.engine.te().engine());
    ViewHospitalFind* finder = HospitalFindFixture::Open();
    ASSERT_NE(finder, nullptr);
    ASSERT_TRUE(ui.Tap(*InView("BtnShowMap")));
    ui.StepFrames(2);
    ViewHospitalMap* view = ViewHospitalMap::current();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(world.StepUntil([&] { return !view->m_ltLatLngList.empty() && Settled(view); }));
    const auto markers = Markers(view);
    ASSERT_FALSE(markers.empty());
    EXPECT_EQ(markers[0].iconName, "hospital_marker_2.png");
    EXPECT_EQ(markers[0].snippet.find("안심병원") != std::string::npos, true);
    ui.StepFrames(3);
    const std::filesystem::path folder = std::filesystem::path(VESKO_BINARY_DIR) / "captures";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(engine::SaveScreenPng(folder / "ViewHospitalMap_markers.png"));

    const size_t before = markers.size();
    // The pan is measured from the first queried point, so the list growing to 2 shows that 5 km
    // was far enough to ask again.
    PanTo(view, North(view->m_ltLatLngList[0], 5000));
    EXPECT_EQ(view->m_ltLatLngList.size(), 2u) << "a second query after a 5 km pan";
    EXPECT_GE(Markers(view).size(), before) << "earlier markers stay";

    // A marker's window opens the detail on that row.
    // The last marker added is drawn above its overlapping neighbours.
    const std::string id = Markers(view).back().id;
    ASSERT_TRUE(phone::MapViewProbe::TapMarker(*view->_map, id));
    ui.StepFrames(2);
    ASSERT_TRUE(phone::MapViewProbe::TapInfoWindow(*view->_map));
    ui.StepFrames(3);
    ASSERT_EQ(stubs.Count(ViewHospitalMap::kDetailView), 1);
    EXPECT_FALSE(phone::MapViewProbe::Visible(*view->_map)) << "the detail covers the map";
    // The any stays in a local because the cast below returns a pointer into it, or null if it
    // holds another type.
    const std::any item = stubs.Last(ViewHospitalMap::kDetailView)->bag().GetObject("DataItem");
    const auto* row = std::any_cast<HKeyValueDataNode::Ptr>(&item);
    ASSERT_NE(row, nullptr);
    const std::optional<LatLng> at = MapFrame::RowPosition(**row, "wgs84Lat", "wgs84Lon");
    ASSERT_TRUE(at.has_value());

    // The detail's map button, as the detail does it: a new map on the hospital.
    ViewHospitalMap* viewAgain = Push(*at);
    ASSERT_NE(viewAgain, nullptr);
    ASSERT_TRUE(world.StepUntil([&] { return !viewAgain->m_ltLatLngList.empty() && Settled(viewAgain); }));
    EXPECT_NE(viewAgain, view);
    EXPECT_EQ(viewAgain->m_initLatLng, at);
    EXPECT_NEAR(viewAgain->_map->Camera().target.lat, at->lat, 1e-9);
}
