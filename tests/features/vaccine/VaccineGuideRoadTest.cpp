// A parent in `vesko` opens the vaccination hub for an adult child, records the first dose from page 2,
// sees it on the dose carousel, and goes back to page 2 and then to the main screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "features/account/PopupChild.h"
#include "features/vaccine/ViewVaccineGuide.h"
#include "features/vaccine/ViewVaccineInputVaccine.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "tests/features/vaccine/VaccineRoad.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

// Calls the click handler directly instead of sending a tap, so hit testing plays no part. A
// missing button, or one under a hidden parent, gives false, so a test cannot press what the page
// on screen does not offer.
bool Press(HDicObject& a_screen, const char* a_szButton) {
    engine::Button* button = a_screen.Buttons[a_szButton];
    if (!button || !button->object().activeInHierarchy()) return false;
    button->onClick().Invoke();
    return true;
}

// Asks for active in the hierarchy, so a page under a hidden parent does not count as shown. A
// missing mark reads as not shown.
bool PageShown(ViewVaccineGuide& a_hub, const char* a_szPage) {
    HDicMark* mark = a_hub.DicMarks[a_szPage];
    return mark && mark->object().activeInHierarchy();
}

// Writes Check on all items, so an earlier choice is cleared and the list ends with a single pick
// when IDs are unique. An ID that matches nothing leaves the whole list unchecked.
void Pick(PopupPicker::ItemList& a_items, const std::string& a_strID) {
    for (auto& item : a_items) item->Check = item->Extra.GetString("ID").value_or("") == a_strID;
}

class VaccineGuideRoadTest : public ::testing::Test {
protected:
    void StartWithAdult() { StartWith("1990-03-01"); }
    // The member must be seeded before Start, and the child is selected after the main screen has
    // settled. The function returns void because ASSERT_TRUE leaves it with a plain return.
    void StartWith(const std::string& a_strBirthday) {
        test::road::SeedMember(world);
        ASSERT_TRUE(world.Start());
        ASSERT_TRUE(test::road::ReachMain(world));
        ASSERT_TRUE(
            test::road::SelectChild(world, {{"name", "Ari"}, {"birthday", a_strBirthday}, {"weight", "60"}}));
        // One vaccine with ID 1 and one place with ID 2, the IDs the dose test later picks. They
        // are set before a test opens the hub or the editor.
        AppData::current().Data.Set(
            "VACCINE",
            HKeyValueData::FromJsonString(R"({"COVID_VACCINE":[{"ID":"1","NAME_KO":"v1","NAME_EN":"v1"}],)"
                                          R"("VACCINE_PLACE":[{"ID":"2","NAME_KO":"p2","NAME_EN":"p2"}]})"));
        world.StepFrames(3);
    }

    test::AppWorld world;
};

