// The main road of a parent in `vesko`: started as a guest on a phone that reaches no server, a first child
// added on the child profile screen, a temperature typed on the entry screen and saved: the main screen
// shows it, the Android side's stand-in holds the re-measure reminder. A child only this device knows gets no
// assessment yet. The capture of the entry screen is written beside the build for the README.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "features/account/ViewAddBaby.h"
#include "features/account/ViewLogin.h"
#include "features/account/ViewSignUpGuest.h"
#include "features/fever/ViewInputTemp.h"
#include "features/home/ViewMain.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/native/AndroidSide.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

bool Press(HDicObject& a_screen, const char* a_szButton) {
    engine::Button* button = a_screen.Buttons[a_szButton];
    if (!button || !button->object().activeInHierarchy()) return false;
    button->onClick().Invoke();
    return true;
}

// Types into a marked keyboard field and ends the edit, as the phone's keyboard does.
bool Type(HDicObject& a_screen, const char* a_szField, const std::string& a_strText) {
    HDicMark* mark = a_screen.DicMarks[a_szField];
    auto* field = mark ? mark->object().GetComponent<engine::NativeKeyboardField>() : nullptr;
    if (!field || !field->object().activeInHierarchy()) return false;
    field->SetText(a_strText);
    field->onEndEdit().Invoke(a_strText);
    return true;
}

// A fresh install that has never reached a server: the packaged launch defaults offer the guest entry.
TEST(TempEntryRoadTest, AGuestWithoutAServerAddsAChildAndRecordsATemperatureThatTheMainScreenShows) {
    test::AppWorld world;
    world.SeedSetting("AppData.OptionData", R"({"UnitTemp":"0","UnitWeight":"0"})");  // degrees Celsius
    world.server.loopback().Stop();
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewLogin" && ViewLogin::current(); }));
    world.StepFrames(5);
    Navigation::current()->PopPopupAll(true);
    world.StepFrames(2);
    ASSERT_TRUE(Press(*ViewLogin::current(), "BtnGuest")) << "the guest entry is shown";
    ASSERT_TRUE(
        world.StepUntil([&] { return ViewSignUpGuest::current() && world.TopView() == "ViewSignUpGuest"; }));
    world.StepFrames(3);
    ViewSignUpGuest& terms = *ViewSignUpGuest::current();
    for (int i = 0; i < AccountScreen::kTermCount; ++i) terms.Term(i)->SetButtonOn(true);
    ASSERT_TRUE(Press(terms, "BtnAgree"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewMain" && world.TopPopup().empty(); }))
        << "the local guest's sign-in opens the main screen";
    world.StepFrames(5);
    ASSERT_NE(ViewMain::current(), nullptr);
    EXPECT_EQ(AppData::current().user.UserNo, -1) << "the local guest";

    ASSERT_TRUE(Press(*ViewMain::current(), "BtnAddChild"));
    ASSERT_TRUE(world.StepUntil([&] { return ViewAddBaby::current() && world.TopView() == "ViewAddBaby"; }));
    world.StepFrames(3);
    ASSERT_TRUE(world.StepUntil([&] { return ViewAddBaby::current()->IsReady(); }));
    ViewAddBaby& profile = *ViewAddBaby::current();
    ASSERT_TRUE(Type(profile, "InputFieldName", "Dana"));
    profile.ApplyBirthday(DateTime(2025, 3, 4));
    profile.DicMarks["ToggleButtonSelectorGender"]->object().GetComponent<ToggleButtonSelector>()->Select(1);
    profile.ApplyWeight({}, "11.5");
    ASSERT_TRUE(Press(profile, "BtnSave"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup() == "PopupAlert"; })) << "saved";
    Navigation::current()->GetCurPopup()->object().GetComponent<PopupAlert>()->OnBtnOK();
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewMain" && !ViewAddBaby::current(); }));
    world.StepFrames(3);
    const int64_t child = AppData::current().DataCache.SelBabyID();
    EXPECT_LT(child, 0) << "a local child";
    ASSERT_EQ(AppData::current().DataCache.BabyList().Count(), 1);
    engine::Text* name = ViewMain::current()->Texts["TextBabyName"];
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "Dana");

    ASSERT_TRUE(Press(*ViewMain::current(), "BtnInputTemp"));
    ASSERT_TRUE(
        world.StepUntil([&] { return ViewInputTemp::current() && world.TopView() == "ViewInputTemp"; }));
    world.StepFrames(5);
    ViewInputTemp& entry = *ViewInputTemp::current();
    ToggleButton* manual = entry.ToggleButtons["ToggleInputManually"];
    ASSERT_NE(manual, nullptr);
    manual->SetButtonOn(true);
    ASSERT_TRUE(Type(entry, "InputFieldTemp", "38.6"));
    EXPECT_EQ(entry.Texts["TextInputTemp"]->text(), "38.6");
    if (const char* capture = std::getenv("VESKO_ROAD_CAPTURE"); capture && *capture) {
        world.StepFrames(2);
        EXPECT_TRUE(engine::SaveScreenPng(capture));
    }
    ASSERT_TRUE(Press(entry, "BtnDone"));

    // The child has no server id yet, so no assessment is asked for and the screen closes at once.
    ASSERT_TRUE(world.StepUntil([&] { return !ViewInputTemp::current(); })) << "closed after the save";
    EXPECT_EQ(world.TopView(), "ViewMain");
    ASSERT_NE(ViewMain::current(), nullptr);
    engine::Text* latest = ViewMain::current()->Texts["TextRecentTemp"];
    ASSERT_NE(latest, nullptr);
    EXPECT_TRUE(world.StepUntil([&] { return latest->text().rfind("38.6", 0) == 0; })) << latest->text();

    // Reminder requests reach the Android side in order, after the ones before them.
    const int64_t stored = AppData::current().DataCache.SelBabyID();
    const auto& reminders = world.side().store().reminders();
    ASSERT_TRUE(world.StepUntil([&] { return reminders.count(static_cast<int>(stored)) == 1; }))
        << "the re-measure reminder of the child";
    EXPECT_EQ(reminders.at(static_cast<int>(stored)).babyId, std::to_string(stored));
}

}  // namespace

