// The main screen's start in `vesko`: a new Korean member signs in on the login screen; the intro pages, the
// tutorial and the location popup of the packaged data come one after the other and are answered by taps,
// the start ad is closed, and the member is left on the main screen. A second run over the same folder shows
// none of them again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "apps/phone/PhoneStart.h"
#include "features/account/ViewIntro.h"
#include "features/account/ViewLogin.h"
#include "features/home/ViewMain.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/phone/location/LocationService.h"
#include "tests/apps/PhoneProgram.h"
#include "tests/support/AppServer.h"
#include "tests/support/PhoneProcess.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;
namespace fs = std::filesystem;

namespace {

// 2 km north of the packaged location entry (37.5663, 126.9779, within 3 km).
constexpr double kLat = 37.5663 + 0.018;
constexpr double kLon = 126.9779;

test::AppWorld::Options FirstStart() {
    test::AppWorld::Options options;
    options.startPromptsSeen = false;
    return options;
}

struct Road {
    Road() {
        env.Set("LC_ALL", "ko_KR.UTF-8");
        world.server.AddLoginUser(
            {.userNo = 12,
             .id = "mira",
             .password = "pw",
             .credential = "tok-mira",
             .record = {{"agree_ad_yn", "Y"}, {"agree_ad_date", HString::ToDateTimeToA(HTime::Now())}}});
        world.SeedSetting("AD_AGREE_NATIVE_CHECK", 1);
        std::string ads = *test::AppServer::FixtureText("api/GetAdList_V3_Full");
        for (size_t at; (at = ads.find("{SERVER}")) != std::string::npos;)
            ads.replace(at, 8, world.server.loopback().Url(""));
        world.server.Override("GetAdList_V3", test::ScriptedReply{200, ads});
    }
    // Writes down every new top screen and top popup.
    void Note() {
        const std::string view = world.TopView();
        if (!view.empty() && view != lastView) seen.push_back(view);
        lastView = view;
        Navigation* nav = Navigation::current();
        HPopup* top = nav ? nav->GetCurPopup() : nullptr;
        std::string popup = top ? test::AppWorld::NameOf(top) : "";
        if (top && top->object().GetComponent<PopupAlert>())
            popup = "alert:" + top->Params.GetString("Message").value_or("");
        if (!popup.empty() && popup != lastPopup) seen.push_back(popup);
        lastPopup = popup;
    }
    bool StepUntil(const std::function<bool()>& a_condition) {
        return world.StepUntil([&] {
            Note();
            return a_condition();
        });
    }
    HPopup* TopPopupNamed(const char* a_szName) {
        Navigation* nav = Navigation::current();
        HPopup* top = nav ? nav->GetCurPopup() : nullptr;
        return top && test::AppWorld::NameOf(top) == a_szName && !top->IsDestroyed() ? top : nullptr;
    }
    // Taps the named object of the popup on top once it is there and can take the tap.
    bool TapIn(const char* a_szPopup, const char* a_szPath) {
        engine::Object* target = nullptr;
        if (!StepUntil([&] {
                HPopup* popup = TopPopupNamed(a_szPopup);
                target = popup ? popup->object().Find(a_szPath) : nullptr;
                return target && target->activeInHierarchy();
            }))
            return false;
        world.StepFrames(3);
        return world.ui().Tap(*target);
    }
    bool Seen(const std::string& a_str) const {
        return std::find(seen.begin(), seen.end(), a_str) != seen.end();
    }
    size_t At(const std::string& a_str) const {
        return static_cast<size_t>(std::find(seen.begin(), seen.end(), a_str) - seen.begin());
    }
    std::string SeenText() const {
        std::string out;
        for (const std::string& s : seen) out += "[" + s + "] ";
        return out;
    }

