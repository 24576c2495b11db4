// The settings in `vesko`: from the main screen a parent opens the side menu and its "BtnSetting", switches
// the temperature unit and sees the newest reading in Fahrenheit, changes the password against the server,
// and switches the language, which every open screen follows. Taps go through the engine's input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "apps/phone/PhoneStart.h"
#include "features/account/ViewSetting.h"
#include "features/account/ViewSettingUnit.h"
#include "features/account/ViewSettingUserInfo.h"
#include "features/home/PopupMenu.h"
#include "features/home/ViewMain.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/popups/PopupPermission.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/HLanguageSelector.h"
#include "platform/engine/Object.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "tests/apps/PhoneProgram.h"
#include "tests/support/PhoneProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;
namespace fs = std::filesystem;

namespace {

// Each test starts as a signed-in member on the main screen, with one child and one Celsius
// reading on the test's own server. The helpers find buttons by name, tap them and step frames
// until the expected screen or popup is there. They answer false or null when a step fails, so the
// test wraps them in ASSERT and stops at that step.
class SettingsRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.SeedLogin({.userNo = 12,
                         .id = "mira",
                         .password = "pw 1",
                         .credential = "tok-mira",
                         .record = {{"user_type", "0"}, {"email", "mira@example.com"}}});
        world.server.UseDiaryState();
        world.server.ScriptDiagnosis({"3_0_0_0_0_0_0_0_0"});
        // One clock reading serves all the dates below, so the record is exactly 30 minutes older
        // than both update stamps.
        const DateTime now = HTime::Now();
        world.server.AddDiaryChild(12, {{"_id", "1000"},
                                        {"name", "Ari"},
                                        {"birthday", "2024-03-01 00:00:00"},
                                        {"weight", "10"},
                                        {"is_delete", "0"},
                                        {"last_update_de", HString::ToDateTimeToA(now)}});
        // The record belongs to the child through baby_id 1000, and its 38.2 is marked as Celsius
        // in data_2. The main screen must therefore convert it once Fahrenheit is chosen.
        world.server.AddDiaryRecord(12, {{"_id", "1001"},
                                         {"baby_id", "1000"},
                                         {"type", "1"},
                                         {"data_1", "38.2"},
                                         {"data_2", "C"},
                                         {"data_4", "0"},
                                         {"is_delete", "0"},
                                         {"date", HString::ToDateTimeToA(now.AddMinutes(-30))},
                                         {"last_update_de", HString::ToDateTimeToA(now)}});
        // The settings are stored before Start, so the application comes up with them. UnitTemp
        // "0" is what makes the first reading appear in ℃.
        world.SeedSetting("AppData.OptionData", R"({"UnitTemp":"0","UnitWeight":"0","UnitDose":"0"})");
        world.SeedSetting("SKIP_INTRO", 1);
        world.SeedSetting("LANGUAGE_TYPE", 0);  // Korean, until the parent switches
        ASSERT_TRUE(world.Start());
        ASSERT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewMain") && ViewMain::current(); }));
        world.StepFrames(10);
        // Popups that came up during the ten frames are closed, because one left on top would
        // stand between the taps and the main screen.
        nav().PopPopupAll(true);
        world.StepFrames(3);
    }

    // Dereferences without a check, so it may be called only after the application has started.
    Navigation& nav() { return *Navigation::current(); }
    // A missing button is reported by name, since the false result alone would not tell which one
    // was absent. The three frames after the tap give its handler time to act before the caller
    // looks at the result.
    bool Tap(HDicObject& a_screen, const char* a_szButton) {
        engine::Button* button = a_screen.Buttons[a_szButton];
        if (!button) {
            ADD_FAILURE() << "no " << a_szButton;
            return false;
        }
        const bool tapped = world.ui().Tap(button->object());
        world.StepFrames(3);
        return tapped;
    }
    template <class Script>
    Script* WaitFor(const char* a_szName) {
        // The result of the wait is not used: the top view is checked again five frames later, so
        // a screen that never came or has already gone gives null.
        world.StepUntil([&] { return Script::current() && world.TopView() == a_szName; });
        world.StepFrames(5);
        return world.TopView() == a_szName ? Script::current() : nullptr;
    }
    // The open picker's row, then Done.
    bool Pick(size_t a_nIndex) {
        PopupPicker* picker = nullptr;
        // The popup is looked up anew on every step, because the picker may open some frames after
        // the tap and get its rows later still. Requiring more rows than the index makes the row
        // exist before it is tapped.
        world.StepUntil([&] {
            HPopup* top = nav().GetCurPopup();
            picker = top ? top->object().GetComponent<PopupPicker>() : nullptr;
            return picker && picker->Scroll && picker->Scroll->ItemList().size() > a_nIndex;
        });
        if (!picker) return false;
        world.StepFrames(5);
        // The tap goes to the row's "Button" child, not to the row object. It only marks the
        // choice; Done confirms it.
        if (!world.ui().Tap(*picker->Scroll->ItemList()[a_nIndex]->object().FindChild("Button")))
            return false;
        world.StepFrames(2);
        if (!world.ui().Tap(picker->Buttons["BtnDone"]->object())) return false;
        // Waits for the picker to close, so that the caller's next tap reaches the screen below.
        return world.StepUntil([&] { return world.TopPopup().empty(); });
    }
    // Answers the alert on top with OK once it shows the key's text.
    bool AlertOK(const char* a_szKey) {
        PopupAlert* alert = nullptr;
        const bool shown = world.StepUntil([&] {
            HPopup* popup = nav().GetCurPopup();
            alert = popup ? popup->object().GetComponent<PopupAlert>() : nullptr;
            if (!alert) return false;
            bool found = false;
            // The key is resolved in the current language, so the same check works before and
            // after a language switch. Another alert on top does not match, and the wait goes on.
            popup->object().Walk(true, [&](const engine::Object& a_o) {
                const auto* text = a_o.GetComponent<engine::Text>();
                if (text && text->text() == Language::GetString(a_szKey)) found = true;
                return !found;
            });
            return found;
        });
        if (!shown) return false;
        world.StepFrames(3);
        // Calls the handler directly instead of tapping the button.
        alert->OnBtnOK();
        world.StepFrames(3);
        return true;
    }
    // Answers "none" while the main screen or its text is absent, so a wait can keep polling and a
    // failure message has something to print.
    std::string RecentTemp() {
        engine::Text* text = ViewMain::current() ? ViewMain::current()->Texts["TextRecentTemp"] : nullptr;
        return text ? text->text() : "none";
    }
    // Must start from the main screen with nothing over it. The menu has to report itself open
    // before its button is tapped, as it is not yet in place when it first appears.
    ViewSetting* OpenSettings() {
        ViewMain* main = ViewMain::current();
        if (!main || !Tap(*main, "BtnMenu")) return nullptr;
        if (!world.StepUntil([] { return PopupMenu::current() && PopupMenu::current()->isOpen(); }))
            return nullptr;
        if (!Tap(*PopupMenu::current(), "BtnSetting")) return nullptr;
        return WaitFor<ViewSetting>("ViewSetting");
    }

    test::AppWorld world;
};

