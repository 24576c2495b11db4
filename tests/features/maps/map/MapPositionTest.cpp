// The one position rule of the facility and region rows, through every reader that shows a distance or
// places a marker with it.
#include <gtest/gtest.h>

#include <string>

#include "features/maps/fevermap/ViewMapFever.h"
#include "features/maps/hospital/HospitalRow.h"
#include "features/maps/map/MapFrame.h"
#include "features/maps/map/MapPosition.h"
#include "features/maps/respiratory/RespClinicRow.h"
#include "framework/core/data/HKeyValueData.h"
#include "tests/features/maps/map/MapPositionCases.h"

using namespace vesko;

namespace {

// Starts from an empty JSON object and sets both members as text, so an empty text is a member
// that is there but blank. The key names are arguments because each reader looks under its own
// pair: wgs84Lat and wgs84Lon, latitude and longitude, loc_1 and loc_2.
HKeyValueDataNode::Ptr Row(const char* a_szLatKey, const char* a_szLat, const char* a_szLngKey,
                           const char* a_szLng) {
    HKeyValueDataNode::Ptr row = HKeyValueDataNode::CreateFromJsonString("{}");
    row->SetChild(a_szLatKey, a_szLat);
    row->SetChild(a_szLngKey, a_szLng);
    return row;
}

}  // namespace

TEST(MapPositionTest, OnlyFiniteNumbersOnTheGlobePlaceARowOrGiveItADistance) {
    constexpr double kHereLat = 37.529808, kHereLng = 126.96474;
    for (const test::MapPositionCase& c : test::MapPositionCases()) {
        SCOPED_TRACE(std::string(c.lat) + " / " + c.lng);
        // PositionOf gets the raw texts, while the row readers drop "null" first. The case
        // "37.5null" / "127null" therefore places a row at 37.5, 127 yet gives nothing here, and
        // the ends_with test turns the expectation round for it.
        EXPECT_EQ(maps::PositionOf(c.lat, c.lng).has_value(),
                  c.places && !std::string(c.lat).ends_with("null"));

        const auto hospitalRow = Row("wgs84Lat", c.lat, "wgs84Lon", c.lng);
        EXPECT_EQ(maps::RowPosition(*hospitalRow, "wgs84Lat", "wgs84Lon").has_value(), c.places);
        EXPECT_EQ(MapFrame::RowPosition(*hospitalRow, "wgs84Lat", "wgs84Lon").has_value(), c.places)
            << "a facility map's marker";
        EXPECT_EQ(hospital::Position(*hospitalRow).has_value(), c.places);
        const std::string hospitalDistance = hospital::DistanceText(kHereLat, kHereLng, *hospitalRow);
        EXPECT_EQ(!hospitalDistance.empty(), c.places)
            << "the hospital and pharmacy finders: " << hospitalDistance;
        // Latitude reads 0 whenever the pair fails, even if the latitude alone is good, as in
        // "37.5665" / "abc".
        if (!c.places) {
            EXPECT_EQ(hospital::Latitude(*hospitalRow), 0);
        }

        const auto respRow = Row("latitude", c.lat, "longitude", c.lng);
        EXPECT_EQ(resp::Position(*respRow).has_value(), c.places);
        const std::string respDistance = resp::DistanceText(kHereLat, kHereLng, *respRow);
        EXPECT_EQ(!respDistance.empty(), c.places) << "the respiratory clinic finder: " << respDistance;

        const auto region = Row("loc_1", c.lat, "loc_2", c.lng);
        EXPECT_EQ(ViewMapFever::RegionPosition(*region).has_value(), c.places) << "the fever map's region";
    }
}

TEST(MapPositionTest, APlacedRowKeepsItsNumbersAndAMissingMemberPlacesNothing) {
    const auto at = maps::PositionOf("-33.8688", "151.2093");
    ASSERT_TRUE(at);
    EXPECT_DOUBLE_EQ(at->lat, -33.8688);
    EXPECT_DOUBLE_EQ(at->lng, 151.2093);
    // The longitude member is absent here rather than blank. The latitude alone must not place the
    // row, and the distance text stays empty although the starting point itself is valid.
    HKeyValueDataNode::Ptr row = HKeyValueDataNode::CreateFromJsonString(R"({"wgs84Lat":"37.5"})");
    EXPECT_FALSE(maps::RowPosition(*row, "wgs84Lat", "wgs84Lon"));
    EXPECT_EQ(hospital::DistanceText(37.5, 127, *row), "");
}
