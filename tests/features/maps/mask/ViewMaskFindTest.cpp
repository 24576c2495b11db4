/*
 * Opens the three-tab finder against a fake hospital service and checks what it asks for, what it
 * caches and what it shows. Tab and sort order together decide the options text of a request and
 * the key its rows are cached under, and a tab that was loaded before is shown from that cache.
 * The tests drive the view by tab presses, scrolling and taps, and let requests settle before they
 * read the rows or the recorded calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/maps/hospital/ViewHospitalInfo.h"
#include "features/maps/mask/ViewMaskFind.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "tests/features/maps/detail/HospitalDetailFixture.h"

using namespace vesko;
using vesko::test::HospitalFake;

namespace {

class ViewMaskFindTest : public vesko::test::HospitalDetailFixture {
protected:
    // Without an argument text PARAMS is left unset, which is different from an empty one. On
    // failure the caller gets nullptr and has to assert on it before going on.
    ViewMaskFind* OpenMask(const char* a_szParams = nullptr) {
        HParams params;
        if (a_szParams) params.SetString("PARAMS", a_szParams);
        nav->PushView("ViewMaskFind", std::move(params));
        world.engine.StepFrame();
        ViewMaskFind* view = ViewMaskFind::current();
        if (!view) {
            ADD_FAILURE() << "no mask-tab finder";
            return nullptr;
        }
        Settle(view);
        return view;
    }
    // Reads the keys through the list's node form, in the order the entries are held; the test
    // compares that order too.
    static std::vector<std::string> CacheKeys(ViewMaskFind* a_view) {
        std::vector<std::string> keys;
        HKeyValueDataNode::Ptr root = a_view->m_dataList.ToKeyValueDataNode();
        for (int i = 0; i < root->Count(); ++i) keys.push_back((*root)[i]->Key());
        return keys;
    }
};

}  // namespace

TEST_F(ViewMaskFindTest, ThreeTabsOnFlatCacheKeysStartingOnTheFirst) {
    fake.SetRows(HospitalFake::NumberedRows(3));
    favorites().SetChild("H0001", "병원 0001");
    ViewMaskFind* view = OpenMask("<TAB>2</TAB>");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_nTabIndex, 0) << "no arguments are read";
    EXPECT_EQ(view->m_btnTab.size(), 3u);
    EXPECT_EQ(Rows(view).size(), 3u);
    EXPECT_FALSE(Shown(Rows(view)[1], "ImgFavorite")) << "no stars";
    EXPECT_TRUE(Shown(Rows(view)[0], "Icon02")) << "the hospital row's icons";
    struct Step {
        const char* name;
        int tab, sort;
        const char* options;
    };
    const Step steps[] = {
        {"tab 1", 1, 0, R"({"flagGroups":{"flags01":{"Rel":"Y"}},"sort":"distance"})"},
        {"tab 1 by name", 1, 1, R"({"flagGroups":{"flags01":{"Rel":"Y"}},"sort":"dutyName"})"},
        {"tab 2 by name", 2, 1, R"({"flagGroups":{"flags01":{"Sel":"Y","Drive":"Y"}},"sort":"dutyName"})"},
    };
    // The sort is set before the tab press because the press sends the request with the sort then
    // in force.
    for (const Step& s : steps) {
        view->m_nSelSortIndex = s.sort;
        view->OnBtnTab(s.tab);
        Settle(view);
        EXPECT_EQ(Calls().back().Field("options").value_or(""), s.options) << s.name;
    }
    EXPECT_EQ(Calls().front().Field("options").value_or(""),
              R"({"flagGroups":{"flags01":{"Tel":"3","Dep":"Y"}},"sort":"distance"})");
    // The first number is the tab counted from one and the last is the sort: tab 2 by name gives
    // 3_0_1.
    EXPECT_EQ(CacheKeys(view), (std::vector<std::string>{"1_0_0", "2_0_0", "2_0_1", "3_0_1"}));
    EXPECT_TRUE(FindDeep(&view->object(), "BtnSelectSel")->activeSelf());
    EXPECT_FALSE(FindDeep(&view->object(), "BtnSelectDept")->activeSelf());
}

TEST_F(ViewMaskFindTest, AnEmptyFirstPageShowsAnEmptyListAndIsNotAskedAgain) {
    fake.SetRows(HospitalFake::NumberedRows(5));  // none is a screening clinic
    ViewMaskFind* view = OpenMask();
    ASSERT_NE(view, nullptr);
    // Counts the requests whose options hold "Sel" with its quotes, which marks the third tab's
    // flags and not the other two.
    const auto screeningCalls = [&] {
        int n = 0;
        for (const auto& call : Calls())
            n += call.Field("options").value_or("").find("\"Sel\"") != std::string::npos;
        return n;
    };
    view->OnBtnTab(2);
    Settle(view);
    ASSERT_EQ(screeningCalls(), 1);
    EXPECT_TRUE(Rows(view).empty());
    view->OnBtnTab(0);
    Settle(view);
    view->OnBtnTab(2);
    Settle(view);
    Bottom(view);
    EXPECT_EQ(screeningCalls(), 1) << "the empty list is known";
    EXPECT_TRUE(Rows(view).empty());
    EXPECT_FALSE(nav->IsShowPopupLoading());
}

TEST_F(ViewMaskFindTest, AFailedRequestHidesTheLoadingIndicatorAndTheNextScrollAsksAgain) {
    fake.SetRows(HospitalFake::NumberedRows(5));
    // Set before the view opens, since opening sends the first request; the one failure is then
    // used up and the scroll's request succeeds.
    fake.FailNext(1);
    ViewMaskFind* view = OpenMask();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(nav->IsShowPopupLoading());
    EXPECT_TRUE(Rows(view).empty());
    Bottom(view);
    EXPECT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Rows(view).size(), 5u);
}

TEST_F(ViewMaskFindTest, ARowOpensTheHospitalDetailAndItsCloseChangesNothing) {
    fake.SetRows(HospitalFake::NumberedRows(2));
    ViewMaskFind* view = OpenMask();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ui.Tap(Rows(view)[1]->object()));
    ui.StepFrames(3);
    HospitalDetail* detail = ViewHospitalInfo::current();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->m_dataItem, (*view->m_dataListCur)[1]) << "the row object itself";
    // The tap adds the hospital to the favorites, so the missing star below is not for want of a
    // favorite.
    ASSERT_TRUE(TapPart(detail, "Off"));
    EXPECT_TRUE(favorites().ContainsKey("H0001"));
    detail->OnBtnBack();
    ui.StepFrames(6);
    EXPECT_EQ(ViewMaskFind::current(), view);
    EXPECT_FALSE(Shown(Rows(view)[1], "ImgFavorite")) << "no star follows";
    EXPECT_EQ(Calls().size(), 1u);
}
