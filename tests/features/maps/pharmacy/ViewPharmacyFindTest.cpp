/*
 * Drives the pharmacy finder through its view and compares two things after each step: the
 * requests the fake server received and the cache node the list is showing. Together they tell a
 * fresh query from a page shown again out of the cache. The fixture adds an analytics manager to
 * the pharmacy world, because opening the finder logs an event. The remaining tests cover a failed
 * page, the tap on a row and the button that leads to the map.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/device/push/FirebaseManager.h"
#include "features/maps/pharmacy/ViewPharmacyInfo.h"
#include "features/maps/pharmacy/ViewPharmacyMap.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/screens/HView.h"
#include "platform/engine/Ref.h"
#include "platform/phone/push/PushService.h"
#include "tests/features/maps/pharmacy/PharmacyFixture.h"

using namespace vesko;
using vesko::test::PharmacyFake;

namespace {

class ViewPharmacyFindTest : public vesko::test::PharmacyFixture {
protected:
    // The manager's static state is cleared before the component is created, so that nothing from
    // an earlier test remains, and two passes run before a test opens the finder.
    ViewPharmacyFindTest() {
        FirebaseManager::ResetForTests();
        m_analytics = engine::Object::Create("FirebaseManager")->AddComponent<FirebaseManager>();
        world.engine.StepPasses(2);
    }
    // Runs before the base fixture is torn down, so the engine is still there to destroy the
    // object and step a frame. The static state is reset last, after the component has had that
    // frame to go.
    ~ViewPharmacyFindTest() override {
        engine::Object::Destroy(&m_analytics->object());
        world.engine.StepFrame();
        FirebaseManager::ResetForTests();
    }
    // Gives one text per request in the order sent, the page number and then the raw options, such
    // as 0 {"sort":"distance"}. A field that was not sent shows as a question mark, so it appears
    // in the comparison instead of breaking it.
    std::vector<std::string> Options() const {
        std::vector<std::string> out;
        for (const test::ApiCall& call : PharmacyCalls())
            out.push_back(call.Field("page").value_or("?") + " " + call.Field("options").value_or("?"));
        return out;
    }
    // Picks the entry of the open single-choice picker and confirms it.
    void Pick(FacilityFinder* a_view, size_t a_nIndex) {
        ui.StepFrames(3);
        std::vector<PopupPicker*> pickers = nav->object().GetComponentsInChildren<PopupPicker>(false);
        // A failed assertion leaves this helper but not the calling test, which goes on to its own
        // checks.
        ASSERT_EQ(pickers.size(), 1u);
        ASSERT_TRUE(pickers[0]->Scroll && pickers[0]->Scroll->ItemList().size() > a_nIndex);
        ASSERT_TRUE(ui.Tap(pickers[0]->Scroll->ItemList()[a_nIndex]->object()));
        // The tap marks the entry and this call confirms it. The wait afterwards covers a page the
        // new choice may request.
        pickers[0]->OnBtnDone();
        Settle(a_view);
    }

    // The pharmacy maps in the stack.
    std::vector<ViewPharmacyMap*> Maps() const {
        std::vector<ViewPharmacyMap*> maps;
        // A map can still hang below the navigation object without being in its stack, so
        // membership is asked for explicitly. That makes the count usable right after a map has
        // been replaced.
        for (ViewPharmacyMap* map : nav->object().GetComponentsInChildren<ViewPharmacyMap>(true))
            if (HView* view = map->object().GetComponent<HView>(); view && nav->IsSubView(view))
                maps.push_back(map);
        return maps;
    }

    // Null means either no finder or no object of that name. Tests that expect a missing button
    // therefore assert the finder itself first.
    static engine::Object* InFinder(const char* a_szName) {
        ViewPharmacyFind* view = ViewPharmacyFind::current();
        return view ? FindDeep(&view->object(), a_szName) : nullptr;
    }

    // The engine owns the component through its object; the destructor uses this pointer to
    // destroy it.
    FirebaseManager* m_analytics = nullptr;
};

TEST_F(ViewPharmacyFindTest, StartsNearestFirstOnOneListAndLogsItsOpening) {
    pharmacies.SetRows(PharmacyFake::NumberedRows(3));
    // Counted before the finder opens, since events may already have been logged; the opening must
    // add exactly one.
    const size_t eventsBefore = phone::PushService::Of(engine()).events().size();
    ViewPharmacyFind* view = OpenFinder();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Options(), (std::vector<std::string>{R"(0 {"sort":"distance"})"}));
    ASSERT_EQ(PharmacyCalls().size(), 1u);
    EXPECT_EQ(PharmacyCalls()[0].Field("lat").value_or(""), "37.5298080444336")
        << "the default position, single precision";
    EXPECT_EQ(view->m_nTabIndex, 0);
    // The node's name joins the picked entry's index and the sort index, so 0_0 is the first entry
    // sorted by distance. Later tests move one half at a time: 0_1 after a sort, 2_0 after a
    // department.
    EXPECT_EQ(view->m_dataListCur, view->m_dataList.GetChild("1")->GetChild("0_0"));
    EXPECT_EQ(view->Texts["TextSort"]->text(), "거리순");
    EXPECT_EQ(InFinder("BtnSelectDept"), nullptr) << "no button opens the department picker";
    EXPECT_EQ(InFinder("BtnSelectSel"), nullptr);
    EXPECT_EQ(InFinder("BtnTab01"), nullptr);
    ASSERT_NE(InFinder("BtnSelectSort"), nullptr);
    const std::vector<HScrollItem*> rows = Rows(view);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(TextOf(rows[0], "TextInfoName"), "약국 0000");
    EXPECT_EQ(TextOf(rows[0], "TextInfoAdd"), "서울시 용산구 0");
    // 0.1km on the first row and 0.3km on the last show the nearest-first order as well as the
    // format.
    EXPECT_EQ(TextOf(rows[0], "TextDistance"), "0.1km");
    EXPECT_EQ(TextOf(rows[2], "TextDistance"), "0.3km");
    for (const char* icon : {"ImgFavorite", "Icon00", "Icon01", "Icon02", "Icon03", "Icon04", "Icon05"})
        EXPECT_FALSE(Shown(rows[0], icon)) << icon;
    const auto& events = phone::PushService::Of(engine()).events();
    ASSERT_EQ(events.size(), eventsBefore + 1);
    EXPECT_EQ(events.back(), ViewPharmacyFind::kOpenedEvent);
}

TEST_F(ViewPharmacyFindTest, TheNameSortAsksForANewNodeAndTheDistanceSortShowsItsCacheAgain) {
    pharmacies.SetRows(PharmacyFake::NumberedRows(60));
    ViewPharmacyFind* view = OpenFinder();
    ASSERT_NE(view, nullptr);
    view->OnBtnSelectSort();
    Pick(view, 1);
    EXPECT_EQ(view->Texts["TextSort"]->text(), "이름순");
    EXPECT_EQ(view->m_dataListCur, view->m_dataList.GetChild("1")->GetChild("0_1"));
    EXPECT_EQ(Options(), (std::vector<std::string>{R"(0 {"sort":"distance"})", R"(0 {"sort":"dutyName"})"}));
    view->OnBtnSelectSort();
    Pick(view, 0);
    const std::vector<std::string> options = Options();
    // Only requests for page 0 by distance are counted. A request for a later page starts with
    // another number and would not disturb the check.
    EXPECT_EQ(std::count(options.begin(), options.end(), R"(0 {"sort":"distance"})"), 1)
        << "the cached first page shows without a request";
    EXPECT_EQ(view->Texts["TextSort"]->text(), "거리순");
    ASSERT_FALSE(Rows(view).empty());
    EXPECT_EQ(TextOf(Rows(view)[0], "TextInfoName"), "약국 0000");
}

TEST_F(ViewPharmacyFindTest, TheUnboundPickersMoveToAnotherNodeAskedWithTheSameOptions) {
    pharmacies.SetRows(PharmacyFake::NumberedRows(2));
    ViewPharmacyFind* view = OpenFinder();
    ASSERT_NE(view, nullptr);
    view->OnBtnSelectDept();
    Pick(view, 2);
    // Both pickers write the same code and the same half of the node name: the second choice
    // replaces D002 and 2_0 with Col and 1_0 instead of adding to them.
    EXPECT_EQ(view->m_strSelCode, "D002");
    EXPECT_EQ(view->m_dataListCur, view->m_dataList.GetChild("1")->GetChild("2_0"));
    view->OnBtnSelectSel();
    Pick(view, 1);
    EXPECT_EQ(view->m_strSelCode, "Col");
    EXPECT_EQ(view->m_dataListCur, view->m_dataList.GetChild("1")->GetChild("1_0"));
    // One request from the opening and one from each pick. The code selects the cache node but
    // does not reach the options.
    EXPECT_EQ(Options(), (std::vector<std::string>(3, R"(0 {"sort":"distance"})")));
}

TEST_F(ViewPharmacyFindTest, AFailedPageHidesTheLoadingIndicatorAndIsAskedAgainAtTheBottom) {
    pharmacies.SetRows(PharmacyFake::NumberedRows(4));
    // Set before the finder opens, so that it is the very first page that fails.
    pharmacies.FailNext(1);
    ViewPharmacyFind* view = OpenFinder();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(nav->IsShowPopupLoading());
    EXPECT_TRUE(Rows(view).empty());
    Bottom(view);
    // Both requests are for page 0: a failed page does not move the counter on, so reaching the
    // bottom asks for the same one again.
    EXPECT_EQ(Options(), (std::vector<std::string>(2, R"(0 {"sort":"distance"})")));
    EXPECT_EQ(Rows(view).size(), 4u);
}

TEST_F(ViewPharmacyFindTest, ARowOpensTheDetailOnlyWhileNoPageIsOnItsWay) {
    pharmacies.SetRows(PharmacyFake::NumberedRows(60));
    ViewPharmacyFind* view = OpenFinder();
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(Rows(view).empty());
    HScrollItem* first = Rows(view)[0];
    // Set by hand to stand for a page on its way, so the test does not depend on the timing of a
    // real request.
    view->m_bRequestingList = true;
    ASSERT_TRUE(ui.Tap(first->object()));
    // Gives a detail that was wrongly opened the time to appear before its absence is checked.
    ui.StepFrames(2);
    EXPECT_EQ(ViewPharmacyInfo::current(), nullptr) << "a tap while a page is on its way";
    view->m_bRequestingList = false;
    ASSERT_TRUE(ui.Tap(first->object()));
    // The view can exist before it has its row, so the wait covers both.
    ASSERT_TRUE(world.StepUntil(
        [] { return ViewPharmacyInfo::current() && ViewPharmacyInfo::current()->m_dataItem; }));
    EXPECT_EQ(ViewPharmacyInfo::current()->m_dataItem, (*view->m_dataListCur)[0])
        << "the cached row object itself";
}

TEST_F(ViewPharmacyFindTest, TheMapButtonReplacesTheMapWithoutArguments) {
    pharmacies.SetRows(PharmacyFake::NumberedRows(1));
    ViewPharmacyFind* view = OpenFinder();
    ASSERT_NE(view, nullptr);
    // Becomes null once the map it refers to is destroyed. It starts out null, so the first round
    // waits for the new map alone.
    engine::Ref<ViewPharmacyMap> earlier;
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        engine::Object* button = InFinder("BtnShowMap");
        ASSERT_NE(button, nullptr);
        // The open map covers the button: the second opening comes as from a detail below it.
        if (i == 1)
            ASSERT_TRUE(ui.Tap(*button));
        else
            view->OnBtnShowMap();
        // Three conditions are needed: the old map is gone, a new one is current, and it has
        // chosen its start, which the checks below read.
        ASSERT_TRUE(world.StepUntil([&] {
            return !earlier.Get() && ViewPharmacyMap::current() && ViewPharmacyMap::current()->m_initLatLng;
        }));
        ASSERT_EQ(Maps().size(), 1u) << "the earlier map was popped";
        // Without a start position, and without a fix, the map starts at the finders' default.
        EXPECT_NEAR(ViewPharmacyMap::current()->m_initLatLng->lat, 37.529808f, 1e-6);
        // The f suffix matters: as a double, 126.96474 lies about 0.000003 away from its
        // single-precision value, outside the tolerance of 0.000001.
        EXPECT_NEAR(ViewPharmacyMap::current()->m_initLatLng->lng, 126.96474f, 1e-6);
        earlier = engine::Ref<ViewPharmacyMap>(ViewPharmacyMap::current());
    }
}

}  // namespace
