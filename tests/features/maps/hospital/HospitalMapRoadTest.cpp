/*
 * Follows the map from the finder's button through its markers, a pan, a marker's detail and on to
 * a second map centred on that hospital. Touches on screen objects go through the UI, while
 * gestures on the map itself go through the probe. The first map is gone by the end, so what the
 * last checks need from its row is read before the detail's map button is tapped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/render/Sprites.h"
#include "tests/features/maps/hospital/HospitalMapFixture.h"

using namespace vesko;
using phone::LatLng;
using vesko::test::HospitalFake;

namespace {

class HospitalMapRoadTest : public vesko::test::HospitalMapFixture {};

}  // namespace

TEST_F(HospitalMapRoadTest, FromTheFinderToMarkersAPanTheDetailAndBackToANewMap) {
    fake.SetRows(HospitalFake::NumberedRows(40));
    world.engine.te().engine().Extension<engine::RenderSystem>();
    engine::InstallPackagedSpriteLoader(world.engine.te().engine());
    // Named in full because the map fixture has an Open of its own, which would push the map
    // instead of the finder.
    ViewHospitalFind* finder = HospitalFindFixture::Open();
    ASSERT_NE(finder, nullptr);
    ASSERT_TRUE(ui.Tap(*InView("BtnShowMap")));
    ui.StepFrames(2);
    ViewHospitalMap* view = ViewHospitalMap::current();
    ASSERT_NE(view, nullptr);
    // The map was opened by a tap and not by the fixture's Open, so its wait for the first query
    // is repeated here.
    ASSERT_TRUE(world.StepUntil([&] { return !view->m_ltLatLngList.empty() && Settled(view); }));
    const auto markers = Markers(view);
    ASSERT_FALSE(markers.empty());
    EXPECT_EQ(markers[0].iconName, "hospital_marker_2.png");
    EXPECT_EQ(markers[0].snippet.find("안심병원") != std::string::npos, true);
    ui.StepFrames(3);
    const std::filesystem::path folder = std::filesystem::path(VESKO_BINARY_DIR) / "captures";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(engine::SaveScreenPng(folder / "ViewHospitalMap_markers.png"));

    // Counted before the pan; the marker list above is a copy and doesn't follow the map.
    const size_t before = markers.size();
    // The pan starts from the first query's centre. With the distance setting at "3", moving 5 km
    // is enough to make the map query again.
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
    ASSERT_EQ(Details().size(), 1u);
    ViewHospitalInfo* detail = Details()[0];
    EXPECT_FALSE(phone::MapViewProbe::Visible(*view->_map)) << "the detail covers the map";
    ASSERT_NE(detail->m_dataItem, nullptr);
    EXPECT_EQ(detail->m_dataItem, view->m_dataMarker[id]) << "the marker's row object";
    // Taken as plain numbers now, because the tap below replaces the map and the detail that lead
    // to this row.
    const double lat = std::stod(detail->m_dataItem->FindChild("wgs84Lat")->Value());
    const double lng = std::stod(detail->m_dataItem->FindChild("wgs84Lon")->Value());

    // The detail's map button: the map under it goes, a new one opens on the hospital.
    engine::Object* button = FindDeep(&detail->object(), "BtnShowMap");
    ASSERT_TRUE(button && button->activeInHierarchy());
    ASSERT_TRUE(ui.Tap(*button));
    ViewHospitalMap* viewAgain = nullptr;
    // The current map is looked up again on every pass, since the old one may still be there for a
    // few frames. The start position matching the hospital is what tells the new map from it.
    ASSERT_TRUE(world.StepUntil([&] {
        viewAgain = ViewHospitalMap::current();
        return viewAgain && viewAgain->m_initLatLng && std::abs(viewAgain->m_initLatLng->lat - lat) < 1e-9 &&
               !viewAgain->m_ltLatLngList.empty() && Settled(viewAgain);
    }));
    EXPECT_NEAR(viewAgain->m_initLatLng->lng, lng, 1e-9);
    EXPECT_NEAR(viewAgain->_map->Camera().target.lat, lat, 1e-9);
    EXPECT_NEAR(viewAgain->_map->Camera().target.lng, lng, 1e-9);
}
