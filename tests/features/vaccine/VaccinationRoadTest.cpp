// A parent in `vesko` (device locale "kr") records a routine vaccination from the main screen's notes
// entry: the symptom hub's vaccination button, two types and two vaccine names, Save; the hub then opens
// the timeline. The record reopened as the timeline's row opens it is read-only; Modify, then Cancel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "features/fever/ViewInputTemp.h"
#include "features/fever/ViewSymptomMgt.h"
#include "features/home/ViewMain.h"
#include "features/vaccine/PopupVaccination.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/native/AndroidSide.h"
#include "tests/features/vaccine/VaccineRoad.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

// A button that is absent gives false, so the caller's ASSERT_TRUE reports it instead of a null
// dereference.
bool TapButton(test::AppWorld& a_world, HDicObject& a_screen, const char* a_szButton) {
    engine::Button* button = a_screen.Buttons[a_szButton];
    return button && a_world.ui().Tap(button->object());
}

// An absent text reads "none", so a comparison fails with a readable value.
std::string TextOf(HDicObject& a_screen, const char* a_szName) {
    engine::Text* text = a_screen.Texts[a_szName];
    return text ? text->text() : "none";
}

ToggleButton* RowToggle(HScrollItem* a_row) {
    return a_row->object().GetComponentInChildren<ToggleButton>(true);
}

// Drives the whole application through taps and stepped frames. The helpers wait for a named view
// or popup before going on, because a screen opens some frames after the tap that asks for it.
class VaccinationRoadTest : public ::testing::Test {
protected:
    // The member and the tutorial setting are stored before Start, so the application finds them
    // as it comes up. The child is chosen only after the main screen is reached and the locale has
    // become "kr", which the Korean type names compared later depend on.
    void StartInKorea() {
        test::road::SeedMember(world);
        // The hub's tutorial has been seen.
        world.SeedSetting("TUTORIAL_04_SKIP", 1);
        ASSERT_TRUE(world.Start());
        ASSERT_TRUE(test::road::ReachMain(world));
        ASSERT_TRUE(world.StepUntil([] { return Locale::current() == "kr"; }));
        ASSERT_TRUE(test::road::SelectChild(
            world, {{"name", "Ari"}, {"birthday", "2024-03-01"}, {"weight", "12.5"}}));
        world.StepFrames(3);
    }
    // Uses EXPECT because it returns a pointer: after a timeout the test goes on and gets null, so
    // callers assert the result before using it.
    PopupVaccination* AwaitPopup() {
        EXPECT_TRUE(world.StepUntil([&] { return PopupVaccination::current() != nullptr; }));
        world.StepFrames(3);
        EXPECT_EQ(world.TopPopup(), "PopupVaccination");
        // The type rows are built ten a frame.
        world.StepFrames(5);
        return PopupVaccination::current();
    }
    // Finds the row by its type ID, not by its position in the list. False means that no row has
    // the ID or that the tap did not succeed.
    bool TapType(PopupVaccination& a_popup, int a_nID) {
        for (HScrollItem* row : a_popup.rows())
            if (row->Params.GetInt("ID") == a_nID) return world.ui().Tap(RowToggle(row)->object());
        return false;
    }
    // Ticks the picker's rows with the labels and presses its OK.
    void ChooseNames(const std::vector<std::string>& a_labels) {
        // Only the start of the name is compared, so a popup name with something after
        // "PopupPicker" is accepted too.
        ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup().rfind("PopupPicker", 0) == 0; }))
            << world.TopPopup();
        HPopup* top = Navigation::current()->GetCurPopup();
        PopupPicker* picker = top ? top->object().GetComponent<PopupPicker>() : nullptr;
        ASSERT_NE(picker, nullptr);
        // The choice is written into the picker's data instead of tapping its rows. Check and
        // m_selItems have to agree, so both are rebuilt from nothing, and the selection comes out
        // in list order, not in the order of the labels. A label without a row is passed over here
        // and shows up in the test's later comparison.
        picker->m_selItems.clear();
        for (const auto& item : picker->m_listItems) {
            item->Check = false;
            for (const std::string& label : a_labels)
                if (item->Label == label) item->Check = true;
            if (item->Check) picker->m_selItems.push_back(item);
        }
        picker->OnBtnDone();
        // The next tap is meant for the vaccination popup, so the picker has to be gone first.
        ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup() == "PopupVaccination"; }));
    }

    // The Android side's stand-in reports the host's region as the device locale.
    struct KoreanHost {
        KoreanHost() { env.Set("LC_ALL", "ko_KR.UTF-8"); }
        test::ScopedEnv env;
    } m_host;
    // Declared after m_host, so LC_ALL is set before the world is built; destruction runs the
    // other way round.
    test::AppWorld world;
};

