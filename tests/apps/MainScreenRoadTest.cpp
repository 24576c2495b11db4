// The main screen in `vesko`: a parent signs in on the login screen, the sync brings the child and its
// readings, the screen shows them with the advice and the gauges; a temperature and a dose entered through
// its buttons show when it is seen again. Then the program captures the main screen of a seeded folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "apps/phone/PhoneStart.h"
#include "features/account/ViewLogin.h"
#include "features/fever/ViewInputMedicine.h"
#include "features/fever/ViewInputTemp.h"
#include "features/home/ViewMain.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Colors.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/popups/PopupPermission.h"
#include "framework/ui/widgets/Gauge.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Object.h"
#include "platform/engine/media/ImageCodec.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "tests/apps/PhoneProgram.h"
#include "tests/support/PhoneProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/app/AppWorld.h"

// Checks the main screen in two ways. The first test drives the app from inside through AppWorld
// and its scripted server, polling the screen's texts with StepUntil, because views open and fill
// over several frames. The other two tests have SeedAndProbe fill a data folder, then run the
// program on that folder through CaptureProgram and judge the picture it writes, by the colours at
// probed places or by the mean difference between pictures. The seeding run has to end before a
// capture starts, since the folder carries the state from one to the other.
extern char** environ;

using namespace vesko;
namespace fs = std::filesystem;