    test::AppWorld world{FirstStart()};
    test::ScopedEnv env;
    std::vector<std::string> seen;
    std::string lastView;
    std::string lastPopup;
};

TEST(StartSequenceRoadTest, ANewKoreanMemberIsWalkedThroughTheStartOnceAndLeftOnTheMainScreen) {
    Road r;
    ASSERT_TRUE(r.world.Start());
    phone::LocationService::Of(r.world.engine()).SetPosition(kLat, kLon);
    ASSERT_TRUE(r.StepUntil([&] { return r.world.TopView() == "ViewLogin" && ViewLogin::current(); }));
    r.world.StepFrames(3);
    Navigation::current()->PopPopupAll(true);
    ViewLogin& login = *ViewLogin::current();
    login.DicMarks["InputFieldID"]->inputField()->SetText("mira");
    login.DicMarks["InputFieldPW"]->inputField()->SetText("pw");
    r.world.StepFrames(2);
    ASSERT_TRUE(r.world.ui().Tap(login.Buttons["BtnLogin"]->object()));

    // The intro pages, each turned by its button; the last one closes the intro.
    ASSERT_TRUE(r.StepUntil([] { return ViewIntro::current() != nullptr; })) << r.SeenText();
    for (int page = 0; page < 10 && ViewIntro::current(); ++page) {
        r.world.StepFrames(20);
        if (ViewIntro* intro = ViewIntro::current()) r.world.ui().Tap(intro->Buttons["BtnNext"]->object());
        r.Note();
    }
    ASSERT_TRUE(r.StepUntil([&] { return ViewIntro::current() == nullptr; })) << r.SeenText();

    // The tutorial's first page, not wanted again.
    ASSERT_TRUE(r.TapIn("PopupTutorial", "Canvas/Body/Panel/BtnToggleDontShowAgain/Off")) << r.SeenText();
    ASSERT_TRUE(r.TapIn("PopupTutorial", "Canvas/Body/Panel/BtnClose")) << r.SeenText();

    // The location popup of the packaged entry, then the start ad under it.
    const std::string location = "alert:" + std::string("가까운 소아과 병원을 찾아볼까요?");
    ASSERT_TRUE(r.StepUntil([&] { return r.Seen(location) && r.lastPopup == location; })) << r.SeenText();
    PopupAlert* alert = Navigation::current()->GetCurPopup()->object().GetComponent<PopupAlert>();
    ASSERT_NE(alert, nullptr);
    engine::Object* cancel = nullptr;
    ASSERT_TRUE(r.StepUntil([&] {
        engine::Button* button = alert->Buttons["BtnCancel"];
        cancel = button ? &button->object() : nullptr;
        return cancel && cancel->activeInHierarchy();
    }));
    r.world.StepFrames(3);
    ASSERT_TRUE(r.world.ui().Tap(*cancel));
    ASSERT_TRUE(r.TapIn("PopupStartAd", "Canvas/Layout/BtnCancel")) << r.SeenText();
    ASSERT_TRUE(r.StepUntil([&] { return r.world.OnlyView("ViewMain"); })) << r.SeenText();

    EXPECT_LT(r.At("ViewIntro"), r.At("PopupTutorial")) << r.SeenText();
    EXPECT_LT(r.At("PopupTutorial"), r.At(location)) << r.SeenText();
    EXPECT_TRUE(r.Seen("PopupStartAd")) << r.SeenText();
    EXPECT_TRUE(DataManager::GetBool("SKIP_INTRO", false));
    EXPECT_TRUE(DataManager::GetBool("TUTORIAL_01_SKIP", false));

    // The same member starts again: signed in by itself, and none of the prompts returns.
    ASSERT_TRUE(r.world.Restart());
    r.seen.clear();
    phone::LocationService::Of(r.world.engine()).SetPosition(kLat, kLon);
    ASSERT_TRUE(r.StepUntil([] { return ViewMain::current() && ViewMain::current()->m_bInitProc; }))
        << r.SeenText();
    r.world.StepFrames(500);
    r.Note();
    EXPECT_FALSE(r.Seen("ViewIntro")) << r.SeenText();
    EXPECT_FALSE(r.Seen("PopupTutorial")) << r.SeenText();
    EXPECT_FALSE(r.Seen(location)) << r.SeenText();
}

}  // namespace

