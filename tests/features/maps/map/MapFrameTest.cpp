/*
 * Checks the building blocks of the map screens without opening a screen: the placement of the map
 * frame, marker and map options, the distance test for query points, reading a row's position, the
 * marker lock, the choice of icon and snippet, and the reading of a reply on a worker. Most tests
 * run a table of named cases through one function, so a new rule is usually a new table entry.
 * Only the placement and the worker test need an engine; the others work on plain values and row
 * trees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "features/maps/hospital/HospitalMarker.h"
#include "features/maps/hospital/ViewHospitalMap.h"
#include "features/maps/map/MapFrame.h"
#include "features/maps/map/MarkerLock.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/resources/HUtil.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Task.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/TestEngine.h"

using namespace vesko;
using engine::Vec2;
using phone::LatLng;

// The engine counts y upwards from the bottom and the result counts it downwards from the top,
// with 72 added below the top. In the first case the upper edge is at 200 + 300 = 500, so y is
// 1920 - 500 + 72 = 1492.
TEST(MapFrameTest, PlacementInScreenPixelsFromTheTopLeft) {
    struct Case {
        const char* name;
        float scale;
        Vec2 pivot, position, size;
        phone::MapRect expected;
    };
    // Fractions are rounded up after the flip. In the second case the left edge is 540.25 - 540 =
    // 0.25, giving 1, and the top is 1920 - 1760.25 = 159.75, giving 160. In the third, scale 0.5
    // halves position and size: x is 500.5 - 300 = 200.5, giving 201.
    const Case cases[] = {
        {"pivot (0, 0)", 1, {0, 0}, {100, 200}, {400, 300}, {100, 1420 + 72, 400, 300}},
        {"pivot (0.5, 0.5), corners ceiled",
         1,
         {0.5f, 0.5f},
         {540.25f, 960.25f},
         {1080, 1600},
         {1, 160 + 72, 1080, 1600}},
        {"pivot (1, 1), world scale 0.5", 0.5f, {1, 1}, {1001, 1801}, {600, 400}, {201, 1020 + 72, 300, 200}},
    };
    for (const Case& c : cases) {
        test::TestEngine te;
        engine::Object* root = engine::Object::Create("Root");
        engine::RectTransform* parent = root->AddComponent<engine::RectTransform>();
        // With a parent of no size the anchors fall on the parent's own origin, so the positions
        // in the table are plain offsets from it.
        parent->SetSizeDelta({0, 0});
        root->SetLocalScale({c.scale, c.scale, 1});
        engine::RectTransform* rect =
            engine::Object::Create("Frame", root)->AddComponent<engine::RectTransform>();
        rect->Set({0.5f, 0.5f}, {0.5f, 0.5f}, c.pivot, c.position, c.size);
        EXPECT_EQ(MapFrame::RectTransformToScreenSpace(*rect, 1920, 72), c.expected) << c.name;
        engine::Object::Destroy(root);
    }
}

// Position, texts, icon and zoom are passed through from the caller, while the remaining values
// are set by the functions themselves. The anchor (0.5, 0.5) puts the middle of the icon, not its
// lower edge, on the position.
TEST(MapFrameTest, MarkerOptionsAndMapOptions) {
    const phone::MarkerOptions marker = MapFrame::NewMarkerOptions(
        {37.5, 127.0}, "병원", "의원", phone::MarkerIcon::FromFile("hospital_marker_1.png"));
    EXPECT_FLOAT_EQ(marker.alpha, 0.88f);
    ASSERT_TRUE(marker.anchor.has_value());
    EXPECT_EQ(*marker.anchor, (phone::IconAnchor{0.5f, 0.5f}));
    EXPECT_EQ(marker.infoWindowAnchor, (phone::IconAnchor{0.5f, 0.5f}));
    EXPECT_FALSE(marker.draggable);
    EXPECT_TRUE(marker.flat);
    EXPECT_TRUE(marker.visible);
    EXPECT_FLOAT_EQ(marker.zIndex, 1);
    EXPECT_EQ(marker.title, "병원");
    EXPECT_EQ(marker.snippet, "의원");
    EXPECT_EQ(marker.icon.name, "hospital_marker_1.png");

    const phone::MapViewOptions map = MapFrame::CreateMapViewOptions({37.5, 127.0}, 14, nullptr);
    EXPECT_EQ(map.mapType, "normal");
    EXPECT_EQ(map.camera.target, (LatLng{37.5, 127.0}));
    EXPECT_FLOAT_EQ(map.camera.zoom, 14);
    EXPECT_FLOAT_EQ(map.camera.tilt, 0);
    EXPECT_FLOAT_EQ(map.camera.bearing, 0);
}

TEST(MapFrameTest, QueryPointsCountOnlyStrictlyWithinTheDistance) {
    const LatLng origin{37.5, 127.0};
    const LatLng north{37.52, 127.0};
    // Measured with HUtil::distance instead of written as a constant, so that the case exactly at
    // the distance meets the limit itself. The two points are 0.02 degrees of latitude apart,
    // about 2.2 km.
    const double apart = HUtil::distance(origin.lat, origin.lng, north.lat, north.lng);
    struct Case {
        const char* name;
        std::vector<LatLng> points;
        double metres;
        bool near;
    };
    // An empty list is not near even at 1e9 m, which lets the first stop ask. In the case with two
    // points the first is more than 100 km away, so the search has to go on to the second.
    // Distance 0 fails even for the identical point, since 0 < 0 is false.
    const Case cases[] = {
        {"no point yet", {}, 1e9, false},
        {"just beyond", {origin}, apart - 1, false},
        {"exactly at the distance", {origin}, apart, false},
        {"just within", {origin}, apart + 1, true},
        {"a later point within", {LatLng{36, 127}, origin}, apart + 1, true},
        {"distance 0 never near", {north}, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapFrame::NearAnyQueryPoint(c.points, north, c.metres), c.near) << c.name;
}

TEST(MapFrameTest, RowPositionNeedsTwoNumbers) {
    struct Case {
        const char* lat;
        const char* lng;
        std::optional<LatLng> expected;
    };
    // Either text failing to be a number makes the whole position absent, and so does a missing
    // field, which nullptr stands for. The last case shows that values are narrowed to single
    // precision, so the expected latitude is cast the same way.
    const Case cases[] = {
        {"37.5", "127.25", LatLng{37.5, 127.25}},
        {"", "127", std::nullopt},
        {"37.5", "null", std::nullopt},
        {"abc", "127", std::nullopt},
        {nullptr, "127", std::nullopt},
        {"37.123456789", "127", LatLng{static_cast<float>(37.123456789), 127}},
    };
    for (const Case& c : cases) {
        HKeyValueData row;
        if (c.lat) row.SetChild("wgs84Lat", c.lat);
        row.SetChild("wgs84Lon", c.lng);
        EXPECT_EQ(MapFrame::RowPosition(*row.ToKeyValueDataNode(), "wgs84Lat", "wgs84Lon"), c.expected)
            << (c.lat ? c.lat : "(none)") << ", " << c.lng;
    }
}

// Each Hold owns one count and gives it back once, by Release or by its destructor. Moving hands
// the count over, so the emptied inner must not give anything back when the block ends; outer then
// returns the last count.
TEST(MapFrameTest, TheMarkerLockCountsHoldsAndGivesThemBack) {
    MarkerLock lock;
    {
        MarkerLock::Hold outer = lock.Take();
        MarkerLock::Hold inner = lock.Take();
        EXPECT_EQ(lock.Depth(), 2) << "re-entrant";
        MarkerLock::Hold moved = std::move(inner);
        EXPECT_EQ(lock.Depth(), 2) << "a moved hold is still one hold";
        moved.Release();
        moved.Release();
        EXPECT_EQ(lock.Depth(), 1) << "a hold gives back once";
    }
    EXPECT_FALSE(lock.Held());
}

TEST(HospitalMarkerTest, IconAndSnippetByFlags) {
    using Fields = std::vector<std::pair<const char*, const char*>>;
    struct Case {
        const char* name;
        Fields fields;
        std::optional<hospital::MarkerLook> expected;
    };
    // The icon follows the combination of flags, while the snippet joins the division and the flag
    // texts with "|". Samples alone give no marker: flagCol only adds to a look that another flag
    // has chosen. The text "null" is removed from the division, so "의원null" becomes "의원" and a
    // bare "null" leaves no leading separator.
    const Case cases[] = {
        {"relief, screening, samples and drive-through",
         {{"dutyDivNam", "의원null"},
          {"flagRel", "Y"},
          {"flagSel", "Y"},
          {"flagCol", "Y"},
          {"flagDrive", "Y"}},
         hospital::MarkerLook{"hospital_marker_5c.png", "의원|안심병원|선별진료소|드라이브스루|검체채취소"}},
        {"relief and screening",
         {{"flagRel", "Y"}, {"flagSel", "Y"}},
         hospital::MarkerLook{"hospital_marker_23.png", "안심병원|선별진료소"}},
        {"relief with samples",
         {{"dutyDivNam", "병원"}, {"flagRel", "Y"}, {"flagCol", "Y"}},
         hospital::MarkerLook{"hospital_marker_2c.png", "병원|안심병원|검체채취소"}},
        {"telephone 2, departments, samples",
         {{"dutyDivNam", "의원"}, {"flagTel", "2"}, {"flagDep", "Y"}, {"flagCol", "Y"}},
         hospital::MarkerLook{"hospital_marker_5.png", "의원|검체채취소"}},
        {"the same with no division",
         {{"dutyDivNam", "null"}, {"flagTel", "2"}, {"flagDep", "Y"}, {"flagCol", "Y"}},
         hospital::MarkerLook{"hospital_marker_5.png", "검체채취소"}},
        {"telephone 4", {{"flagTel", "4"}}, hospital::MarkerLook{"hospital_marker_1.png", "전화진료"}},
        {"telephone 3 and screening",
         {{"flagTel", "3"}, {"flagSel", "Y"}},
         hospital::MarkerLook{"hospital_marker_3.png", "선별진료소"}},
        {"drive-through alone",
         {{"flagDrive", "Y"}},
         hospital::MarkerLook{"hospital_marker_5.png", "드라이브스루"}},
        {"a flag that is not exactly Y", {{"flagRel", "y"}, {"flagTel", "x"}}, std::nullopt},
        {"samples alone", {{"flagCol", "Y"}}, std::nullopt},
        {"no flag", {{"dutyDivNam", "의원"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        HKeyValueData row;
        for (const auto& [key, value] : c.fields) row.SetChild(key, value);
        EXPECT_EQ(hospital::MarkerLookOf(*row.ToKeyValueDataNode()), c.expected) << c.name;
    }
}

// The distance goes into the request as text, unparsed but escaped: the quote in a"b arrives as \"
// inside the JSON string, so odd settings cannot break the object.
TEST(HospitalMarkerTest, QueryOptionsAskEveryFlagAndTheRawDistance) {
    EXPECT_EQ(
        ViewHospitalMap::QueryOptions("2.5"),
        R"({"flags":{"Tel":"3","Dep":"Y","Rel":"Y","Sel":"Y","Col":"Y","Drive":"Y"},"distance":"2.5"})");
    EXPECT_EQ(
        ViewHospitalMap::QueryOptions("a\"b"),
        R"({"flags":{"Tel":"3","Dep":"Y","Rel":"Y","Sel":"Y","Col":"Y","Drive":"Y"},"distance":"a\"b"})");
}

TEST(MapFrameTest, TheShortcutsAgreeWithTheFullMeasurement) {
    // Pairs around the thresholds, at several latitudes, in every direction.
    int checked = 0;
    // Step 30 is roughly the threshold itself: for 3000 m it gives 3000 / 111000 = 0.027 degrees
    // of latitude, about 3 km. The steps thus run through zero to about 4/3 of the distance on
    // both sides, with many pairs close to the limit where a rough shortcut could go wrong.
    for (double lat : {-60.0, -10.0, 0.0, 37.53, 70.0})
        for (double metres : {500.0, 3000.0, 50000.0})
            for (int step = -40; step <= 40; ++step)
                for (double lngStep : {0.0, 0.3, 1.0}) {
                    const double dLat = step * metres / 111000.0 / 30.0;
                    const LatLng at{lat, 126.0};
                    const LatLng point{lat + dLat, 126.0 + lngStep * dLat};
                    // The full measurement with a strict comparison is the reference. A shortcut
                    // may save work but must not change the answer.
                    const bool full = HUtil::distance(at.lat, at.lng, point.lat, point.lng) < metres;
                    ASSERT_EQ(MapFrame::NearAnyQueryPoint({point}, at, metres), full)
                        << lat << " " << metres << " " << step << " " << lngStep;
                    ++checked;
                }
    // Makes sure that the loops really ran through the 3645 combinations; an empty range would
    // otherwise pass unnoticed.
    EXPECT_EQ(checked, 5 * 3 * 81 * 3);
    // Due east and west, where only the straight-line shortcut can pass a point over.
    for (double lat : {-60.0, 0.0, 37.53, 70.0})
        for (double metres : {500.0, 3000.0, 50000.0})
            for (int step = -60; step <= 60; ++step) {
                // A degree of longitude shrinks with the cosine of the latitude, so the step is
                // divided by it to keep the distance in metres alike. At 70 degrees the cosine is
                // about 0.34, and nearly three times as many degrees are needed.
                const double dLng = step * metres / 111000.0 / 30.0 / std::cos(lat * 3.141592653589793 / 180);
                const LatLng at{lat, 126.0};
                const LatLng point{lat, 126.0 + dLng};
                const bool full = HUtil::distance(at.lat, at.lng, point.lat, point.lng) < metres;
                ASSERT_EQ(MapFrame::NearAnyQueryPoint({point}, at, metres), full)
                    << lat << " " << metres << " " << step;
            }
}

// A reply's rows prepared where the reply is read: every row of the member, on the worker, never on the
// main thread; a text that does not parse completes with an empty tree as the plain reading does.
TEST(MapFrameTest, AReplysRowsArePreparedOnTheWorkerThatReadsIt) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> prepared;  // the rows' "code" in order
        int workerLogs;
    };
    // Valid JSON without the member "stores" prepares nothing and is no error, while text that
    // breaks off is logged once on the way to an empty tree.
    const Case cases[] = {
        {"rows", R"({"stores":[{"code":"A"},{"code":"B"},{"code":"C"}]})", {"A", "B", "C"}, 0},
        {"another member", R"({"data":[{"code":"A"}]})", {}, 0},
        {"malformed", R"({"stores":[{"code":)", {}, 1},
    };
    for (const Case& c : cases) {
        test::DispatcherEngine de;
        engine::LogCapture capture;
        // Keeps the expected exception message of the malformed case off the console; the capture
        // still counts it.
        engine::Log::SetConsoleEnabled(false);
        const std::thread::id main = std::this_thread::get_id();
        // The preparation runs on another thread than the test, so what it writes is guarded.
        std::mutex mutex;
        std::vector<std::string> prepared;
        // Both flags gather over the rows: a single call on the main thread leaves onMain true for
        // good, and a single row without its mark leaves markedFirst false.
        bool onMain = false, markedFirst = true;
        std::optional<HKeyValueData> result;
        engine::Spawn(MapFrame::ReadRowsAsync(c.text, "stores",
                                              [&](HKeyValueDataNode& a_row) {
                                                  std::lock_guard<std::mutex> lock(mutex);
                                                  onMain |= std::this_thread::get_id() == main;
                                                  const HKeyValueDataNode* marked = a_row.FindChild("marked");
                                                  markedFirst &= marked && marked->Value() == "0";
                                                  prepared.push_back(a_row.FindChild("code")->Value());
                                                  a_row.SetChild("prepared", "1");
                                              }),
                      std::function<void(HKeyValueData)>([&](HKeyValueData a_d) { result = a_d; }));
        // Expected, not asserted: a return at this point would leave the console log switched off
        // for the tests that follow. The assertion comes after it is switched on again.
        EXPECT_TRUE(de.StepUntil([&] { return result.has_value(); })) << c.name;
        engine::Log::SetConsoleEnabled(true);
        ASSERT_TRUE(result) << c.name;
        EXPECT_FALSE(onMain) << c.name;
        EXPECT_TRUE(markedFirst) << c.name << ": a row is marked as not drawn before its preparation";
        EXPECT_EQ(prepared, c.prepared) << c.name;
        // The member is absent in the other two cases, so the check of the prepared rows applies
        // only where rows exist.
        if (HKeyValueDataNode* rows = result->FindChild("stores")) {
            for (int i = 0; i < rows->Count(); ++i) {
                EXPECT_NE((*rows)[i]->FindChild("prepared"), nullptr)
                    << c.name << ": the tree holds the work";
            }
        }
        if (c.workerLogs) {
            EXPECT_EQ(result->ToKeyValueDataNode()->Count(), 0) << c.name;
        }
        EXPECT_EQ(capture.Count("exception : "), c.workerLogs) << c.name;
    }
}