namespace {

// Looks the button up by name on the given screen and taps its object through the test's UI. A
// missing button gives false, so an ASSERT_TRUE around the call stops the test there.
bool Tap(test::AppWorld& a_world, HDicObject& a_screen, const char* a_szButton) {
    engine::Button* button = a_screen.Buttons[a_szButton];
    return button && a_world.ui().Tap(button->object());
}

// A missing text gives "none" instead of a crash, so the waits can poll it on each step and a
// failure message can print it.
std::string TextOf(HDicObject& a_screen, const char* a_szName) {
    engine::Text* text = a_screen.Texts[a_szName];
    return text ? text->text() : "none";
}

// Answers the alert on top with its first button.
void AnswerYes(test::AppWorld& a_world) {
    Navigation* nav = Navigation::current();
    HPopup* popup = nav ? nav->GetCurPopup() : nullptr;
    // With no navigation, no popup, or a popup that is not a PopupAlert, nothing is pressed. The
    // three frames below still run, so a caller that polls keeps the app moving either way.
    if (PopupAlert* alert = popup ? popup->object().GetComponent<PopupAlert>() : nullptr) alert->OnBtnOK();
    a_world.StepFrames(3);
}

TEST(MainScreenRoadTest, AParentSignsInAndTheMainScreenFollowsTheDiary) {
    test::AppWorld world;
    world.server.AddLoginUser(
        {.userNo = 12, .id = "mira", .password = "pw", .credential = "tok-mira", .record = {}});
    // The server's accounts, its diary state and the unit settings are all in place before Start.
    // The expectations below read in ℃ and ml.
    world.server.UseDiaryState();
    world.server.ScriptDiagnosis({"3_0_0_0_0_0_0_0_0"});
    world.SeedSetting("AppData.OptionData", R"({"UnitTemp":"0","UnitWeight":"0","UnitDose":"0"})");
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewLogin" && ViewLogin::current(); }));
    world.StepFrames(3);
    Navigation::current()->PopPopupAll(true);

    // What the server knows of mira: a child of two with a reading of half an hour ago.
    const DateTime now = HTime::Now();
    // The record that follows points at this child by "baby_id" 1000. Both are added before the
    // login button is tapped, so the sync after the login can bring them.
    world.server.AddDiaryChild(12, {{"_id", "1000"},
                                    {"name", "Ari"},
                                    {"birthday", "2024-03-01 00:00:00"},
                                    {"weight", "10"},
                                    {"sensing_gaps", "3"},
                                    {"is_delete", "0"},
                                    {"last_update_de", HString::ToDateTimeToA(now)}});
    // The reading's "date" lies 30 minutes back while its "last_update_de" is now: the first is
    // when it was measured, the second when the row last changed.
    world.server.AddDiaryRecord(12, {{"_id", "1001"},
                                     {"baby_id", "1000"},
                                     {"type", "1"},
                                     {"data_1", "38.2"},
                                     {"data_2", "C"},
                                     {"data_4", "0"},
                                     {"is_delete", "0"},
                                     {"date", HString::ToDateTimeToA(now.AddMinutes(-30))},
                                     {"last_update_de", HString::ToDateTimeToA(now)}});

    ViewLogin& login = *ViewLogin::current();
    login.DicMarks["InputFieldID"]->inputField()->SetText("mira");
    login.DicMarks["InputFieldPW"]->inputField()->SetText("pw");
    world.StepFrames(2);
    ASSERT_TRUE(Tap(world, login, "BtnLogin"));
    ASSERT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewMain") && ViewMain::current(); }));
    // This reference is used to the end of the test, so the same ViewMain has to stay alive
    // beneath the entry and result screens that open over it.
    ViewMain& main = *ViewMain::current();
    ASSERT_TRUE(world.StepUntil([&] { return TextOf(main, "TextBabyName") == "Ari"; }))
        << "the sync brought it";
    ASSERT_TRUE(world.StepUntil([&] { return TextOf(main, "TextRecentTemp") == "38.2<size=100>℃</size>"; }))
        << TextOf(main, "TextRecentTemp");
    // rfind with position 0 can match only at the very start, so a result of 0 means the text
    // begins with the message. What follows it, which changes with the clock, is left unchecked.
    EXPECT_EQ(TextOf(main, "TextMeasureHistory").rfind(Language::GetString("msg_next_fevet_time"), 0), 0u)
        << "an hour after the reading: " << TextOf(main, "TextMeasureHistory");
    // No dose is stored yet, so both amounts start at 0.0. The 22.0 ml limit returns below as the
    // divisor of the gauge's fill.
    EXPECT_EQ(TextOf(main, "TextMedicine01"), "0.0 / 22.0 ml");
    EXPECT_EQ(TextOf(main, "TextMedicine02"), "0.0 / 20.0 ml");
    EXPECT_EQ(TextOf(main, "TextMedicineHistory"), Language::GetString("msg_null_reducer"));

    // A temperature through its button.
    world.StepFrames(5);
    Navigation::current()->PopPopupAll(true);
    ASSERT_TRUE(Tap(world, main, "BtnInputTemp"));
    ASSERT_TRUE(
        world.StepUntil([&] { return ViewInputTemp::current() && world.TopView() == "ViewInputTemp"; }));
    world.StepFrames(5);
    ViewInputTemp& entry = *ViewInputTemp::current();
    // Manual entry is switched on before the temperature field is filled.
    entry.ToggleButtons["ToggleInputManually"]->SetButtonOn(true);
    auto* field = entry.DicMarks["InputFieldTemp"]->object().GetComponent<engine::NativeKeyboardField>();
    ASSERT_NE(field, nullptr);
    field->SetText("38.6");
    // No keyboard closes in the test, so the end of the edit is raised by hand with the same text
    // that was set.
    field->onEndEdit().Invoke("38.6");
    // The click is invoked on the button's event rather than tapped, which would not show whether
    // the button can be seen. This check makes sure that it is on display after the entry.
    ASSERT_TRUE(entry.Buttons["BtnDone"]->object().activeInHierarchy());
    entry.Buttons["BtnDone"]->onClick().Invoke();
    // The known child's reading is assessed; its result screen comes over the main screen.
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewResult"; })) << world.TopView();
    // Popups go first, then the result screen by name, so that ViewMain comes back on top and can
    // show the new reading.
    Navigation::current()->PopPopupAll(true);
    Navigation::current()->PopView("ViewResult");
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewMain"; }));
    ASSERT_TRUE(world.StepUntil([&] { return TextOf(main, "TextRecentTemp") == "38.6<size=100>℃</size>"; }))
        << TextOf(main, "TextRecentTemp");
    EXPECT_FALSE(TextOf(main, "TextMeasureHistory").empty());

    // A dose of 5 ml acetaminophen syrup through its button.
    ASSERT_TRUE(Tap(world, main, "BtnMedicine"));
    ASSERT_TRUE(world.StepUntil(
        [&] { return world.TopView() == "ViewInputMedicine" && ViewInputMedicine::current(); }));
    world.StepFrames(5);
    Navigation::current()->PopPopupAll(true);
    ViewInputMedicine& medicine = *ViewInputMedicine::current();
    // The shape is chosen before the reducer type, each followed by two frames so that the screen
    // can react before the next step.
    medicine.DicMarks["ToggleGroupShape"]->object().GetComponent<ToggleButtonSelector>()->Select(0, true);
    world.StepFrames(2);
    medicine.DicMarks["ToggleGroupReducerType"]->object().GetComponent<ToggleButtonSelector>()->Select(0,
                                                                                                       true);
    world.StepFrames(2);
    Navigation::current()->PopPopupAll(true);
    medicine.InputFields["InputFieldMedicineDose"]->SetText("5");
    medicine.OnBtnOK();
    // The condition acts as well as checks: while the entry screen exists, each poll answers the
    // alert on top, and the wait ends once the screen is gone. The reference `medicine` must not
    // be used after that.
    ASSERT_TRUE(world.StepUntil([&] {
        if (!ViewInputMedicine::current()) return true;
        AnswerYes(world);
        return false;
    }));
    // The assessment of the reading may come back meanwhile with its result screen; the parent closes it.
    ASSERT_TRUE(world.StepUntil([&] {
        // Each poll clears the popups and closes ViewResult only if it is on top, so the wait
        // works whether the result screen comes early, late or not at all.
        Navigation* nav = Navigation::current();
        nav->PopPopupAll(true);
        if (world.TopView() == "ViewResult") nav->PopView("ViewResult");
        return world.TopView() == "ViewMain";
    })) << world.TopView()
        << " " << world.TopPopup();
    ASSERT_TRUE(world.StepUntil([&] { return TextOf(main, "TextMedicine01") == "5.0 / 22.0 ml"; }))
        << TextOf(main, "TextMedicine01");
    Gauge* gauge = main.DicMarks["GaugeMedicine01"]->gauge();
    ASSERT_NE(gauge, nullptr);
    // 5 of 22 ml is a fill of about 0.227, so the gauge must agree with the text beside it.
    EXPECT_NEAR(gauge->fillAmount(), 5.f / 22.f, 1e-4);
    EXPECT_EQ(TextOf(main, "TextMeasureHistory").rfind(Language::GetString("msg_next_fevet_time"), 0), 0u)
        << "two hours after the dose";
}

// --- The program's capture ------------------------------------------------------------------------------

using Probe = test::ColorProbe;
using test::ExpectColor;

// A local guest with child "Ari" (12 kg), a reading of 30 minutes ago and 5 ml acetaminophen today; answers
// the probes on the first gauge: its fill near the start and its track near the end.
std::vector<Probe> SeedAndProbe(const fs::path& a_folder) {
    // This run lives until the function returns. The callers start the program afterwards, so the
    // two do not hold the folder at the same time.
    test::PhoneProcess run(a_folder);
    // The main screen's start prompts are behind this user.
    for (const char* key : {"SKIP_BEFORE_USING_NORVELANTH", "SKIP_INTRO", "TUTORIAL_01_SKIP"})
        DataManager::SetBool(key, true);
    // The guest's login ID and creation time are stored before the phone edition starts, so that
    // it comes up on the main screen as that guest.
    DataManager::SetEncryptedString("LAST_LOGIN_ID", ApiManager::kLocalGuestID);
    DataManager::SetString("NON_REGISTED_GUEST_CREATE_TIME", HString::ToDateTimeToA(HTime::Now()));
    EXPECT_TRUE(StartPhoneEdition(run.engine()));
    EXPECT_TRUE(run.StepUntil([] {
        // The permission popup can appear at any step of the start, so each poll closes it if it
        // is there, until ViewMain reports that it is initialised.
        if (PopupPermission* permission = PopupPermission::current()) permission->OnBtnClose();
        return ViewMain::current() && ViewMain::current()->isInit();
    }));
    run.StepFrames(10);
    AppData& model = AppData::current();
    const DateTime now = HTime::Now();
    EXPECT_TRUE(model.dbFever->FromBabyDataString(
        R"({"_id":"1","name":"Ari","birthday":"2024-01-01 00:00:00","weight":"12","sensing_gaps":"2",)"
        R"("is_delete":"0","last_update_de":"2026-01-01 00:00:00"})"));
    const std::string reading = HString::ToDateTimeToA(now.AddMinutes(-30));
    // Midnight of today plus one minute keeps the dose on today's date. A fixed number of hours
    // back would fall on yesterday when the test runs early in the day.
    const std::string dose =
        HString::ToDateTimeToA(DateTime(now.Year(), now.Month(), now.Day()).AddMinutes(1));
    EXPECT_TRUE(model.dbFever->FromMDDataString(R"({"_id":"101","baby_id":"1","type":"1","date":")" +
                                                reading + R"(","last_update_de":")" + reading +
                                                R"(","data_1":"38.4","data_2":"C","data_4":"0"})"));
    EXPECT_TRUE(model.dbFever->FromMDDataString(
        R"({"_id":"102","baby_id":"1","type":"2","date":")" + dose + R"(","last_update_de":")" + dose +
        R"(","data_1":"0","data_2":"12","data_3":"1","data_4":"1"})"));
    // The rows went straight into dbFever, so the cached list of children is rebuilt before child
    // 1 is selected.
    model.DataCache.UpdateBabyListCache();
    model.DataCache.SetSelBabyID(1);
    ViewMain& main = *ViewMain::current();
    // The count is taken before UpdateView. Taken after it, a refresh that had already finished
    // would be missed and the wait would run out.
    const int refreshes = main.reducerRefreshes();
    main.UpdateView();
    EXPECT_TRUE(run.StepUntil([&] { return main.reducerRefreshes() > refreshes; }));
    run.StepFrames(5);

    std::vector<Probe> probes;
    Gauge* gauge = main.DicMarks["GaugeMedicine01"] ? main.DicMarks["GaugeMedicine01"]->gauge() : nullptr;
    // 12 of 26.5 ml is a fill of about 0.45. Between 0.3 and 0.6 the fill's edge stays well clear
    // of both probes, at 0.1 and 0.9 of the width. Outside that range the empty list tells the
    // caller to stop.
    if (!gauge || gauge->fillAmount() < 0.3f || gauge->fillAmount() > 0.6f) {
        ADD_FAILURE() << "the gauge does not show 12 of 26.5 ml";
        return probes;
    }
    engine::Vec3 corners[4];
    engine::RectTransform::Of(gauge->object())->GetWorldCorners(corners);
    const double width = run.engine().screen().width, height = run.engine().screen().height;
    const double y = (corners[0].y + corners[1].y) / 2 / height;
    // Turns a share of the gauge's width into a fraction of the screen's width. For a gauge from x
    // 100 to 500 on a screen 1000 wide, a share of 0.1 gives (100 + 40) / 1000 = 0.14.
    const auto at = [&](double a_dShare) {
        return (corners[0].x + a_dShare * (corners[2].x - corners[0].x)) / width;
    };
    probes.push_back({"the fill", at(0.1), y, Colors::GetColor("F7C151")});
    probes.push_back({"the track", at(0.9), y, engine::Color{0xE4 / 255.f, 0xEA / 255.f, 0xF2 / 255.f, 1}});
    auto frame = engine::Texture2D::Create(static_cast<int>(width), static_cast<int>(height));
    // The probes are tried on this run's own screen first, so a misplaced probe shows up here and
    // is not mistaken for a wrong capture.
    EXPECT_TRUE(frame &&
                engine::ReadPixels(0, 0, static_cast<int>(width), static_cast<int>(height), *frame, 0, 0));
    if (frame)
        for (const Probe& p : probes) ExpectColor(*frame, p, "the screen");
    return probes;
}