TEST_F(SettingsRoadTest, UnitsPasswordAndLanguageFromTheMainScreen) {
    // Polled, since the reading may reach the screen some frames after the screen itself. The
    // expected text includes the size markup around the unit.
    ASSERT_TRUE(world.StepUntil([&] { return RecentTemp() == "38.2<size=100>℃</size>"; })) << RecentTemp();

    // Fahrenheit.
    ViewSetting* settings = OpenSettings();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(Tap(*settings, "BtnUnit"));
    ViewSettingUnit* units = WaitFor<ViewSettingUnit>("ViewSettingUnit");
    ASSERT_NE(units, nullptr);
    ASSERT_TRUE(Tap(*units, "BtnUnitTemp"));
    ASSERT_TRUE(Pick(1));
    EXPECT_EQ(units->LabelText(ViewSettingUnit::Unit::Temp), "℉");
    ASSERT_TRUE(Tap(*units, "BtnBack"));
    ASSERT_NE(WaitFor<ViewSetting>("ViewSetting"), nullptr);
    ASSERT_TRUE(Tap(*settings, "BtnBack"));
    ASSERT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewMain"); }));
    // 38.2 × 9 / 5 + 32 = 100.76, shown with one decimal as 100.8.
    ASSERT_TRUE(world.StepUntil([&] { return RecentTemp() == "100.8<size=100>℉</size>"; })) << RecentTemp();

    // The password, against the loopback server.
    settings = OpenSettings();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(Tap(*settings, "BtnChangeAccount"));
    ViewSettingUserInfo* account = WaitFor<ViewSettingUserInfo>("ViewSettingUserInfo");
    ASSERT_NE(account, nullptr);
    ASSERT_TRUE(Tap(*account, "BtnModifyPW"));
    // The current password must equal the one seeded in SetUp, and the new one is entered twice
    // alike.
    account->Field("InputField_PW")->SetText("pw 1");
    account->Field("InputField_New_PW")->SetText("fresh1234");
    account->Field("InputField_New_PW_Confirm")->SetText("fresh1234");
    ASSERT_TRUE(Tap(*account, "BtnModifyConfirm"));
    ASSERT_TRUE(AlertOK("success_change_pass"));
    // Looks at the server's own record, so a success alert without a stored change would fail
    // here.
    EXPECT_EQ(world.server.FindLoginUser("mira")->password, "fresh1234");
    EXPECT_EQ(account->mode(), ViewSettingUserInfo::kView);
    ASSERT_TRUE(Tap(*account, "BtnBack"));
    ASSERT_NE(WaitFor<ViewSetting>("ViewSetting"), nullptr);

    // English: the open screens follow at once, the main screen below too.
    ASSERT_EQ(Language::LANGUAGE_TYPE(), 0);
    engine::Text* mainText = nullptr;
    std::string mainKey;
    // Looks for a main screen text that now shows exactly the string of its selector's key. Texts
    // without a key, or filled with something else, are passed over because they could not prove a
    // switch. The first match is kept.
    ViewMain::current()->object().Walk(true, [&](const engine::Object& a_o) {
        const auto* selector = a_o.GetComponent<HLanguageSelector>();
        const auto* text = a_o.GetComponent<engine::Text>();
        if (mainText || !selector || !text || selector->LanguageStringName.empty() ||
            text->text() != Language::GetString(selector->LanguageStringName))
            return true;
        mainText = const_cast<engine::Text*>(text);
        mainKey = selector->LanguageStringName;
        return false;
    });
    ASSERT_NE(mainText, nullptr);
    // Both strings are copied before the switch, because the text objects are changed in place.
    const std::string mainKorean = mainText->text();
    const std::string koreanTitle = settings->Texts["TextTitle"]->text();
    ASSERT_TRUE(Tap(*settings, "BtnLanguage"));
    ASSERT_TRUE(Pick(1));
    EXPECT_EQ(Language::LANGUAGE_TYPE(), 1);
    EXPECT_EQ(settings->Texts["TextTitle"]->text(), "Settings");
    EXPECT_NE(settings->Texts["TextTitle"]->text(), koreanTitle);
    HDicMark* language = settings->DicMarks["BtnLanguage"];
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->text()->text(), "Language : English");
    ASSERT_TRUE(Tap(*settings, "BtnBack"));
    ASSERT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewMain"); }));
    // mainText was found before the switch and is read again here, which relies on the main screen
    // having stayed alive under the settings.
    EXPECT_EQ(mainText->text(), Language::GetString(mainKey)) << mainKey;
    // Rules out a key whose string is the same in both languages, for which the check above would
    // pass even if nothing had changed.
    EXPECT_NE(mainText->text(), mainKorean) << mainKey;
}

// The program opens the settings menu and the alarm settings over the main screen of a folder where a local
// guest has answered the permission popup. With VESKO_SETTINGS_CAPTURE_DIR set the captures are kept there
// to look at.
TEST(SettingsCaptureTest, TheProgramCapturesTheSettingsAndAlarmScreens) {
    test::TempDir dir;
    const fs::path data = dir.Path() / "data";
    fs::create_directories(data);
    ASSERT_TRUE(test::SeedLocalGuest(data));
    const char* keep = std::getenv("VESKO_SETTINGS_CAPTURE_DIR");
    const fs::path folder = keep ? fs::path(keep) : dir.Path();
    // Both screens are captured over the same data folder, one program run after the other, and
    // the trace names the one that failed.
    for (const char* name : {"ViewSetting", "ViewSettingAlarm"}) {
        SCOPED_TRACE(name);
        const fs::path png = folder / (std::string(name) + ".png");
        const auto frame =
            test::CaptureProgram(
                {.data = data, .open = name, .png = png, .err = dir.Path() / "err.txt", .frames = 600})
                .frame;
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->width(), 1080);
    }
}

}  // namespace
