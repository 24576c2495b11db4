#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "features/maps/dust/MarkerDust.h"
#include "features/maps/dust/ViewMapDust.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/resources/HUtil.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/media/Color.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/features/maps/captured/CapturedMapFixture.h"
#include "tests/support/HostileText.h"

using namespace vesko;
using vesko::test::AirQualityFake;
using vesko::test::CapturedMapFixture;

namespace {

class ViewMapDustTest : public CapturedMapFixture {};

// Keeps every dispatcher worker busy until released, so that work queued meanwhile waits: a test can then
// act while a map's pictures are still being made.
class WorkersHeld {
public:
    WorkersHeld() {
        for (int w = 0; w < HProcManager::MAX_THREAD_COUNT; ++w)
            HProcManager::RunInThread(
                [hold = m_hold] {
                    while (*hold) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                },
                0, 0, "held", w);
    }
    ~WorkersHeld() { Release(); }
    WorkersHeld(const WorkersHeld&) = delete;
    WorkersHeld& operator=(const WorkersHeld&) = delete;
    void Release() { *m_hold = false; }

private:
    // Shared with the workers, which may look at it once more after the holder is gone.
    std::shared_ptr<std::atomic<bool>> m_hold = std::make_shared<std::atomic<bool>>(true);
};

// A position to a ten-thousandth of a degree: the map keeps single precision, the stations are further apart.
std::pair<long, long> Rounded(double a_dLat, double a_dLng) {
    return {std::lround(a_dLat * 1e4), std::lround(a_dLng * 1e4)};
}

// The stations' positions in the order the pass takes their rows.
std::vector<std::pair<long, long>> RowOrder(ViewMapDust& a_view) {
    std::vector<std::pair<long, long>> out;
    for (int i = 0; i < a_view.m_data.Count(); ++i)
        if (const HKeyValueDataNode::Ptr row = a_view.m_data[i])
            out.push_back(Rounded(std::stod(row->FindChild("lat")->Value()),
                                  std::stod(row->FindChild("lon")->Value())));
    return out;
}

// The markers' positions in the order they were added.
std::vector<std::pair<long, long>> AddedOrder(const std::vector<phone::MapViewProbe::Marker>& a_markers) {
    std::vector<phone::MapViewProbe::Marker> markers = a_markers;
    std::sort(markers.begin(), markers.end(), [](const auto& a, const auto& b) {
        return std::stoi(a.id.substr(1)) < std::stoi(b.id.substr(1));
    });
    std::vector<std::pair<long, long>> out;
    for (const auto& m : markers) out.push_back(Rounded(m.position.lat, m.position.lng));
    return out;
}

std::string Shortest(double a_d) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, a_d);
    return std::string(buffer, r.ptr);
}

}  // namespace

TEST(MarkerDustTest, IndexBandsFollowTheWholeNumberOfTheText) {
    const std::map<std::string, int> cases{{"0", 0},   {"50", 0},  {"51", 1},  {"100", 1}, {"101", 2},
                                           {"150", 2}, {"151", 3}, {"200", 3}, {"201", 4}, {"300", 4},
                                           {"301", 5}, {"999", 5}, {"-", 0},   {"", 0},    {"abc", 0}};
    for (const auto& [aqi, band] : cases) EXPECT_EQ(MarkerDust::BandOf(aqi), band) << aqi;
}

TEST(MarkerDustTest, FeedTextsAndBounds) {
    EXPECT_EQ(ViewMapDust::CitySnippet("Seoul (Jung-gu)"), "Jung-gu");
    EXPECT_EQ(ViewMapDust::CitySnippet("Busan"), "Busan");
    EXPECT_EQ(ViewMapDust::CitySnippet("A (B (C))"), "B (C");
    const HKeyValueData feed = HKeyValueData::FromJsonString(AirQualityFake::FeedBody("42", "17", "Seoul"));
    EXPECT_EQ(ViewMapDust::ReadingsTitle(feed), "pm10 : 42   pm25 : 17");
    EXPECT_EQ(ViewMapDust::ReadingsTitle(HKeyValueData::FromJsonString(R"({"data":{"city":{"name":"x"}}})")),
              std::nullopt)
        << "no readings: the title stays empty";
    EXPECT_EQ(ViewMapDust::BoundsText({{37.5, 126.875}, {37.625, 127}}), "37.5,126.875,37.625,127");
    EXPECT_EQ(ViewMapDust::BoundsText({{-0.00001, 1e-7}, {0.5, 2}}), "-0.00001,0.0000001,0.5,2")
        << "never in exponent form";
}

