// A parent in `vesko` opens the vaccination hub on its steps page, fills in the health questionnaire from
// there (a detail of each kind on page 1; a list item, a free text and the date item on page 2), saves it,
// and finds every answer again when the questionnaire is opened once more from the hub.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "features/vaccine/ViewVaccineGuide.h"
#include "features/vaccine/ViewVaccineInputDisease.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/PopupDatePicker.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/popups/PopupInputText.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "tests/features/vaccine/VaccineRoad.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

// Null when there is no navigation or no popup, so the waits below can test it on every step.
HPopup* Top() { return Navigation::current() ? Navigation::current()->GetCurPopup() : nullptr; }

class InputDiseaseRoadTest : public ::testing::Test {
protected:
    // The member is there before the app starts, and the main screen is reached before a child is
    // selected; each step needs the one before it.
    void SetUp() override {
        test::road::SeedMember(world);
        ASSERT_TRUE(world.Start());
        ASSERT_TRUE(test::road::ReachMain(world));
        ASSERT_TRUE(test::road::SelectChild(
            world, {{"name", "Ari"}, {"birthday", "1990-03-01"}, {"weight", "60"}, {"gender", "1"}}));
        world.StepFrames(3);
    }
    // Page 11 is the steps page that carries the questionnaire's button. The way in is a real tap,
    // so the button must be visible and reachable. Null comes back when the hub or the
    // questionnaire did not open.
    ViewVaccineInputDisease* OpenFromHub() {
        Navigation::current()->PushView("ViewVaccineGuide", HParams::Create().SetInt("PageIndex", 11));
        EXPECT_TRUE(world.StepUntil(
            [&] { return ViewVaccineGuide::current() && world.TopView() == "ViewVaccineGuide"; }));
        world.StepFrames(3);
        ViewVaccineGuide* hub = ViewVaccineGuide::current();
        if (!hub) return nullptr;
        EXPECT_TRUE(world.ui().Tap(hub->Buttons["BtnP11_InputInfo"]->object())) << "the steps page's button";
        EXPECT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewVaccineInputDisease"; }));
        world.StepFrames(5);
        return ViewVaccineInputDisease::current();
    }
    // Scrolls the questionnaire until the object is inside its list, then taps it as a user does.
    bool TapShown(ViewVaccineInputDisease& a_view, const engine::Object& a_obj) {
        HDicMark* list = a_view.DicMarks["ScrollRect"];
        ScrollRectFaster* scroll = list ? list->scrollRectFaster() : nullptr;
        if (!scroll) return false;
        // The position is checked before each scroll, so an object already in view is tapped where
        // it is. Otherwise the list jumps to the top (position 1) and moves down by 1/40 a step;
        // step 10, for example, sets 0.75.
        for (int step = 0; step <= 40; ++step) {
            engine::Vec3 view[4];
            engine::Vec3 obj[4];
            engine::RectTransform::Of(list->object())->GetWorldCorners(view);
            engine::RectTransform::Of(a_obj)->GetWorldCorners(obj);
            const float centre = (obj[0].y + obj[1].y) / 2;
            // Corner 0 is at the bottom and corner 1 at the top. The margin of 20 keeps the tap
            // off the list's edges: in a list from 100 to 900, an object centred at 890 is
            // scrolled further first.
            if (centre > view[0].y + 20 && centre < view[1].y - 20) return world.ui().Tap(a_obj);
            scroll->SetNormalizedPosition({0, 1 - step / 40.f});
            // The new position has to reach the layout before the corners are read again.
            world.StepFrames(2);
        }
        return false;
    }
    bool TapButton(ViewVaccineInputDisease& a_view, const char* a_szButton) {
        engine::Button* button = a_view.Buttons[a_szButton];
        const bool tapped = button && TapShown(a_view, button->object());
        world.StepFrames(3);
        return tapped;
    }
    // The choice is the button's place among the group's toggle buttons, counted from 0. The off
    // face is what gets tapped, so the choice must not be selected yet. The index read back at the
    // end proves that the tap took effect.
    void Choose(ViewVaccineInputDisease& a_view, ToggleButtonSelector* a_group, int a_nChoice) {
        ASSERT_NE(a_group, nullptr);
        std::vector<ToggleButton*> choices;
        for (ToggleButton* b : a_group->object().GetComponentsInChildren<ToggleButton>(false))
            choices.push_back(b);
        ASSERT_LT(a_nChoice, static_cast<int>(choices.size()));
        ASSERT_TRUE(TapShown(a_view, choices[static_cast<size_t>(a_nChoice)]->OffFaceButton()->object()));
        world.StepFrames(2);
        EXPECT_EQ(a_group->SelectedIndex(), a_nChoice);
    }
    // Takes the picker's start value, as a user who presses OK at once.
    void AcceptDate() {
        // Serves the date and the time buttons alike, as both open a PopupDatePicker.
        ASSERT_TRUE(world.StepUntil([] { return Top() && Top()->GetComponent<PopupDatePicker>(); }))
            << world.TopPopup();
        world.StepFrames(3);
        Top()->GetComponent<PopupDatePicker>()->OnBtnOK();
        world.StepFrames(3);
    }
    // Sets the check of every row, so a row whose ID is not listed is cleared even if it was
    // checked before. The row 999 takes typed text through its label, which is how "nurse" ends up
    // stored as 999|nurse.
    void PickRows(std::vector<std::string> a_ids, const std::string& a_strOther = "") {
        ASSERT_TRUE(world.StepUntil([] { return Top() && Top()->GetComponent<PopupPicker>(); }));
        world.StepFrames(3);
        PopupPicker* picker = Top()->GetComponent<PopupPicker>();
        for (const auto& item : picker->m_listItems) {
            const std::string id = item->Extra.GetString("ID").value_or("");
            item->Check = std::find(a_ids.begin(), a_ids.end(), id) != a_ids.end();
            if (id == "999" && item->Check) item->Label = a_strOther;
        }
        picker->OnBtnDone();
        world.StepFrames(3);
    }
    // Taps whichever face is showing, so a second press would turn the item off again. A popup
    // that the item opens is left to the caller.
    void PressItem(ViewVaccineInputDisease& a_view, int a_nItem) {
        ToggleButton* item = a_view.Item(a_nItem);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(TapShown(a_view, (item->On() ? item->OnFaceButton() : item->OffFaceButton())->object()));
        world.StepFrames(3);
    }