// Goes through the real editor, so the dose must reach the diary and be read back by the hub
// before the carousel can show it.
TEST_F(VaccineGuideRoadTest, AFirstDoseRecordedFromTheHubShowsOnTheCarousel) {
    StartWithAdult();
    Navigation::current()->PushView("ViewVaccineGuide");
    // Waits for the hub object and for its place on top, since the one does not prove the other.
    ASSERT_TRUE(world.StepUntil(
        [&] { return ViewVaccineGuide::current() && world.TopView() == "ViewVaccineGuide"; }));
    world.StepFrames(3);
    ViewVaccineGuide* hub = ViewVaccineGuide::current();
    ASSERT_TRUE(PageShown(*hub, "Page02")) << "an adult opens on page 2";
    test::road::Capture(world, "ViewVaccineGuide_page2");

    ASSERT_TRUE(Press(*hub, "BtnP2_L02"));
    ASSERT_TRUE(world.StepUntil([&] { return ViewVaccineInputVaccine::current() != nullptr; }));
    world.StepFrames(5);
    ViewVaccineInputVaccine* editor = ViewVaccineInputVaccine::current();
    HDicMark* first = editor->DicMarks["BtnIsFirstVaccine"];
    ASSERT_NE(first, nullptr);
    first->toggleButtonSelector()->Select(1, true);
    // These are the IDs of the two lists set in StartWith.
    Pick(editor->m_pickerVaccineItems, "1");
    Pick(editor->m_pickerVaccinePlaceItems, "2");
    // Written straight to the editor's field, without the date popup. The Refresh below lets the
    // editor take up the values before Done is pressed.
    editor->m_dateVaccineDate = DateTime(2021, 6, 14, 15, 30, 0);
    editor->Refresh();
    world.StepFrames(2);
    ASSERT_TRUE(Press(*editor, "BtnDone"));
    // The hub stays on the stack under the editor, so the hub pointer taken earlier is still used
    // after this wait.
    ASSERT_TRUE(world.StepUntil(
        [&] { return !ViewVaccineInputVaccine::current() && world.TopView() == "ViewVaccineGuide"; }));
    ASSERT_TRUE(world.StepUntil([&] { return PageShown(*hub, "Page12"); })) << "the carousel page";
    // The 5 is the child stored by SelectChild. A count of one shows that Done saved a single
    // record.
    EXPECT_EQ(AppData::current().dbFever->GetMDDataItems(104, 5).Count(), 1);
    ASSERT_NE(hub->m_doses[0], nullptr);
    // The time of day is dropped: 2021-06-14 15:30 is kept in data_1 as 2021-06-14.
    EXPECT_EQ((*hub->m_doses[0])["data_1"].Value(), "2021-06-14");
    test::road::Capture(world, "ViewVaccineGuide_page12");

    // Back is pressed twice because page 12 returns to page 2 first, and page 2 then closes the
    // hub.
    ASSERT_TRUE(Press(*hub, "BtnBack"));
    ASSERT_TRUE(world.StepUntil([&] { return PageShown(*hub, "Page02"); }));
    ASSERT_TRUE(Press(*hub, "BtnBack"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewMain"; }));
    EXPECT_TRUE(world.StepUntil([] { return ViewVaccineGuide::current() == nullptr; })) << "the hub is gone";
}

TEST_F(VaccineGuideRoadTest, AYoungChildOpensOnTheFirstPage) {
    StartWith("2024-03-01");
    Navigation::current()->PushView("ViewVaccineGuide");
    ASSERT_TRUE(world.StepUntil(
        [&] { return ViewVaccineGuide::current() && world.TopView() == "ViewVaccineGuide"; }));
    world.StepFrames(3);
    ViewVaccineGuide* hub = ViewVaccineGuide::current();
    EXPECT_TRUE(PageShown(*hub, "Page01"));
    EXPECT_FALSE(PageShown(*hub, "Page02"));
    test::road::Capture(world, "ViewVaccineGuide_page1");
    ASSERT_TRUE(Press(*hub, "BtnBack"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewMain"; })) << "page 1 closes the hub";
}

TEST_F(VaccineGuideRoadTest, TheChildDrawerChoosingAnAdultTurnsPageOneToPageTwo) {
    StartWith("2024-03-01");
    ASSERT_TRUE(
        world.SeedChild({{"_id", "6"}, {"name", "Bo"}, {"birthday", "1990-03-01"}, {"weight", "60"}}));
    // Child 5, the young one, is the selection when the hub opens, so page 1 comes first and the
    // later turn can be put down to the drawer.
    AppData::current().DataCache.SetSelBabyID(5);
    Navigation::current()->PushView("ViewVaccineGuide");
    ASSERT_TRUE(world.StepUntil(
        [&] { return ViewVaccineGuide::current() && world.TopView() == "ViewVaccineGuide"; }));
    world.StepFrames(3);
    ViewVaccineGuide* hub = ViewVaccineGuide::current();
    ASSERT_TRUE(PageShown(*hub, "Page01"));

    // The drawer over the real child list: the adult's row, then a tap beside the drawer closes it.
    ASSERT_TRUE(world.ui().Tap(hub->Buttons["BtnP1_ChangeAccount"]->object()));
    // The rows must be bound as well as the popup open, or the search below could run before the
    // adult's row exists.
    ASSERT_TRUE(world.StepUntil([] {
        PopupChild* p = PopupChild::current();
        return p && p->isOpen() && p->boundRows() == AppData::current().DataCache.BabyList().Count();
    }));
    HScrollRect* list = PopupChild::current()->DicMarks["ScrollRect"]->object().GetComponent<HScrollRect>();
    HScrollItem* adult = nullptr;
    // Finds the row by the name it displays. List entries can be empty references, so each is
    // checked before use.
    for (const auto& item : list->ItemList())
        if (HScrollItem* row = item.Get())
            for (engine::Text* t : row->object().GetComponentsInChildren<engine::Text>(false))
                if (t->text() == "Bo") adult = row;
    ASSERT_NE(adult, nullptr);
    ASSERT_TRUE(world.ui().Tap(adult->object()));
    // The selection must have changed to child 6 before the drawer is closed, because the hub
    // chooses its page from the selected child.
    ASSERT_TRUE(world.StepUntil([] { return AppData::current().DataCache.SelBabyID() == 6; }));
    const auto& screen = world.engine().screen();
    // A twelfth of the width from the left, at half height: on a screen 1200 wide this is x = 100.
    world.ui().TapAt({screen.width / 12.0f, screen.height / 2.0f});
    ASSERT_TRUE(world.StepUntil([&] {
        return PopupChild::current() == nullptr && PageShown(*hub, "Page02");
    })) << "the hub turns to page 2 at once";
}

}  // namespace