TEST_F(ViewMapDustTest, TheFirstStopAsksAndLaterStopsAskOnlyFromTheDistanceOn) {
    engine::LogCapture log;
    air.SetStations(Grid(kDefault, 3));
    ViewMapDust* view = OpenDust();
    ASSERT_NE(view, nullptr);
    std::vector<test::RecordedRequest> queries = DustQueries();
    ASSERT_EQ(queries.size(), 1u) << "the first stop always asks";
    const std::optional<phone::LatLngBounds> region = view->_map->VisibleRegion();
    ASSERT_TRUE(region);
    EXPECT_EQ(queries[0].Query("latlng"), ViewMapDust::BoundsText(*region));
    EXPECT_TRUE(std::regex_match(queries[0].Query("latlng").value_or(""),
                                 std::regex(R"(-?\d+(\.\d+)?(,-?\d+(\.\d+)?){3})")));
    EXPECT_EQ(queries[0].Query("token"), test::AppServer::kAirToken);
    EXPECT_EQ(Markers(view).size(), 3u);

    const phone::LatLng first = view->m_ltLatLngList[0];
    const phone::LatLng near = North(first, 1500);
    PanTo(view, near);
    EXPECT_EQ(DustQueries().size(), 1u) << "closer than the distance";

    // Exactly the distance away: the distance is set to the measured one, which the frame compares against.
    const phone::LatLng far = North(first, 4000);
    SetDistance(Shortest(HUtil::distance(far.lat, far.lng, first.lat, first.lng)));
    PanTo(view, far);
    EXPECT_EQ(DustQueries().size(), 2u) << "exactly the distance";

    // A refused request gives its point back: the next stop there asks again.
    server.OverridePublic(test::AppServer::PublicService::DustMap, test::ScriptedReply{500, "down"});
    SetDistance("3000");
    const phone::LatLng other = North(first, 20000);
    PanTo(view, other);
    ASSERT_EQ(DustQueries().size(), 3u);
    for (const auto& point : view->m_ltLatLngList) EXPECT_FALSE(point == other);
    for (const char* secret : {test::AppServer::kAirToken, "token="})
        EXPECT_FALSE(log.Contains(secret)) << secret;
}

TEST_F(ViewMapDustTest, TwentyThreeStationsComeInBatchesOfTenTenAndThree) {
    air.SetStations(Grid(kDefault, 23));
    ViewMapDust* view = Push<ViewMapDust>("ViewMapDust");
    ASSERT_NE(view, nullptr);
    std::vector<size_t> counts;
    ASSERT_TRUE(world.StepUntil([&] {
        if (view->_map) {
            const size_t n = Markers(view).size();
            if (counts.empty() || counts.back() != n) counts.push_back(n);
        }
        return Settled(view) && !view->m_ltLatLngList.empty();
    }));
    EXPECT_EQ(counts, (std::vector<size_t>{0, 10, 20, 23}));
    std::set<std::pair<double, double>> at;
    for (const auto& m : Markers(view)) {
        at.insert({m.position.lat, m.position.lng});
        EXPECT_TRUE(m.iconName.empty() && m.textureWidth == 96 && m.textureHeight == 96) << "a captured icon";
        EXPECT_EQ(m.title, "");
        EXPECT_FLOAT_EQ(m.alpha, 0.8f);
        EXPECT_FLOAT_EQ(m.zIndex, 1);
        EXPECT_TRUE(m.flat);
        EXPECT_EQ(m.anchor, (phone::IconAnchor{0.5f, 0.5f}));
    }
    EXPECT_EQ(at.size(), 23u) << "each station once";
    EXPECT_EQ(view->FailedCaptures(), 0);
    EXPECT_FALSE(view->_CaptureArea->object().activeSelf()) << "hidden after the pass";
}

TEST_F(ViewMapDustTest, TwoRepliesRunTheirPassesOneAfterTheOther) {
    air.SetStations({});
    ViewMapDust* view = OpenDust();
    ASSERT_NE(view, nullptr);
    // Twelve stations around each of two far stops, three of them in both replies' bounds.
    std::vector<AirQualityFake::Station> stations = Grid(North(kDefault, 9000), 12, 1);
    const std::vector<AirQualityFake::Station> second = Grid(North(kDefault, 9600), 12, 10);
    stations.insert(stations.end(), second.begin(), second.end());
    air.SetStations(stations);
    air.HoldStations(true);
    phone::MapViewProbe::GestureMove(*view->_map, North(kDefault, 9000), view->m_fInitZoom);
    ASSERT_TRUE(world.StepUntil([&] { return DustQueries().size() == 2u; }));
    SetDistance("100");
    phone::MapViewProbe::GestureMove(*view->_map, North(kDefault, 9600), view->m_fInitZoom);
    ASSERT_TRUE(world.StepUntil([&] { return DustQueries().size() == 3u; }));
    air.HoldStations(false);
    server.loopback().Release();
    // Whether the second pass starts while the first still runs depends on when the two replies arrive;
    // either way the passes take turns, and the end is the same: every station once.
    ASSERT_TRUE(world.StepUntil([&] {
        EXPECT_LE(view->RunningPasses(), 2);
        return Settled(view);
    }));
    const auto markers = Markers(view);
    std::set<std::pair<double, double>> at;
    for (const auto& m : markers) at.insert({m.position.lat, m.position.lng});
    EXPECT_EQ(static_cast<int>(markers.size()), view->m_data.Count());
    EXPECT_EQ(at.size(), markers.size()) << "no station twice";
    EXPECT_GE(markers.size(), 15u);
    EXPECT_EQ(view->FailedCaptures(), 0);
}