// Follows one record through its life: entered, stored, reopened, switched to editing and back,
// closed. The diary is read after the save and again at the end.
TEST_F(VaccinationRoadTest, ARoutineVaccinationIsRecordedFromTheNotesAndReopenedReadOnly) {
    StartInKorea();
    ViewMain* main = ViewMain::current();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(TapButton(world, *main, "BtnMemo"));
    // Both conditions are awaited because the next tap dereferences ViewSymptomMgt::current().
    ASSERT_TRUE(
        world.StepUntil([&] { return world.TopView() == "ViewSymptomMgt" && ViewSymptomMgt::current(); }));
    world.StepFrames(3);
    ASSERT_TRUE(TapButton(world, *ViewSymptomMgt::current(), "BtnVaccine"));
    PopupVaccination* popup = AwaitPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(TextOf(*popup, "TextVaccineNames"), Language::GetString("hint_vacc_name"));
    test::road::Capture(world, "PopupVaccination");

    // B형간염 (2) and DTaP (3), then one HepB and one DTaP product.
    ASSERT_TRUE(TapType(*popup, 3));
    ASSERT_TRUE(TapType(*popup, 2));
    // The types were tapped as 3, then 2, yet the ids come back as 2, 3. The stored "2_3" below
    // keeps that order.
    EXPECT_EQ(popup->CheckedTypeIDs(), (std::vector<int>{2, 3}));
    ASSERT_TRUE(TapButton(world, *popup, "BtnVaccineName"));
    ChooseNames({"HepB A", "DTaP B"});
    EXPECT_EQ(TextOf(*popup, "TextVaccineNames"), "HepB A, DTaP B");
    // The default time is the opening's; Save wants it in the past.
    popup->m_dateInputDateTime = popup->m_dateInputDateTime.AddMinutes(-5);
    // The timeline the save opens would show its tutorial over the popup opened next.
    DataManager::SetBool("TUTORIAL_03_SKIP", true);
    ASSERT_TRUE(TapButton(world, *popup, "BtnSave"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewTimeline"; })) << world.TopView();
    // The old popup must be gone before the record is reopened, or AwaitPopup would be satisfied
    // by it at once.
    EXPECT_TRUE(world.StepUntil([] { return PopupVaccination::current() == nullptr; }));

    // The arguments are the record type and the child's id. Exactly one row must exist, since
    // notes[0] is used next.
    HKeyValueData notes = AppData::current().dbFever->GetMDDataItems(4, 5);
    ASSERT_EQ(notes.Count(), 1);
    const HKeyValueDataNode::Ptr record = notes[0];
    EXPECT_EQ((*record)["data_1"].Value(), "5");
    EXPECT_EQ((*record)["data_2"].Value(), "2_3");
    // The names are stored as ids joined by "_", not as the labels shown: "HepB A, DTaP B" becomes
    // "3_7".
    EXPECT_EQ((*record)["data_3"].Value(), "3_7");

    // As the timeline's row opens it.
    Navigation::current()->PushPopup("PopupVaccination",
                                     HParams::Create()
                                         .SetString("From", "Timeline")
                                         .Set("DataItem", record)
                                         .Set("Callback", HRunnable::FuncT<HParams>{}),
                                     true);
    popup = AwaitPopup();
    ASSERT_NE(popup, nullptr);
    test::road::Capture(world, "PopupVaccination_existing");
    EXPECT_EQ(TextOf(*popup, "TextVaccineTypes"), "B형간염, DTaP");
    EXPECT_EQ(TextOf(*popup, "TextVaccineNames"), "HepB A, DTaP B");
    // BtnSave exists in both modes, so the mode is told by whether it is active, not by whether it
    // is found.
    EXPECT_FALSE(popup->Buttons["BtnSave"]->object().activeInHierarchy());
    ASSERT_TRUE(TapButton(world, *popup, "BtnModify"));
    world.StepFrames(2);
    EXPECT_TRUE(popup->Buttons["BtnSave"]->object().activeInHierarchy());
    // Cancel only leaves the editing mode. The popup stays open with Modify back, and it takes
    // BtnOK to close it.
    ASSERT_TRUE(TapButton(world, *popup, "BtnCancel"));
    world.StepFrames(2);
    EXPECT_TRUE(popup->Buttons["BtnModify"]->object().activeInHierarchy());
    ASSERT_TRUE(TapButton(world, *popup, "BtnOK"));
    ASSERT_TRUE(world.StepUntil([] { return PopupVaccination::current() == nullptr; }));
    // Still one row: looking at the record and cancelling the change added nothing.
    EXPECT_EQ(AppData::current().dbFever->GetMDDataItems(4, 5).Count(), 1);
}

// Covers the other way into the popup, where the save returns to the temperature entry and updates
// its vaccination row.
TEST_F(VaccinationRoadTest, TheTemperatureEntryShowsTheTypesOfTheVaccinationRecordedFromIt) {
    StartInKorea();
    ASSERT_TRUE(TapButton(world, *ViewMain::current(), "BtnInputTemp"));
    ASSERT_TRUE(
        world.StepUntil([&] { return world.TopView() == "ViewInputTemp" && ViewInputTemp::current(); }));
    world.StepFrames(5);
    // The entry stays alive beneath the popup, so this pointer is used again after the save to
    // read the updated texts.
    ViewInputTemp* entry = ViewInputTemp::current();
    // The row's button reads as the other rows' switches: off before a vaccination, on after one.
    EXPECT_EQ(TextOf(*entry, "TextInputVaccine"), Language::GetString("toggle_off"));
    ASSERT_TRUE(TapButton(world, *entry, "BtnInputVaccine"));
    PopupVaccination* popup = AwaitPopup();
    ASSERT_NE(popup, nullptr);
    // No vaccine names are picked this time; the save goes through with types alone.
    ASSERT_TRUE(TapType(*popup, 1));
    ASSERT_TRUE(TapType(*popup, 4));
    popup->m_dateInputDateTime = popup->m_dateInputDateTime.AddMinutes(-5);
    ASSERT_TRUE(TapButton(world, *popup, "BtnSave"));
    ASSERT_TRUE(world.StepUntil([] { return PopupVaccination::current() == nullptr; }));
    world.StepFrames(3);
    // Saving from here leads back to the entry, whereas the save from the symptom hub opens the
    // timeline.
    EXPECT_EQ(world.TopView(), "ViewInputTemp");
    EXPECT_EQ(TextOf(*entry, "TextVaccine"), "BCG, 폴리오") << "the entry's line names the stored type ids";
    EXPECT_EQ(TextOf(*entry, "TextInputVaccine"), Language::GetString("toggle_on"));

    // Opened again the same day, the entry starts with the switch on.
    entry->OnBtnBack();
    // Once the entry has been left, the old pointer is no longer used; the last check asks for the
    // current view again.
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewMain"; }));
    ASSERT_TRUE(TapButton(world, *ViewMain::current(), "BtnInputTemp"));
    ASSERT_TRUE(
        world.StepUntil([&] { return world.TopView() == "ViewInputTemp" && ViewInputTemp::current(); }));
    world.StepFrames(5);
    EXPECT_EQ(TextOf(*ViewInputTemp::current(), "TextInputVaccine"), Language::GetString("toggle_on"));
}

}  // namespace