TEST(MainScreenRoadTest, TheProgramCapturesTheMainScreenOfASignedInFolder) {
    test::TempDir dir;
    const fs::path data = dir.Path() / "data";
    fs::create_directories(data);
    const std::vector<Probe> probes = SeedAndProbe(data);
    // The EXPECTs inside SeedAndProbe do not stop this test, and without a fitting gauge it
    // returns no probes. The loop below would then check nothing, so the count is asserted.
    ASSERT_EQ(probes.size(), 2u);
    const fs::path png = dir.Path() / "main.png";
    const auto frame =
        test::CaptureProgram({.data = data, .png = png, .err = dir.Path() / "err.txt", .frames = 400}).frame;
    ASSERT_TRUE(frame);
    for (const Probe& p : probes) ExpectColor(*frame, p, "the capture");
    // Kept for a look when asked for.
    if (const char* keep = std::getenv("VESKO_MAIN_CAPTURE"); keep && *keep)
        fs::copy_file(png, keep, fs::copy_options::overwrite_existing);
}

}  // namespace

namespace {

// The mean difference of two frames of one size over every eighth pixel of each row and column, 0 to 1.
double MeanDifference(const engine::Texture2D& a_one, const engine::Texture2D& a_other) {
    // Each sampled pixel adds the mean of its three channel differences: 0.3 in red alone adds
    // 0.1. Both frames are read at the first one's coordinates, so they must have the same size.
    double sum = 0;
    int count = 0;
    for (int y = 0; y < a_one.height(); y += 8)
        for (int x = 0; x < a_one.width(); x += 8) {
            const engine::Color p = a_one.GetPixel(x, y), q = a_other.GetPixel(x, y);
            sum += (std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b)) / 3;
            ++count;
        }
    // With no pixel sampled the frames count as wholly different, so an empty frame cannot pass
    // for a match.
    return count ? sum / count : 1;
}

}  // namespace