TEST_F(ViewMapDustTest, ClosingTheMapMidPassEndsIt) {
    air.SetStations(Grid(kDefault, 23));
    ViewMapDust* view = Push<ViewMapDust>("ViewMapDust");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(world.StepUntil([&] { return view->_map && Markers(view).size() == 10u; }));
    std::shared_ptr<phone::MapView> map = view->_map;
    view->OnBtnBack();
    ui.StepFrames(10);
    EXPECT_EQ(ViewMapDust::current(), nullptr);
    EXPECT_TRUE(map->dismissed());
    EXPECT_LE(phone::MapViewProbe::Markers(*map).size(), 10u);
}

// The captures' pictures are made on a worker: batches still being made when the map is covered are added
// once it shows again, in the order of their rows, and those of a map closed meanwhile are dropped.
TEST_F(ViewMapDustTest, PicturesStillBeingMadeWhenTheMapIsCoveredOrClosed) {
    air.SetStations(Grid(kDefault, 23));
    ViewMapDust* view = Push<ViewMapDust>("ViewMapDust");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(world.StepUntil([&] { return view->RunningPasses() > 0 && view->m_data.Count() == 23; }));
    {
        // Queued before any batch is captured, the holds are what the workers take first.
        WorkersHeld held;
        ASSERT_TRUE(world.StepUntil([&] { return view->PreparingBatches() > 0; }));
        ASSERT_LT(Markers(view).size(), 23u);
        nav->PushView("ViewEpidemic");
        ASSERT_TRUE(world.StepUntil([&] { return view->RunningPasses() == 0; })) << "covered: the pass stops";
        EXPECT_GT(view->PreparingBatches(), 0);
        held.Release();
        ASSERT_TRUE(world.StepUntil([] { return CapturedMarkerMap::BatchesOnWorkers() == 0; }));
    }
    ASSERT_LT(Markers(view).size(), 23u) << "nothing is added while covered";
    nav->PopView("ViewEpidemic", true);
    ASSERT_TRUE(world.StepUntil([&] { return Settled(view) && view->PreparingBatches() == 0; }));
    EXPECT_EQ(AddedOrder(Markers(view)), RowOrder(*view)) << "every station once, in the order of its row";
    EXPECT_EQ(view->FailedCaptures(), 0);

    // Closed while a batch is on a worker: the batch is made and dropped, nothing reaches the closed map.
    air.SetStations(Grid(North(kDefault, 9000), 12, 100));
    std::shared_ptr<phone::MapView> map = view->_map;
    const size_t before = Markers(view).size();
    phone::MapViewProbe::GestureMove(*view->_map, North(kDefault, 9000), view->m_fInitZoom);
    // The held workers would also hold the reply's reading: they are held once its pass has started.
    ASSERT_TRUE(world.StepUntil([&] { return view->RunningPasses() > 0 && view->m_data.Count() == 35; }));
    {
        WorkersHeld held;
        ASSERT_TRUE(world.StepUntil([&] { return view->PreparingBatches() > 0; }));
        view->OnBtnBack();
        ASSERT_TRUE(world.StepUntil([] { return ViewMapDust::current() == nullptr; }));
        held.Release();
        ASSERT_TRUE(world.StepUntil([] { return CapturedMarkerMap::BatchesOnWorkers() == 0; }));
    }
    // The batch is made and nothing of the closed screen is left to add it: the map keeps what it had.
    ASSERT_TRUE(world.StepUntil([&] { return map->dismissed(); }));
    EXPECT_EQ(phone::MapViewProbe::Markers(*map).size(), before);
}