    test::AppWorld world;
};

TEST_F(InputDiseaseRoadTest, TheQuestionnaireIsFilledInFromTheHubAndComesBackWhole) {
    ViewVaccineInputDisease* view = OpenFromHub();
    ASSERT_NE(view, nullptr);
    test::road::Capture(world, "ViewVaccineInputDisease_page1");
    Choose(*view, view->Group(1), 0);
    Choose(*view, view->Group(2), 1);
    // The comma separates pieces in the stored text, so it has to be gone after the save: "pollen
    // dust" is expected both in the row and on the reopened screen.
    view->InputFields["InputFieldP1Q2-1"]->SetText("pollen, dust");
    Choose(*view, view->Group(3), 1);
    // Date and time are picked separately but stored as one detail of question 3, so both pickers
    // have to be accepted.
    ASSERT_TRUE(TapButton(*view, "BtnDateP1Q3"));
    AcceptDate();
    ASSERT_TRUE(TapButton(*view, "BtnTimeP1Q3"));
    AcceptDate();
    Choose(*view, view->Group(4), 0);
    Choose(*view, view->Group(5), 1);
    ASSERT_TRUE(TapButton(*view, "BtnDateP1Q5"));
    AcceptDate();
    ASSERT_TRUE(TapButton(*view, "BtnTimeP1Q5"));
    AcceptDate();
    // The sub-question belongs to a yes on question 5, so it comes after that choice. Its 0 means
    // that no text detail follows in the stored row.
    Choose(*view, view->GroupQ5Sub(), 0);
    Choose(*view, view->Group(6), 0);
    Choose(*view, view->Group(7), 0);
    ASSERT_TRUE(TapButton(*view, "BtnP1Q8"));
    PickRows({"999"}, "nurse");
    EXPECT_EQ(view->Texts["TextSelectP1Q8"]->text(), "nurse");
    ASSERT_TRUE(TapButton(*view, "BtnNext"));
    world.StepFrames(3);
    // A refused page would still be page 1; the top popup is printed because it names what came up
    // instead.
    ASSERT_EQ(view->m_nPageIndex, 2) << world.TopPopup();

    PressItem(*view, 3);
    PickRows({"1", "2"});
    PressItem(*view, 15);
    ASSERT_TRUE(world.StepUntil([] { return Top() && Top()->GetComponent<PopupInputText>(); }));
    world.StepFrames(3);
    PopupInputText* input = Top()->GetComponent<PopupInputText>();
    ASSERT_FALSE(input->m_inputFields.empty());
    // The colon separates an item's flag from its extra and must be dropped from typed text: "dry
    // skin" is what gets stored.
    input->m_inputFields[0]->SetText("dry: skin");
    input->OnBtnOK();
    world.StepFrames(3);
    PressItem(*view, 19);
    AcceptDate();
    test::road::Capture(world, "ViewVaccineInputDisease_page2");
    // The first ten characters are the date without the time. The picker was accepted at its start
    // value, so item 19 has to show today.
    const std::string today = HString::ToDateTimeToA(HTime::Now()).substr(0, 10);
    EXPECT_EQ(view->Item(19)->GetText(), today);

    ASSERT_TRUE(TapButton(*view, "BtnDone"));
    // Both conditions matter: the questionnaire has to be gone and the saved message has to be up,
    // because the next lines read the popup on top.
    ASSERT_TRUE(world.StepUntil([] { return ViewVaccineInputDisease::current() == nullptr && Top(); }));
    EXPECT_EQ(Top()->Params.GetString("Message").value_or(""), Language::GetString("TEXT_SAVED"));
    EXPECT_EQ(world.TopView(), "ViewVaccineGuide");
    Top()->GetComponent<PopupAlert>()->OnBtnOK();
    world.StepFrames(3);
    HKeyValueData rows = AppData::current().dbFever->GetMDDataItems(103, 5);
    ASSERT_EQ(rows.Count(), 1);
    const std::string data1 = (*rows[0])["data_1"].Value();
    // 28 characters reach exactly to the end of "3=1,". The date and time that follow depend on
    // when the test runs, so the rest is checked by a search for its fixed part.
    EXPECT_EQ(data1.substr(0, 28), "1=0,2=1,2-1=pollen dust,3=1,");
    EXPECT_NE(data1.find(",5-1=0,6=0,7=0,8=999|nurse"), std::string::npos) << data1;
    // Compared whole: only the three pressed items are stored, in number order, and the colon is
    // gone from the typed text.
    EXPECT_EQ((*rows[0])["data_2"].Value(), "3=1:1`2,15=1:dry skin,19=1:" + today);

    // Back to the hub, and into the questionnaire again.
    // The steps page goes back to the main page of the hub, and that to the main screen.
    for (int i = 0; i < 2; ++i) {
        // Fetched anew on each round and checked, as the first tap changes the hub's page and the
        // second closes the hub.
        ASSERT_NE(ViewVaccineGuide::current(), nullptr);
        ASSERT_TRUE(world.ui().Tap(ViewVaccineGuide::current()->Buttons["BtnBack"]->object()));
        world.StepFrames(5);
    }
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewMain"; }));
    view = OpenFromHub();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Group(2)->SelectedIndex(), 1);
    EXPECT_EQ(view->InputFields["InputFieldP1Q2-1"]->text(), "pollen dust");
    // The picked times depend on the clock, so it is enough that the labels are filled again.
    EXPECT_FALSE(view->Texts["TextDateP1Q3"]->text().empty());
    EXPECT_FALSE(view->Texts["TextTimeP1Q5"]->text().empty());
    EXPECT_EQ(view->GroupQ5Sub()->SelectedIndex(), 0);
    EXPECT_EQ(view->Texts["TextSelectP1Q8"]->text(), "nurse");
    EXPECT_TRUE(view->Item(3)->On());
    EXPECT_EQ(view->Item(15)->GetText(), "dry skin");
    EXPECT_EQ(view->Item(19)->GetText(), today);
    // An item that was never pressed has to stay off after loading.
    EXPECT_FALSE(view->Item(4)->On());
    ASSERT_TRUE(world.ui().Tap(view->Buttons["BtnBack"]->object()));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewVaccineGuide"; })) << "closes unsaved";
    // Going back adds no row: the one saved earlier is still the only one.
    EXPECT_EQ(AppData::current().dbFever->GetMDDataItems(103, 5).Count(), 1);
}

}  // namespace
