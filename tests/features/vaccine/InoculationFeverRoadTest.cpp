// A parent in `vesko` records a temperature after a vaccination: the entry opened from the vaccination hub
// (pushed by the name its button uses), a patch reading, Done, the follow-up page and the medicine entry from
// it; the reading reopened from the timeline's row and saved again; a high reading reported from its warning.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/device/nfc/NFCManager.h"
#include "features/vaccine/PopupInputInoculationFever.h"
#include "features/vaccine/ViewVaccineInoculationFeverQna.h"
#include "features/vaccine/ViewVaccineInputInoculationFever.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupAlert2.h"
#include "framework/ui/screens/HPopup.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/nfc/NfcReader.h"
#include "tests/features/vaccine/VaccineRoad.h"
#include "tests/support/NdefBytes.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

// Runs the click handlers directly instead of tapping the screen. A button that is missing or
// hidden gives false, so a test that asserts on the result also proves that the button was there
// to press.
bool Press(HDicObject& a_screen, const char* a_szButton) {
    engine::Button* button = a_screen.Buttons[a_szButton];
    if (!button || !button->object().activeInHierarchy()) return false;
    button->onClick().Invoke();
    return true;
}

// A missing label reads "none", so it cannot pass for a label that is there but empty, which the
// first test expects.
std::string TextOf(HDicObject& a_screen, const char* a_szName) {
    engine::Text* text = a_screen.Texts[a_szName];
    return text ? text->text() : "none";
}

// Each test gets its own app world, so saved rows, open views and recorded links do not carry
// over. The constructor only builds the world; a test must call StartWithChild before it pushes a
// view.
class InoculationFeverRoadTest : public ::testing::Test {
protected:
    InoculationFeverRoadTest() : world(Options()) {}

    // Static because it runs in the constructor's initializer list, while the world is still being
    // built and no member may be read.
    static test::AppWorld::Options Options() {
        test::AppWorld::Options options;
        // The address the warning's button has to open; the high-reading test compares it whole.
        options.config["URL_KDCL"] = "https://report.example.org/aefi";
        return options;
    }
    // Signed in, on the main screen, with child 5 selected.
    void StartWithChild() {
        // The member and both settings are seeded before Start, so the app finds them when it
        // comes up. UnitTemp 0 is Celsius: the note test below reads 99.5 F as 37.5℃ under it.
        test::road::SeedMember(world);
        world.SeedSetting("AppData.OptionData", R"({"UnitTemp":"0","UnitWeight":"0"})");
        world.SeedSetting("InputTempOptionChecked", 1);
        ASSERT_TRUE(world.Start());
        ASSERT_TRUE(test::road::ReachMain(world));
        ASSERT_TRUE(test::road::SelectChild(
            world, {{"name", "Ari"}, {"birthday", "2024-03-01"}, {"weight", "12.5"}}));
        world.StepFrames(3);
    }
    // Waits for the screen's instance as well as its name on top of the stack, since the caller
    // works on the instance. The wait is an EXPECT because an ASSERT cannot be used in a function
    // that returns a value; callers must therefore check the pointer for null.
    ViewVaccineInputInoculationFever* OpenEntry(HParams a_params = {}) {
        Navigation::current()->PushView("ViewVaccineInputInoculationFever", std::move(a_params));
        EXPECT_TRUE(world.StepUntil([&] {
            return ViewVaccineInputInoculationFever::current() &&
                   world.TopView() == "ViewVaccineInputInoculationFever";
        }));
        world.StepFrames(5);
        return ViewVaccineInputInoculationFever::current();
    }
    // The patch held to the phone until the screen shows its reading; the service's own popup then closed.
    void HoldPatch(ViewVaccineInputInoculationFever& a_entry, const std::string& a_strShown) {
        if (NFCManager* nfc = NFCManager::current()) nfc->StartNFCRead();
        // Goes in at the phone's reader, so the message takes the app's own path to the screen.
        // The reading on the screen and the service's popup are awaited separately, and the popup
        // must be gone before a test goes on to the screen's buttons.
        phone::NfcReader::Of(world.engine()).InjectMessage(test::NdefMessageBytes({test::PatchRecord()}));
        ASSERT_TRUE(world.StepUntil([&] { return TextOf(a_entry, "TextInputTemp") == a_strShown; }));
        ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup() == "PopupFeverNFC"; })) << world.TopPopup();
        Navigation::current()->PopPopup();
        ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup().empty(); }));
    }

    test::AppWorld world;
};

