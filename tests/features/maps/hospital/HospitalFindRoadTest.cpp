/*
 * Runs the hospital finder in one pass through taps, drags and the back key: a tab change, two
 * more pages, a row's detail, the map, and closing. The fake server supplies the rows, and the
 * calls it records show which tab and page were asked for. Each step starts from the screen the
 * one before it left, so a step can't be moved or dropped alone; the page list checked midway
 * still counts the opening request.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "features/maps/hospital/ViewHospitalInfo.h"
#include "features/maps/hospital/ViewHospitalMap.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "platform/engine/Log.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Input.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/features/maps/hospital/HospitalFindFixture.h"

using namespace vesko;
using vesko::test::HospitalFake;

namespace {

class HospitalFindRoadTest : public vesko::test::HospitalFindFixture {
protected:
    // Flicks the list up until it reports its bottom and the page asked for there has settled.
    void ScrollToBottom(ViewHospitalFind* a_view) {
        // The page number is sampled before the first drag, and the loop stops once it has
        // changed, so a call is meant to bring one more page. The limit of 12 drags keeps a list
        // that has stopped paging from looping on; the caller's check of the pages then fails
        // instead.
        const int before = a_view->m_dataListCur->Params().GetInt("PageCur");
        for (int i = 0; i < 12 && a_view->m_dataListCur->Params().GetInt("PageCur") == before; ++i) {
            ui.Drag(ui.ScreenCentreOf(a_view->m_scrollRect->object()), {0, 1400}, 6000);
            ui.StepFrames(10);
            Settle(a_view);
        }
    }
};

}  // namespace

TEST_F(HospitalFindRoadTest, FromThePushedFinderThroughATabTwoPagesARowAndTheMapButton) {
    fake.SetRows(HospitalFake::NumberedRows(130));
    engine::LogCapture log;
    // Rendering and the packaged sprites are set up before the screen opens, because the picture
    // saved further down is read from what was drawn.
    world.engine.te().engine().Extension<engine::RenderSystem>();
    engine::InstallPackagedSpriteLoader(world.engine.te().engine());
    favorites().SetChild("H0001", "병원 0001");
    ViewHospitalFind* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ui.Tap(*InView("BtnTab02")));
    Settle(view);
    EXPECT_EQ(view->m_nTabIndex, 1);
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[1].Field("options"), R"({"flagGroups":{"flags01":{"Rel":"Y"}},"sort":"distance"})");

    ScrollToBottom(view);
    ScrollToBottom(view);
    // The first "0" is the opening request on tab 0 and the second is the tapped tab's own first
    // page; the two scrolls add "1" and "2". With 50 rows a page, 130 rows arrive as 50, 50 and
    // 30.
    EXPECT_EQ(Pages(), (std::vector<std::string>{"0", "0", "1", "2"}));
    EXPECT_EQ(Rows(view).size(), 130u);

    EXPECT_TRUE(InView("BtnScrollToTop")->activeSelf()) << "far below the top";
    ASSERT_TRUE(ui.Tap(*InView("BtnScrollToTop")));
    ui.StepFrames(20);
    EXPECT_FALSE(InView("BtnScrollToTop")->activeSelf()) << "back at the top";

    // The in-process picture of the list against the fake.
    const std::filesystem::path folder = std::filesystem::path(VESKO_BINARY_DIR) / "captures";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(engine::SaveScreenPng(folder / "ViewHospitalFind_rows.png"));

    // A row opens its detail; its back button closes it; the map button opens the map.
    ASSERT_TRUE(ui.Tap(Rows(view)[0]->object()));
    ui.StepFrames(3);
    ASSERT_NE(ViewHospitalInfo::current(), nullptr);
    EXPECT_EQ(ViewHospitalInfo::current()->m_dataItem, (*view->m_dataListCur)[0]) << "the row object itself";
    ASSERT_TRUE(ui.Tap(*FindDeep(&ViewHospitalInfo::current()->object(), "BtnBack")));
    ui.StepFrames(4);
    EXPECT_EQ(ViewHospitalInfo::current(), nullptr) << "its back button closes the detail";
    ASSERT_TRUE(ui.Tap(*InView("BtnShowMap")));
    ui.StepFrames(2);
    ViewHospitalMap* map = ViewHospitalMap::current();
    ASSERT_NE(map, nullptr) << "the map button opens the map";
    ASSERT_TRUE(ui.Tap(map->Buttons["BtnBack"]->object()));
    ASSERT_TRUE(world.StepUntil([] { return ViewHospitalMap::current() == nullptr; }));
    ui.StepFrames(2);

    // The map has been waited out above, so the key meets the finder and not a screen on top of
    // it.
    ui.Key(engine::KeyCode::Escape);
    ui.StepFrames(4);
    EXPECT_EQ(ViewHospitalFind::current(), nullptr) << "the back key closes the finder";
}
