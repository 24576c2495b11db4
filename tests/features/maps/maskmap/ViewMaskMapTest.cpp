/*
 * Drives the mask-stock map against a fake store service and reads the result through a probe of
 * the map view. Opening the view or stopping the camera somewhere new sends a query around that
 * point; the reply is merged into m_data by store code, sorted by level, and drawn by a pass that
 * gives each marker its row's place as z-index. Markers can be read reliably once queries, passes
 * and the marker lock are all idle. Some tests hand replies straight to OnReply to control the
 * merge. Clock, language and app values are shared state, so they are set before a view opens.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "features/maps/maskmap/MaskStock.h"
#include "features/maps/maskmap/ViewMaskMap.h"
#include "framework/core/data/HParams.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/screens/ViewWeb.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "tests/features/maps/captured/CapturedMapFixture.h"
#include "tests/support/HostileText.h"

using namespace vesko;
using vesko::test::MaskStockFake;

namespace {

class ViewMaskMapTest : public test::CapturedMapFixture {
protected:
    ViewMaskMapTest() {
        mask.Install(server);
        AppData::current().appValue.SetChild(ViewMaskMap::kDistanceKey, "3000");
    }
    // Opens the map and waits for its first query. Ready alone is not enough, as it can also hold
    // before a query has gone out; a non-empty m_ltLatLngList shows that a point was asked for. A
    // refused query gives its point back and leaves that list empty, so a test of a refusal has to
    // push the view itself.
    ViewMaskMap* Open(std::optional<phone::LatLng> a_start = std::nullopt) {
        HParams params;
        if (a_start) params.SetDouble("Lat", a_start->lat).SetDouble("Lng", a_start->lng);
        nav->PushView("ViewMaskMap", std::move(params));
        world.engine.StepFrame();
        ViewMaskMap* view = ViewMaskMap::current();
        if (!view) {
            ADD_FAILURE() << "no map";
            return nullptr;
        }
        if (!world.StepUntil([&] { return !view->m_ltLatLngList.empty() && Ready(view); }))
            ADD_FAILURE() << "the first query never settled";
        return view;
    }
    // Idle means the map exists, no query is open, no marker pass runs and the lock for adding
    // markers is free. A reply can have arrived while its markers are still being added over later
    // frames, so the query count alone would be too early.
    static bool Ready(ViewMaskMap* a_view) {
        return a_view->_map && a_view->OpenQueries() == 0 && a_view->RunningPasses() == 0 &&
               !a_view->m_lockAddMarkers.Held();
    }
    // Moves the camera as a finger would and waits for whatever follows. The three frames give the
    // view time to notice the stop and send a query, since Ready can still hold from before the
    // move. The asserts here leave just this helper, not the calling test.
    void Stop(ViewMaskMap* a_view, phone::LatLng a_at) {
        phone::MapViewProbe::GestureMove(*a_view->_map, a_at, a_view->m_fInitZoom);
        ui.StepFrames(3);
        ASSERT_TRUE(world.StepUntil([&] { return Ready(a_view); }));
        ui.StepFrames(2);
    }
    // Titles are the keys, so stores with the same name would fold into one entry; the tests give
    // their stores different names. Indexing the result with a missing title yields a default
    // marker and not an error.
    static std::map<std::string, phone::MapViewProbe::Marker> ByTitle(ViewMaskMap* a_view) {
        std::map<std::string, phone::MapViewProbe::Marker> out;
        for (auto& m : phone::MapViewProbe::Markers(*a_view->_map)) out[m.title] = m;
        return out;
    }
    static std::string TextOf(ViewMaskMap* a_view, const char* a_szName) {
        engine::Text* text = a_view->Texts[a_szName];
        return text ? text->text() : "<none>";
    }
    std::vector<test::RecordedRequest> Queries() const {
        return server.RequestsTo(test::AppServer::kMaskStoresPath);
    }

    MaskStockFake mask;
};

}  // namespace

TEST(MaskStockTest, LevelsKindsAndTexts) {
    struct Level {
        const char* remain;
        int level;
        const char* marker;
        const char* panel;
    };
    // The words "break" and "" share level 0 with "empty", and so its place in the stacking, but
    // they have a different marker text and no panel text.
    for (const Level& c : {Level{"plenty", 3, "100개이상", "<color=#00DB75>100개이상</color>"},
                           Level{"some", 2, "30-99개", "<color=#FFC900>30-99개</color>"},
                           Level{"few", 1, "2-29개", "<color=#FF0028>2-29개</color>"},
                           Level{"empty", 0, "0-1개", "<color=#A2A3A6>0-1개</color>"},
                           Level{"break", 0, "0개", ""}, Level{"", 0, "0개", ""}}) {
        const maskmap::StockLevel stock = maskmap::StockOf(c.remain);
        EXPECT_EQ(stock.level, c.level) << c.remain;
        EXPECT_EQ(stock.markerText, c.marker) << c.remain;
        EXPECT_EQ(stock.panelText, c.panel) << c.remain;
    }
    EXPECT_EQ(maskmap::KindName("01"), "약국");
    EXPECT_EQ(maskmap::KindName("02"), "우체국");
    EXPECT_EQ(maskmap::KindName("03"), "농협");
    EXPECT_EQ(maskmap::KindName("04"), "");
    // 40 m would round to 0.0km, so the text has a floor of 0.1km; 1234 m is 1.234 km and shows as
    // 1.2km.
    EXPECT_EQ(maskmap::StoreNameText("가게", 40), "가게\t<color=#9C9C9C><size=42>0.1km</size></color>");
    EXPECT_EQ(maskmap::StoreNameText("가게", 1234), "가게\t<color=#9C9C9C><size=42>1.2km</size></color>");
    EXPECT_EQ(maskmap::NullToDash("null 1-2 null"), "- 1-2 -");
    HKeyValueData row = HKeyValueData::FromJsonString(R"({"name":"A/B?C 약국","lat":"37.5","lng":"127.25"})");
    // The name is percent-encoded because a raw slash or question mark would end the path part it
    // sits in, and a space or Korean letter can't stand in a URL as it is. The coordinates follow
    // as the row's own text, split by commas.
    EXPECT_EQ(ViewMaskMap::DirectionsLink("https://maps.example", *row.ToKeyValueDataNode()),
              "https://maps.example/link/to/A%2FB%3FC%20%EC%95%BD%EA%B5%AD,37.5,127.25");
    EXPECT_EQ(ViewMaskMap::DirectionsLink("", *row.ToKeyValueDataNode()), "");
}

TEST_F(ViewMaskMapTest, TheRequestAndTheCircleReadTheDistance) {
    struct Case {
        const char* distance;
        const char* m;
        double circle;
    };
    // 2500.5 tells the two readings apart: the request carries the whole number 2501, while the
    // circle keeps the half metre.
    for (const Case& c : {Case{"3000", "3000", 3000}, Case{"2500.5", "2501", 2500.5}}) {
        SCOPED_TRACE(c.distance);
        AppData::current().appValue.SetChild(ViewMaskMap::kDistanceKey, c.distance);
        const size_t before = Queries().size();
        ViewMaskMap* view = Open();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(Queries().size(), before + 1);
        const test::RecordedRequest q = Queries().back();
        EXPECT_EQ(q.method, "GET");
        std::vector<std::string> names;
        for (const auto& [name, value] : q.query) names.push_back(name);
        EXPECT_EQ(names, (std::vector<std::string>{"lat", "lng", "m", "pt", "app_ver", "api_ver"}));
        EXPECT_EQ(q.Query("m"), c.m);
        const auto circles = phone::MapViewProbe::Circles(*view->_map);
        ASSERT_EQ(circles.size(), 1u);
        EXPECT_DOUBLE_EQ(circles[0].options.radiusMetres, c.circle);
        EXPECT_EQ(circles[0].options.fill, (engine::Color32{0, 0, 100, 25}));
        EXPECT_EQ(phone::MapViewProbe::SwitchesOf(*view->_map).myLocation, true);
        EXPECT_FLOAT_EQ(view->_map->Camera().zoom, 16);
        // The view has to be gone before the next case, or current() could still hand back this
        // one with the old distance.
        view->OnBtnBack();
        ASSERT_TRUE(world.StepUntil([] { return ViewMaskMap::current() == nullptr; }));
    }
}

TEST_F(ViewMaskMapTest, MarkersStackByStockAndKeepItAfterEveryMerge) {
    const phone::LatLng at = kDefault;
    // One store for each of levels 2, 1 and 0, the last with a stock word and a kind that are not
    // known. The other two lack a code or a position: without a code a store has no key to be
    // merged under.
    mask.SetStores({MaskStockFake::Store("S1", "Some", at.lat + 0.001, at.lng, "some", "01"),
                    MaskStockFake::Store("F1", "Few", at.lat, at.lng + 0.001, "few", "02"),
                    MaskStockFake::Store("X1", "Odd", at.lat - 0.001, at.lng, "restocking", "07"),
                    R"({"name":"no code","lat":37.53,"lng":126.96,"remain_stat":"some"})",
                    R"({"code":"NP","name":"no place","remain_stat":"some"})"});
    ViewMaskMap* view = Open();
    ASSERT_NE(view, nullptr);
    auto markers = ByTitle(view);
    ASSERT_EQ(markers.size(), 3u) << "stores without a code or a position get none";
    EXPECT_EQ(markers["Some"].iconName, "map_marker_mask_2.png");
    EXPECT_EQ(markers["Some"].snippet, "약국|30-99개");
    EXPECT_EQ(markers["Few"].iconName, "map_marker_mask_1.png");
    EXPECT_EQ(markers["Few"].snippet, "우체국|2-29개");
    EXPECT_EQ(markers["Odd"].iconName, "map_marker_mask_0.png");
    EXPECT_EQ(markers["Odd"].snippet, "|0개");
    EXPECT_FLOAT_EQ(markers["Some"].alpha, 0.88f);
    EXPECT_EQ(markers["Some"].anchor, (phone::IconAnchor{0.5f, 1.0f})) << "the view's default anchor";
    EXPECT_EQ(markers["Some"].infoWindowAnchor, (phone::IconAnchor{0.5f, 0.5f}));
    EXPECT_GT(markers["Some"].zIndex, markers["Few"].zIndex);
    EXPECT_GT(markers["Few"].zIndex, markers["Odd"].zIndex);

    // Far enough for a second query, with its circle reaching back to the first stores.
    mask.SetStores({MaskStockFake::Store("S1", "Some", at.lat + 0.001, at.lng, "some", "01"),
                    MaskStockFake::Store("P1", "Plenty", at.lat + 0.002, at.lng, "plenty", "03"),
                    MaskStockFake::Store("E1", "Empty", at.lat + 0.003, at.lng, "empty", "01"),
                    R"({"code":"NP2","name":"no place 2","remain_stat":"plenty"})"});
    Stop(view, North(at, 3100));
    EXPECT_EQ(view->m_data.FindChild("NP2"), nullptr)
        << "a later reply's store without a position is dropped";
    ASSERT_EQ(Queries().size(), 2u);
    markers = ByTitle(view);
    // Some, Few and Odd stay from the first reply, and Plenty and Empty are added. S1 comes in
    // both replies under the same code and gets no second marker.
    ASSERT_EQ(markers.size(), 5u);
    for (const char* earlier : {"Some", "Few", "Odd", "Empty"})
        EXPECT_GT(markers["Plenty"].zIndex, markers[earlier].zIndex) << earlier;
    // Every marker's z-index is its row's place after the last sort.
    for (int i = 0; i < view->m_data.Count(); ++i) {
        const auto& row = *view->m_data[i];
        const std::string title = row.FindChild("name")->Value();
        EXPECT_FLOAT_EQ(markers[title].zIndex, static_cast<float>(i)) << title;
        EXPECT_EQ(row.FindChild("zindex")->Value(), std::to_string(i));
    }
    EXPECT_EQ(markers["Plenty"].snippet, "농협|100개이상");
}

TEST_F(ViewMaskMapTest, ATapEnlargesOneMarkerFillsThePanelAndIsConsumed) {
    AppData::current().appValue.SetChild("MASK_MAP_INFO_URL", "");
    // A degree of latitude is about 111 km, so 0.00036 degrees is about 40 m and 0.0111 about 1.23
    // km: the 0.1km and 1.2km shown below. The null texts in the address and the time test the
    // change to a dash.
    mask.SetStores({MaskStockFake::Store("A", "Near", kDefault.lat + 0.00036, kDefault.lng, "few", "01",
                                         "서울 null 1", "null"),
                    MaskStockFake::Store("B", "Far", kDefault.lat - 0.0111, kDefault.lng, "break", "02")});
    ViewMaskMap* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->m_layoutMarketInfo.Get(), nullptr);
    EXPECT_FALSE(view->m_layoutMarketInfo->object().activeSelf()) << "hidden until the first tap";
    const float heightBefore = view->_MapFrame->rect().height;
    auto markers = ByTitle(view);
    // A marker keeps its id when its icon changes, so ids read once serve for the later taps as
    // well.
    const std::string near = markers["Near"].id, far = markers["Far"].id;

    ASSERT_TRUE(phone::MapViewProbe::TapMarker(*view->_map, near));
    ui.StepFrames(4);
    EXPECT_EQ(ByTitle(view)["Near"].iconName, "map_marker_mask_1b.png");
    EXPECT_FALSE(phone::MapViewProbe::OpenWindow(*view->_map)) << "the tap is consumed";
    EXPECT_TRUE(view->m_layoutMarketInfo->object().activeSelf());
    EXPECT_EQ(TextOf(view, "Text_StoreName"), "Near\t<color=#9C9C9C><size=42>0.1km</size></color>");
    EXPECT_EQ(TextOf(view, "Text_StoreAddr"), "서울 - 1");
    EXPECT_EQ(TextOf(view, "Text_Amount"), "<color=#FF0028>2-29개</color>");
    EXPECT_EQ(TextOf(view, "Text_update"), "-");
    EXPECT_LT(view->_MapFrame->rect().height, heightBefore) << "the panel takes its place below the map";
    // The new frame height alone isn't enough: the map's own rectangle has to be placed again to
    // match it, once for the one change of height.
    EXPECT_EQ(view->m_nPanelPlacements, 1);
    EXPECT_EQ(phone::MapViewProbe::Rect(*view->_map),
              MapFrame::RectTransformToScreenSpace(*view->_MapFrame.Get()));

    ASSERT_TRUE(phone::MapViewProbe::TapMarker(*view->_map, far));
    ui.StepFrames(4);
    markers = ByTitle(view);
    EXPECT_EQ(markers["Near"].iconName, "map_marker_mask_1.png") << "the first one back to normal";
    EXPECT_EQ(markers["Far"].iconName, "map_marker_mask_0b.png");
    EXPECT_EQ(TextOf(view, "Text_StoreName"), "Far\t<color=#9C9C9C><size=42>1.2km</size></color>");
    // The word "break" has no panel text, so the line must be emptied and not keep the first
    // store's amount.
    EXPECT_EQ(TextOf(view, "Text_Amount"), "");
    EXPECT_EQ(TextOf(view, "Text_update"), "2020/03/10 09:30:00");
    ASSERT_TRUE(phone::MapViewProbe::TapMarker(*view->_map, far));
    ui.StepFrames(4);
    EXPECT_EQ(ByTitle(view)["Far"].iconName, "map_marker_mask_0b.png") << "the same one twice stays enlarged";
    EXPECT_EQ(view->m_ltBigMarkers.size(), 1u);
    EXPECT_EQ(view->m_nPanelPlacements, 1) << "re-placed once, when the panel changed the height";
}

TEST_F(ViewMaskMapTest, TheRuleLineFollowsTheWeekdayOrTheAppValueAndTheInfoButtonItsAddress) {
    struct Case {
        int day;  // December 2026: the 14th is a Monday
        const char* starts;
    };
    for (const Case& c :
         {Case{14, "[마스크 5부제] 월요일 : 출생년도 끝자리 1,6"}, Case{15, "[마스크 5부제] 화요일"},
          Case{16, "[마스크 5부제] 수요일"}, Case{17, "[마스크 5부제] 목요일"},
          Case{18, "[마스크 5부제] 금요일 : 출생년도 끝자리 5,0"}, Case{19, "[5부제] 토·일요일"},
          Case{20, "[5부제] 토·일요일"}}) {
        SCOPED_TRACE(c.day);
        // The clock is set before the view is pushed, since the text is checked after a single
        // frame. The day is captured by value, so the clock doesn't hold a reference to the loop
        // variable.
        HTime::SetNow([d = c.day] { return DateTime(2026, 12, d, 10, 0, 0); });
        nav->PushView("ViewMaskMap");
        world.engine.StepFrame();
        ViewMaskMap* view = ViewMaskMap::current();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(TextOf(view, "Mask5Info").rfind(c.starts, 0), 0u) << TextOf(view, "Mask5Info");
        EXPECT_FALSE(view->Buttons["BtnInfo"]->object().activeSelf()) << "no information address";
        view->OnBtnBack();
        ASSERT_TRUE(world.StepUntil([] { return ViewMaskMap::current() == nullptr; }));
    }
    // An English user reads the rota in English.
    Language::SetLANGUAGE_TYPE(1);
    HTime::SetNow([] { return DateTime(2026, 12, 14, 10, 0, 0); });
    nav->PushView("ViewMaskMap");
    world.engine.StepFrame();
    ASSERT_NE(ViewMaskMap::current(), nullptr);
    EXPECT_EQ(TextOf(ViewMaskMap::current(), "Mask5Info"), Language::GetString("maskmap_rule_1"));
    EXPECT_EQ(TextOf(ViewMaskMap::current(), "Mask5Info").rfind("[Mask rota] Monday", 0), 0u);
    ViewMaskMap::current()->OnBtnBack();
    ASSERT_TRUE(world.StepUntil([] { return ViewMaskMap::current() == nullptr; }));
    // The language is shared, so it is put back before the app value is tried. The clock still
    // says Monday, which shows that the app value wins over the rota.
    Language::SetLANGUAGE_TYPE(0);
    AppData::current().appValue.SetChild("MASK_MAP_TEXT", "오늘은 누구나 살 수 있습니다");
    AppData::current().appValue.SetChild("MASK_MAP_INFO_URL", "https://info.example/mask");
    nav->PushView("ViewMaskMap");
    world.engine.StepFrame();
    ViewMaskMap* view = ViewMaskMap::current();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(TextOf(view, "Mask5Info"), "오늘은 누구나 살 수 있습니다");
    ASSERT_TRUE(view->Buttons["BtnInfo"]->object().activeSelf());
    ui.StepFrames(5);
    ASSERT_TRUE(ui.Tap(view->Buttons["BtnInfo"]->object()));
    ASSERT_TRUE(world.StepUntil([&] {
        HView* top = nav->GetCurView();
        return top && top->object().GetComponent<ViewWeb>() != nullptr;
    }));
    EXPECT_EQ(nav->GetCurView()->Params.GetString("LoadUrl").value_or(""), "https://info.example/mask");
}

TEST_F(ViewMaskMapTest, ARefusalOrAFailureDrawsNothingAndTheSamePlaceIsAskedAgain) {
    mask.SetError("too many requests");
    // Pushed by hand because Open waits for a held point, which a refused query gives back.
    nav->PushView("ViewMaskMap");
    world.engine.StepFrame();
    ViewMaskMap* view = ViewMaskMap::current();
    ASSERT_NE(view, nullptr);
    // The request count comes first, as Ready can hold before the query has been sent.
    ASSERT_TRUE(world.StepUntil([&] { return Queries().size() == 1u && Ready(view); }));
    ui.StepFrames(3);
    EXPECT_TRUE(phone::MapViewProbe::Markers(*view->_map).empty());
    EXPECT_TRUE(view->m_ltLatLngList.empty()) << "the refused point is given back";
    mask.SetError("");
    mask.SetStores({MaskStockFake::Store("A", "Here", kDefault.lat, kDefault.lng, "some")});
    // Ten metres is nothing beside the 3000 m radius. A query goes out from there because the
    // first point is no longer held; had it stayed, this spot would count as already asked.
    Stop(view, North(kDefault, 10));
    EXPECT_EQ(Queries().size(), 2u) << "the same place asked again";
    EXPECT_EQ(ByTitle(view).size(), 1u);

    // The status is 200, so the failure has to come from reading the body.
    server.OverridePublic(test::AppServer::PublicService::MaskStock,
                          test::ScriptedReply{200, "<html>busy</html>"});
    Stop(view, North(kDefault, 8000));
    EXPECT_EQ(Queries().size(), 3u);
    // Puts the fake back in place of the scripted reply. The next stop is 10 m from the failed
    // one, so a fourth query shows that this point was given back too.
    mask.Install(server);
    Stop(view, North(kDefault, 8010));
    EXPECT_EQ(Queries().size(), 4u) << "a reply that is no JSON is a failed query";
}

TEST_F(ViewMaskMapTest, BothStartArgumentsGiveTheStartAndOneZeroUsesThePosition) {
    const phone::LatLng there{35.1796, 129.0756};
    ViewMaskMap* view = Open(there);
    ASSERT_NE(view, nullptr);
    EXPECT_NEAR(view->_map->Camera().target.lat, there.lat, 1e-6);
    EXPECT_NEAR(view->m_ltLatLngList[0].lng, there.lng, 1e-6);
    view->OnBtnBack();
    ASSERT_TRUE(world.StepUntil([] { return ViewMaskMap::current() == nullptr; }));
    // A longitude of 0 makes the whole pair unusable: the latitude 35.1796 is dropped with it, and
    // the camera goes to kDefault instead of mixing the two.
    view = Open(phone::LatLng{there.lat, 0});
    ASSERT_NE(view, nullptr);
    EXPECT_NEAR(view->_map->Camera().target.lat, kDefault.lat, 1e-4);
}

// A merge sets the stacking of every earlier marker before any new one comes; the new ones then come over
// several frames, from the top of the stacking down, and end with every row's marker at its row's place.
TEST_F(ViewMaskMapTest, AMergeRestacksTheEarlierMarkersAtOnceThenAddsTheNewOnesOverFrames) {
    const char* levels[] = {"plenty", "some", "few", "empty"};
    // Lays the stores on a grid 30 wide and cycles through the four levels, so 300 stores give 75
    // of each. Each code and name is the prefix and a number, and the prefix later tells earlier
    // markers from new ones.
    auto stores = [&](const char* a_szPrefix, int a_nCount) {
        std::string json = R"({"count":)" + std::to_string(a_nCount) + R"(,"stores":[)";
        for (int i = 0; i < a_nCount; ++i)
            json += (i ? "," : "") + MaskStockFake::Store(a_szPrefix + std::to_string(i),
                                                          a_szPrefix + std::to_string(i),
                                                          kDefault.lat + (i % 30) * 1e-4,
                                                          kDefault.lng + (i / 30) * 1e-4, levels[i % 4]);
        return json + "]}";
    };
    // An empty reply lets the first query settle with its point held and no markers, and that
    // point can then be passed to OnReply.
    mask.SetStores({});
    ViewMaskMap* view = Open();
    ASSERT_NE(view, nullptr);
    view->OnReply(view->m_ltLatLngList[0], stores("E", 300));
    // Replies handed over without a query of their own: no query is counted open.
    auto passOver = [&] { return view->RunningPasses() == 0 && !view->m_lockAddMarkers.Held(); };
    ASSERT_TRUE(world.StepUntil([&] { return view->m_data.Count() == 300 && passOver(); }));
    ASSERT_EQ(phone::MapViewProbe::Markers(*view->_map).size(), 300u);

    const int perFrame = MapFrame::kMarkerRowsPerFrame;
    // Two full frames' worth and 100 more, so the adding needs a third frame.
    view->OnReply(view->m_ltLatLngList[0], stores("N", 2 * perFrame + 100));
    // Stops at the merge and doesn't wait for the pass, so that the loop below can watch the pass
    // frame by frame.
    ASSERT_TRUE(world.StepUntil([&] { return view->m_data.Count() > 300; }));
    // Each earlier marker's z-index against its row's place after the merge.
    auto earlierInPlace = [&] {
        auto markers = ByTitle(view);
        for (int i = 0; i < view->m_data.Count(); ++i) {
            const std::string title = view->m_data[i]->FindChild("name")->Value();
            if (title[0] == 'E' && markers[title].zIndex != static_cast<float>(i)) return false;
        }
        return true;
    };
    int framesWithNew = 0;
    size_t shown = 300;
    bool restacked = earlierInPlace();
    // New rows of lower levels sort in below earlier ones and push their places up, while the
    // markers still have the old z-index. If nothing had moved, the check of the restacking would
    // prove nothing.
    EXPECT_FALSE(restacked) << "the merge moves earlier rows";
    for (int frame = 0; frame < 50 && !passOver(); ++frame) {
        world.engine.StepFrame();
        const size_t now = phone::MapViewProbe::Markers(*view->_map).size();
        if (!restacked && earlierInPlace()) {
            restacked = true;
            EXPECT_EQ(now, shown) << "the frame that restacks adds no markers";
        }
        if (now == shown) continue;
        EXPECT_TRUE(earlierInPlace()) << "new markers came before the earlier ones were restacked";
        EXPECT_LE(now - shown, static_cast<size_t>(perFrame));
        ++framesWithNew;
        shown = now;
    }
    EXPECT_TRUE(restacked);
    EXPECT_EQ(framesWithNew, 3) << "the new markers come over frames";

    const auto all = phone::MapViewProbe::Markers(*view->_map);
    ASSERT_EQ(all.size(), static_cast<size_t>(300 + 2 * perFrame + 100));
    auto markers = ByTitle(view);
    for (int i = 0; i < view->m_data.Count(); ++i) {
        const std::string title = view->m_data[i]->FindChild("name")->Value();
        EXPECT_FLOAT_EQ(markers[title].zIndex, static_cast<float>(i)) << title;
    }
    // In adding order the new markers go from the top of the stacking down.
    float last = 1e9f;
    for (const auto& m : all)
        if (m.title[0] == 'N') {
            EXPECT_LT(m.zIndex, last) << m.title;
            last = m.zIndex;
        }
}

// Replies that repeat stores already held, over more stores than a small row list searches in order: every
// store is held once, and equal levels keep the order the stores came in over every merge.
TEST_F(ViewMaskMapTest, RepeatedStoresAreHeldOnceAndEqualLevelsKeepTheirArrivalOrder) {
    const char* levels[] = {"plenty", "some", "few", "empty", "break"};
    auto stores = [&](const std::vector<int>& a_numbers) {
        std::string json = R"({"count":)" + std::to_string(a_numbers.size()) + R"(,"stores":[)";
        for (size_t i = 0; i < a_numbers.size(); ++i) {
            const int n = a_numbers[i];
            json += (i ? "," : "") + MaskStockFake::Store("S" + std::to_string(n), "S" + std::to_string(n),
                                                          kDefault.lat + (n % 10) * 1e-4,
                                                          kDefault.lng + (n / 10) * 1e-4, levels[n % 5]);
        }
        return json + "]}";
    };
    auto range = [](int a_nFirst, int a_nEnd) {
        std::vector<int> out;
        for (int n = a_nFirst; n < a_nEnd; ++n) out.push_back(n);
        return out;
    };
    mask.SetStores({});
    ViewMaskMap* view = Open();
    ASSERT_NE(view, nullptr);
    auto passOver = [&] { return view->RunningPasses() == 0 && !view->m_lockAddMarkers.Held(); };
    // Each reply's stores in the order they are held before the sort: a reply is merged last to first.
    std::vector<int> arrival;
    // Keeps the expected order beside the view's: the numbers are walked from the back, as the
    // view merges them, and those already held keep their earlier place. a_nHeld is the total
    // after the merge and not the number added.
    auto merge = [&](const std::vector<int>& a_numbers, int a_nHeld) {
        for (auto it = a_numbers.rbegin(); it != a_numbers.rend(); ++it)
            if (std::find(arrival.begin(), arrival.end(), *it) == arrival.end()) arrival.push_back(*it);
        view->OnReply(view->m_ltLatLngList[0], stores(a_numbers));
        ASSERT_TRUE(world.StepUntil([&] { return view->m_data.Count() == a_nHeld && passOver(); }));
    };
    merge(range(0, 40), 40);
    // Half of it again with new stores on both sides, then the new ones again.
    std::vector<int> second = range(60, 80);
    for (int n : range(20, 40)) second.push_back(n);
    for (int n : range(40, 60)) second.push_back(n);
    // The reply holds 60 to 79, 20 to 39 and 40 to 59. From the back, 59 to 40 are new, 39 to 20
    // are skipped and 79 to 60 are new, so the count goes from 40 to 80.
    merge(second, 80);
    merge(range(50, 70), 80);

    const int level[] = {3, 2, 1, 0, 0};
    std::vector<int> expected = arrival;
    // The sort has to be stable to keep arrival order inside a level. Arrival starts 39, 38, 37,
    // and the first of level 0 are 39, 38, 34 and 33, so S39 takes place 0.
    std::stable_sort(expected.begin(), expected.end(),
                     [&](int a, int b) { return level[a % 5] < level[b % 5]; });
    ASSERT_EQ(view->m_data.Count(), static_cast<int>(expected.size()));
    auto markers = ByTitle(view);
    EXPECT_EQ(markers.size(), expected.size()) << "one marker a store";
    for (int i = 0; i < view->m_data.Count(); ++i) {
        const std::string code = "S" + std::to_string(expected[static_cast<size_t>(i)]);
        const auto& row = *view->m_data[i];
        EXPECT_EQ(row.FindChild("code")->Value(), code) << i;
        EXPECT_EQ(row.FindChild("zindex")->Value(), std::to_string(i)) << code;
        EXPECT_FLOAT_EQ(markers[code].zIndex, static_cast<float>(i)) << code;
        // The lookup by code must give the very row at this place, so sorting may not leave it
        // pointing at another one.
        EXPECT_EQ(view->m_data.FindChild(code), view->m_data[i].get()) << "the store is found by its code";
    }
}

// A store that brings its own stacking level is stacked by its whole number, any other text counting as 0.
TEST_F(ViewMaskMapTest, ALevelTheReplyBringsIsReadAsAWholeNumber) {
    const phone::LatLng at = kDefault;
    auto own = [&](const char* a_szCode, const char* a_szLevel, double a_dLat) {
        return std::string(R"({"code":")") + a_szCode + R"(","name":")" + a_szCode +
               R"(","addr":"서울","type":"01","lat":)" + std::to_string(a_dLat) + R"(,"lng":)" +
               std::to_string(at.lng) + R"(,"remain_stat":"plenty","sortOrder":")" + a_szLevel + R"("})";
    };
    // Held last to first: E, D, C, A, B.
    mask.SetStores(
        {MaskStockFake::Store("B", "B", at.lat + 0.001, at.lng, "some"), own("A", "2.7", at.lat + 0.002),
         MaskStockFake::Store("C", "C", at.lat + 0.003, at.lng, "plenty"), own("D", "nan", at.lat + 0.004),
         MaskStockFake::Store("E", "E", at.lat + 0.005, at.lng, "few")});
    ViewMaskMap* view = Open();
    ASSERT_NE(view, nullptr);
    std::vector<std::string> order;
    for (int i = 0; i < view->m_data.Count(); ++i)
        order.push_back(view->m_data[i]->FindChild("code")->Value());
    // Neither "2.7" nor "nan" is a whole number, so D and A count as 0 and keep their held order,
    // D first. E follows with 1, B with 2 and C with 3. Cut down to 2, the "2.7" would have put A
    // after E.
    EXPECT_EQ(order, (std::vector<std::string>{"D", "A", "E", "B", "C"}));
    auto markers = ByTitle(view);
    EXPECT_LT(markers["A"].zIndex, markers["E"].zIndex);
    EXPECT_LT(markers["D"].zIndex, markers["A"].zIndex);
    // The icon and the snippet still follow the stock, whatever level the reply brings.
    for (const char* code : {"A", "D"}) {
        EXPECT_EQ(markers[code].iconName, "map_marker_mask_3.png") << code;
        EXPECT_EQ(markers[code].snippet, "약국|100개이상") << code;
    }
    EXPECT_EQ(markers["E"].iconName, "map_marker_mask_1.png");
}

// The rule line the server sends in place of the rota shows as typed, whatever tags it holds.
TEST_F(ViewMaskMapTest, TheServersRuleLineShowsAsTyped) {
    for (const std::string& hostile : test::HostileTexts()) {
        SCOPED_TRACE(hostile);
        AppData::current().appValue.SetChild(ViewMaskMap::kTextKey, hostile);
        nav->PushView("ViewMaskMap");
        world.engine.StepFrame();
        ViewMaskMap* view = ViewMaskMap::current();
        ASSERT_NE(view, nullptr);
        // The rule line goes through an HDicMark, so the check is made on the Text of the same
        // object, where the shown text ends up.
        HDicMark* mark = view->DicMarks["Mask5Info"];
        ASSERT_NE(mark, nullptr);
        EXPECT_TRUE(test::ShowsAsTyped(mark->object().GetComponent<engine::Text>(), hostile));
        view->OnBtnBack();
        ASSERT_TRUE(world.StepUntil([] { return ViewMaskMap::current() == nullptr; }));
    }
}