// A widget link as the command line gives it: a new "call_id" with "call_widget" 4 opens the report list,
// the same screen as opening it by name; "call_widget" alone is no new intent and leaves the main screen.
TEST(MainScreenRoadTest, TheProgramOpensTheScreenOfAWidgetIntentWithItsCallId) {
    test::TempDir dir;
    const fs::path data = dir.Path() / "data";
    fs::create_directories(data);
    ASSERT_EQ(SeedAndProbe(data).size(), 2u);
    // The runs go one after another on the same seeded folder and differ only in the screen to
    // open and the extra arguments. An empty a_open names no screen, which leaves the main screen.
    const auto capture = [&](const char* a_name, std::string a_open, std::vector<std::string> a_extra) {
        return test::CaptureProgram({.data = data,
                                     .open = std::move(a_open),
                                     .png = dir.Path() / a_name,
                                     .err = dir.Path() / "err.txt",
                                     .frames = 400,
                                     .extra = std::move(a_extra)})
            .frame;
    };
    const auto main = capture("main.png", "", {});
    const auto byName = capture("by-name.png", "ViewReport", {});
    const auto widget =
        capture("widget.png", "", {"--intent-extra", "call_id=1", "--intent-extra", "call_widget=4"});
    const auto withoutId = capture("without-id.png", "", {"--intent-extra", "call_widget=4"});
    // All four frames are checked before the first is dereferenced below.
    ASSERT_TRUE(main && byName && widget && withoutId);
    test::KeepCapture(dir.Path() / "widget.png", "widget-intent.png");
    // This comes first because the two checks below rest on it: if the main screen and the report
    // list looked alike, a match with either would not tell which one had opened.
    ASSERT_GT(MeanDifference(*main, *byName), 0.05) << "the report list looks unlike the main screen";
    EXPECT_LT(MeanDifference(*widget, *byName), 0.01) << "the widget intent opens the report list";
    EXPECT_LT(MeanDifference(*withoutId, *main), 0.01) << "no call_id, no new intent";
}