TEST_F(InoculationFeverRoadTest, APatchReadingIsSavedFollowedUpAndReopenedFromTheTimeline) {
    StartWithChild();
    ViewVaccineInputInoculationFever* entry = OpenEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(TextOf(*entry, "TextInputTemp"), "") << "no reading of the day yet: empty under its hint";
    HoldPatch(*entry, "38.1");
    test::road::Capture(world, "ViewVaccineInputInoculationFever");
    ASSERT_TRUE(Press(*entry, "BtnDone"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewVaccineInoculationFeverQna"; }));
    // The follow-up page can be on top while the entry is still closing, so the entry's end is a
    // wait of its own.
    EXPECT_TRUE(world.StepUntil([] { return !ViewVaccineInputInoculationFever::current(); }));
    world.StepFrames(3);
    ASSERT_NE(ViewVaccineInoculationFeverQna::current(), nullptr);
    ASSERT_TRUE(Press(*ViewVaccineInoculationFeverQna::current(), "BtnInputMedicine"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewVaccineInputMedicine"; }));
    // The whole stack is compared: the entry must have left it, with the follow-up page directly
    // above the main screen and the medicine entry above that.
    EXPECT_EQ(world.Views(), (std::vector<std::string>{"ViewMain", "ViewVaccineInoculationFeverQna",
                                                       "ViewVaccineInputMedicine"}));

    // Type 1 holds the temperature readings and 5 is the selected child. The count comes first
    // because the lines after it index row 0.
    HKeyValueData readings = AppData::current().dbFever->GetMDDataItems(1, 5);
    ASSERT_EQ(readings.Count(), 1);
    EXPECT_EQ((*readings[0])["data_1"].Value(), "38.1");
    EXPECT_EQ((*readings[0])["data_3"].Value(), "NFC");
    EXPECT_EQ((*readings[0])["data_5"].Value(), "1");

    // The timeline's row of that reading, as the timeline opens it.
    Navigation::current()->PopView(Navigation::current()->GetCurView());
    // Second of two pops: the first takes the medicine entry off, this one the follow-up page,
    // which leaves ViewMain alone under the timeline pushed next.
    Navigation::current()->PopView(Navigation::current()->GetCurView());
    Navigation::current()->PushView("ViewTimeline");
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewTimeline"; }));
    // A Ref reads null once its view is destroyed. That tells a fresh timeline from the old one,
    // which the view's name alone could not do.
    const engine::Ref<HView> earlierTimeline(Navigation::current()->GetCurView());
    // The stored row itself is handed over, so the entry opens on that reading and shows 38.1
    // instead of starting empty.
    entry = OpenEntry(HParams::Create().Set("DataItem", readings[0]).SetString("From", "Timeline"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(TextOf(*entry, "TextInputTemp"), "38.1");
    EXPECT_TRUE(entry->Buttons["BtnTrash"]->object().activeInHierarchy());
    entry->SetTemperature(37.6f, "");
    ASSERT_TRUE(Press(*entry, "BtnDone"));
    // Both conditions are needed: the timeline's name on top does not by itself show that the
    // entry's instance has ended.
    ASSERT_TRUE(world.StepUntil(
        [&] { return world.TopView() == "ViewTimeline" && !ViewVaccineInputInoculationFever::current(); }));
    EXPECT_EQ(earlierTimeline.Get(), nullptr)
        << "the timeline was closed for the save and a fresh one opened";
    EXPECT_EQ(world.Views(), (std::vector<std::string>{"ViewMain", "ViewTimeline"}));
    readings = AppData::current().dbFever->GetMDDataItems(1, 5);
    // Still one row, now with 37.6: saving a reopened reading changes its row and adds no second
    // one.
    ASSERT_EQ(readings.Count(), 1);
    EXPECT_EQ((*readings[0])["data_1"].Value(), "37.6");
}

TEST_F(InoculationFeverRoadTest, AHighReadingWarnsAndItsButtonOpensTheReportingSite) {
    StartWithChild();
    ViewVaccineInputInoculationFever* entry = OpenEntry();
    ASSERT_NE(entry, nullptr);
    // Set directly, without a patch, because this test is about what Done does with a high value.
    // The 38.1 of the test above led to the follow-up page; 39.1 has to bring up the warning
    // instead.
    entry->SetTemperature(39.1f, "");
    ASSERT_TRUE(Press(*entry, "BtnDone"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup() == "PopupAlert2"; }));
    // ViewMain alone means that the entry has closed and that no follow-up page was pushed beneath
    // the warning.
    EXPECT_EQ(world.Views(), std::vector<std::string>{"ViewMain"})
        << "the warning stays over the main screen";
    HPopup* warning = Navigation::current()->GetCurPopup();
    ASSERT_NE(warning, nullptr);
    warning->GetComponent<PopupAlert2>()->OnBtnVertical(PopupAlert2::ResultCode::BtnV01);
    // The world records the links the app opens. Waiting for the first and then comparing the
    // whole list also catches a link that was opened twice.
    ASSERT_TRUE(world.StepUntil([&] { return !world.Opened().empty(); }));
    EXPECT_EQ(world.Opened(), std::vector<std::string>{"https://report.example.org/aefi"});
}

TEST_F(InoculationFeverRoadTest, ANoteOpenedByItsLinkShowsReadOnlyAndSavesAfterModify) {
    StartWithChild();
    // A type 4 row is filled in by hand and passed straight to the popup. The test does not save
    // it first, so the single row counted at the end comes from the popup's own save.
    HKeyValueDataNode::Ptr note = AppData::current().dbFever->NewMDDataItem(4);
    note->SetChild("data_1", "102");
    // Stored in Fahrenheit on purpose, to differ from the user's unit: (99.5 - 32) * 5 / 9 = 37.5.
    note->SetChild("data_2", "99.5");
    note->SetChild("data_3", "F");
    note->SetChild("memo", "after the second dose");
    note->SetChild("date", "2026-12-18 09:30:00");
    Navigation::current()->PushPopup("PopupInputInoculationFever", HParams::Create().Set("DataItem", note));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup() == "PopupInputInoculationFever"; }));
    world.StepFrames(3);
    HPopup* popup = Navigation::current()->GetCurPopup();
    ASSERT_NE(popup, nullptr);
    auto* script = popup->GetComponent<PopupInputInoculationFever>();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(TextOf(*script, "TextInputTemp"), "37.5℃") << "in the user's Celsius";
    test::road::Capture(world, "PopupInputInoculationFever");
    // Modify comes before Save, as the popup opens read-only. Press would return false for a Save
    // button that is not active.
    ASSERT_TRUE(Press(*script, "BtnModify"));
    ASSERT_TRUE(Press(*script, "BtnSave"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup().empty(); }));
    HKeyValueData notes = AppData::current().dbFever->GetMDDataItems(4, 5);
    ASSERT_EQ(notes.Count(), 1);
    // The save writes value and unit together in the user's unit, so 99.5 F becomes 37.5 C.
    // Checking only one of the two would miss a number stored under the wrong unit.
    EXPECT_EQ((*notes[0])["data_2"].Value(), "37.5");
    EXPECT_EQ((*notes[0])["data_3"].Value(), "C");
}

}  // namespace