TEST_F(ViewMapDustTest, ACapturedIconTakesItsOutlineFromTheWidgetPicture) {
    // One station in the middle of the map, red band.
    air.SetStations({{"7", kDefault.lat, kDefault.lng, "180", true}});
    ViewMapDust* view = OpenDust();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Markers(view).size(), 1u);
    ui.StepFrames(3);
    const std::shared_ptr<engine::Texture2D> shot = engine::ReadScreen(engine::TextureFormat::RGBA32);
    ASSERT_TRUE(shot);
    double x = 0, y = 0;
    phone::MapViewProbe::PixelOf(*view->_map, Markers(view)[0].position, x, y);
    const phone::MapRect rect = phone::MapViewProbe::Rect(*view->_map);
    // Screen pixels from the lower-left corner.
    const int cx = rect.x + static_cast<int>(x), cy = shot->height() - (rect.y + static_cast<int>(y)) - 1;
    // Below the index text, inside the disc.
    const engine::Color32 centre = engine::ToColor32(shot->GetPixel(cx, cy - 34));
    const engine::Color32 corner = engine::ToColor32(shot->GetPixel(cx - 46, cy + 46));
    const engine::Color32 beside = engine::ToColor32(shot->GetPixel(cx - 80, cy));
    // The band's red at 0.8 over the map in the middle; the disc's clear corner shows the map as beside it.
    EXPECT_GT(centre.r, 150);
    EXPECT_LT(centre.g, 140);
    EXPECT_NEAR(corner.r, beside.r, 12);
    EXPECT_NEAR(corner.g, beside.g, 12);
    EXPECT_NEAR(corner.b, beside.b, 12);
}

TEST_F(ViewMapDustTest, ATapAsksForTheReadingsOnceAndPutsThemIntoTheWindow) {
    air.SetStations({{"7", kDefault.lat + 0.02, kDefault.lng, "42", true},
                     {"8", kDefault.lat - 0.02, kDefault.lng, "77", true}});
    air.AddFeed({kDefault.lat + 0.02, kDefault.lng, AirQualityFake::FeedBody("42", "17", "Seoul (Jung-gu)")});
    air.AddFeed({kDefault.lat - 0.02, kDefault.lng, R"({"status":"ok","data":{"city":{"name":"Nowhere"}}})"});
    ViewMapDust* view = OpenDust();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Markers(view).size(), 2u);
    auto marker = [&](double a_dLat) {
        for (const auto& m : Markers(view))
            if (std::abs(m.position.lat - a_dLat) < 1e-4) return m;
        return phone::MapViewProbe::Marker{};
    };
    const std::string id = marker(kDefault.lat + 0.02).id;
    ASSERT_TRUE(phone::MapViewProbe::TapMarker(*view->_map, id));
    ASSERT_TRUE(world.StepUntil([&] { return !marker(kDefault.lat + 0.02).title.empty(); }));
    EXPECT_EQ(FeedQueries().size(), 1u);
    EXPECT_EQ(marker(kDefault.lat + 0.02).title, "pm10 : 42   pm25 : 17");
    EXPECT_EQ(marker(kDefault.lat + 0.02).snippet, "Jung-gu");

    ASSERT_TRUE(phone::MapViewProbe::TapMarker(*view->_map, id));
    ui.StepFrames(20);
    EXPECT_EQ(FeedQueries().size(), 1u) << "the readings are there";
    const auto window = phone::MapViewProbe::OpenWindow(*view->_map);
    ASSERT_TRUE(window) << "the tap is left to the view, which opens the window";
    EXPECT_EQ(window->title, "pm10 : 42   pm25 : 17");
    EXPECT_EQ(window->snippet, "Jung-gu");

    // A feed without readings leaves the title empty, so a second tap asks again.
    const std::string other = marker(kDefault.lat - 0.02).id;
    view->_map->HideInfoWindow();
    ui.StepFrames(3);
    engine::LogCapture log;
    ASSERT_TRUE(phone::MapViewProbe::TapMarker(*view->_map, other));
    ASSERT_TRUE(world.StepUntil([&] { return FeedQueries().size() == 2u; }));
    // The reply is read off the frame: the title is looked at once the feed has been taken.
    ASSERT_TRUE(world.StepUntil([&] { return log.Contains("Station feed without readings"); }));
    EXPECT_EQ(marker(kDefault.lat - 0.02).title, "");
    ASSERT_TRUE(phone::MapViewProbe::TapMarker(*view->_map, other));
    ASSERT_TRUE(world.StepUntil([&] { return FeedQueries().size() == 3u; }));
}

// A station's reading is the server's: on its marker it shows as typed, whatever tags it holds.
TEST_F(ViewMapDustTest, TheMarkersShowTheServersReadingsAsTyped) {
    std::vector<test::AirQualityFake::Station> stations = Grid(kDefault, 3);
    for (size_t i = 0; i < stations.size(); ++i) stations[i].aqi = test::HostileTexts()[i];
    air.SetStations(stations);
    ViewMapDust* view = OpenDust();
    ASSERT_NE(view, nullptr);
    ui.StepFrames(2);
    for (const std::string& hostile : test::HostileTexts())
        EXPECT_TRUE(test::ShowsAsTypedUnder(&view->object(), hostile)) << hostile;
}