// ---- captures of the main screen's banners, by the program over seeded folders ----

namespace {

// A local guest of a Korean phone with a child, the prompts behind it, and a cached launch reply whose app
// values switch the banners on.
void SeedFolder(const fs::path& a_folder, const std::map<std::string, std::string>& a_values) {
    test::PhoneProcess run(a_folder);
    for (const char* key :
         {"SKIP_BEFORE_USING_NORVELANTH", "SKIP_INTRO", "TUTORIAL_01_SKIP", "PERMISSION_POPUP"})
        DataManager::SetBool(key, true);
    DataManager::SetEncryptedString("LAST_LOGIN_ID", ApiManager::kLocalGuestID);
    DataManager::SetString("NON_REGISTED_GUEST_CREATE_TIME", HString::ToDateTimeToA(HTime::Now()));
    std::string xml = "<AppValues><APP_LATEST_VER>0.1.0</APP_LATEST_VER>";
    for (const auto& [key, value] : a_values) xml += "<" + key + ">" + value + "</" + key + ">";
    xml += "</AppValues>";
    HKeyValueData reply;
    reply.SetChild("rc", "1");
    reply.SetChild("AppValues", xml);
    DataManager::SetString("LATEST_RESPONSE_APPLAUNCH", "<response>" + reply.ToJsonString() + "</response>");
    EXPECT_TRUE(StartPhoneEdition(run.engine()));
    EXPECT_TRUE(run.StepUntil([] { return ViewMain::current() && ViewMain::current()->isInit(); }));
    run.StepFrames(10);
    EXPECT_TRUE(AppData::current().dbFever->FromBabyDataString(
        R"({"_id":"1","name":"아리","birthday":"2024-01-01 00:00:00","weight":"12","sensing_gaps":"2",)"
        R"("is_delete":"0","last_update_de":"2026-01-01 00:00:00"})"));
    run.StepFrames(10);
}

// Runs the program over the folder and answers the colour at a point of the capture (shares of its size from
// the lower-left corner).
std::optional<engine::Color> CaptureAt(const fs::path& a_folder, const fs::path& a_png, double a_fX,
                                       double a_fY) {
    test::ScopedEnv env;
    env.Set("LC_ALL", "ko_KR.UTF-8");
    const auto frame =
        test::CaptureProgram(
            {.data = a_folder, .png = a_png, .err = fs::path(a_png).replace_extension(".err"), .frames = 600})
            .frame;
    if (!frame) return std::nullopt;
    return frame->GetPixel(static_cast<int>(a_fX * frame->width()), static_cast<int>(a_fY * frame->height()));
}

TEST(StartSequenceRoadTest, TheProgramCapturesTheMainScreenWithThePackagedTopNotice) {
    test::TempDir dir;
    const fs::path data = dir.Path() / "data";
    fs::create_directories(data);
    {
        test::ScopedEnv env;
        env.Set("LC_ALL", "ko_KR.UTF-8");
        SeedFolder(data, {{"MAIN_NOTICE_TOP_YN_V2", "Y"}});
    }
    const fs::path png = dir.Path() / "notice.png";
    // The left of the first of the three packaged pictures (blue, left of its text) below the child's name.
    const std::optional<engine::Color> notice = CaptureAt(data, png, (320 + 35) / 1080.0, 1 - 407 / 1920.0);
    ASSERT_TRUE(notice);
    EXPECT_LT(notice->r, 0.4f) << notice->r << " " << notice->g << " " << notice->b;
    EXPECT_GT(notice->b, 0.7f);
    test::KeepCapture(png, "MainTopNotice.png");
}

}  // namespace