namespace {

// A child the server knows: Done saves the reading, queues the assessment, the sync sends it to the loopback
// assessment service, the result is stored and its screen opens a second later, this screen closed.
TEST(TempEntryRoadTest, AKnownChildsReadingIsAssessedAndTheResultScreenOpens) {
    test::AppWorld world;
    world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
    world.SeedSetting("AppData.OptionData", R"({"UnitTemp":"0","UnitWeight":"0"})");
    // The server's diary knows the child, so the main screen's sync keeps it and its records.
    world.server.UseDiaryState();
    world.server.AddDiaryChild(12, {{"_id", "5"},
                                    {"name", "Ari"},
                                    {"birthday", "2024-03-01"},
                                    {"weight", "12.5"},
                                    {"is_delete", "0"},
                                    {"last_update_de", "2026-01-01 00:00:00"}});
    world.server.ScriptDiagnosis({"3_0_0_0_0_0_0_0_0"});
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewMain" && ViewMain::current(); }));
    ASSERT_TRUE(
        world.SeedChild({{"_id", "5"}, {"name", "Ari"}, {"birthday", "2024-03-01"}, {"weight", "12.5"}}));
    AppData::current().DataCache.UpdateBabyListCache();
    AppData::current().DataCache.SetSelBabyID(5);
    // The main screen's first sync runs on; once it has asked for the records its assessment step is over,
    // so that the request queued below is sent by the entry's own step, which opens the result.
    ASSERT_TRUE(world.StepUntil([&] { return !world.server.Calls("GetDataList_V2").empty(); }));
    world.StepFrames(3);

    ASSERT_TRUE(Press(*ViewMain::current(), "BtnInputTemp"));
    ASSERT_TRUE(
        world.StepUntil([&] { return ViewInputTemp::current() && world.TopView() == "ViewInputTemp"; }));
    world.StepFrames(5);
    ViewInputTemp& entry = *ViewInputTemp::current();
    entry.SetTemperature(38.6f, "");
    const engine::Ref<ViewInputTemp> ref(&entry);
    ASSERT_TRUE(Press(entry, "BtnDone"));
    EXPECT_TRUE(ref.Get()) << "open until the assessment has answered";
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewResult"; }))
        << "the result screen opens; on top: " << world.TopView() << " " << world.TopPopup();
    EXPECT_EQ(ref.Get(), nullptr) << "this screen closed";
    HKeyValueData results = AppData::current().dbFever->GetMDDataItems(3, 5);
    ASSERT_EQ(results.Count(), 1) << "the stored result";
    HKeyValueData readings = AppData::current().dbFever->GetMDDataItems(1, 5);
    ASSERT_EQ(readings.Count(), 1);
    EXPECT_EQ((*readings[0])["data_1"].Value(), "38.6");
    EXPECT_EQ((*readings[0])["group_id"].Value(), (*results[0])["group_id"].Value()) << "one entry";
}

}  // namespace
