// The clinic controller on the virtual clock against the loopback server: which launch data it applies and
// keeps, the stop message, its single instance and its captures.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/clinic/ApiManagerH.h"
#include "app/clinic/AppDataH.h"
#include "app/clinic/AppManagerH.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/text/Language.h"
#include "framework/ui/UiHooks.h"
#include "framework/ui/navigation/PopupLoading.h"
#include "framework/ui/popups/PopupAlert.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Ref.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/ui/Camera.h"
#include "tests/app/clinic/ClinicFixture.h"
#include "tests/support/PacedFrame.h"

using namespace vesko;
using vesko::test::AppServer;
using vesko::test::ScriptedReply;

namespace {

// Scripts the reply to the launch request, creates the controller and steps the engine until the
// launch flag is set or a popup appears. Results are then read from the model, the stored reply,
// the requests the server saw and the fake device. The reply has to be scripted before
// StartController, because the controller sends its request by itself once frames run. Where a
// test needs several starts, Restart clears the controller, the model and the process-wide flags
// but keeps the stored settings, which is how one start affects the next.
constexpr const char* kLaunchPath = "/node/app/launch";
// A launch reply of an earlier run, with values of its own.
constexpr const char* kStoredReply =
    R"({"result":"1","appData":{"AppValues":"<AppValues><USE_REPORT_STATS>N</USE_REPORT_STATS>)"
    R"(<APP_LATEST_VER>0.0.9</APP_LATEST_VER><SYNC_MINUTES>7</SYNC_MINUTES></AppValues>"}})";

// Takes the network away for as long as the object lives. The destructor sets a reachable network
// instead of the previous value, so of two nested instances the inner one would end the outage for
// both.
struct NoNetwork {
    NoNetwork() {
        engine::Platform::SetInternetReachabilityOverride(engine::NetworkReachability::NotReachable);
    }
    ~NoNetwork() {
        engine::Platform::SetInternetReachabilityOverride(engine::NetworkReachability::ViaLocalAreaNetwork);
    }
};

class AppManagerHTest : public vesko::test::ClinicFixture {
protected:
    // At 50 frames a second, nine seconds take about 450 frames; at the 1000 set again afterwards
    // they would take 9000.
    void StepVirtual(double a_seconds) {
        world.engine.te().SetFps(50);
        vesko::test::StepSecondsWhileHeld(world.engine.te(), a_seconds);
        world.engine.te().SetFps(1000);
    }
    // A missing child and an empty value both give an empty string, so the rows that expect ""
    // cannot tell them apart.
    static std::string AppValueOf(const char* a_szKey) {
        const HKeyValueDataNode* node = AppDataH::current().appValue.FindChild(a_szKey);
        return node ? node->Value() : "";
    }
    // Null without a view stack or an open popup, so a caller that uses the result must first have
    // waited for a popup.
    static HPopup* TopPopup() {
        Navigation* nav = Navigation::current();
        return nav ? nav->GetCurPopup() : nullptr;
    }
};

TEST_F(AppManagerHTest, TheLaunchAppliesTheLastGoodReplyAndKeepsOnlyReplies) {
    enum class Answer { WithValues, WithoutValues, TimeOut, Offline };
    struct Row {
        const char* what;
        Answer answer;
        const char* stored;     // before the start
        const char* useStats;   // the clinic's app value afterwards
        const char* latestVer;  // AppLatestVer afterwards
        bool storedStays;       // the stored reply is unchanged
    };
    // Serves as the expected stored text too: the check at the end of a row compares the whole
    // string, so it must match what ScriptClinicLaunch(true) sends, character for character.
    const std::string fresh =
        R"({"result":"1","appData":{"AppValues":")" + std::string(AppServer::kClinicAppValues) + R"("}})";
    // The element opened as USE_REPORT_STATS is closed as APP_LATEST_VER: the JSON around it
    // parses, the app values inside do not.
    const char* malformed =
        R"({"appData":{"AppValues":"<AppValues><USE_REPORT_STATS>N</APP_LATEST_VER></AppValues>"}})";
    const Row rows[] = {
        {"a fresh reply with app values", Answer::WithValues, "", "Y", "2.0.0", false},
        {"a fresh reply replaces the stored one", Answer::WithValues, kStoredReply, "Y", "2.0.0", false},
        {"a reply without app values keeps the stored one", Answer::WithoutValues, kStoredReply, "N", "0.0.9",
         true},
        {"a time-out keeps and applies the stored one", Answer::TimeOut, kStoredReply, "N", "0.0.9", true},
        {"offline applies the stored one", Answer::Offline, kStoredReply, "N", "0.0.9", true},
        {"offline with nothing stored keeps the defaults", Answer::Offline, "", "", "", true},
        {"stored app values that are no XML keep the defaults", Answer::Offline, malformed, "", "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The controller of the previous row must be gone before the stored reply is set, and the
        // answer must be scripted before the new controller starts.
        Restart();
        DataManager::SetString(kLatestKey, row.stored);
        server.loopback().Release();
        if (row.answer == Answer::TimeOut)
            server.loopback().Reply(kLaunchPath, ScriptedReply{.body = fresh, .hold = true});
        else
            server.ScriptClinicLaunch(row.answer == Answer::WithValues);
        // Requests add up over the rows, so only the difference to this count is checked.
        const size_t before = server.RequestsTo(kLaunchPath).size();
        {
            // The outage begins before the controller starts and ends with this block, after the
            // launch flag is set. The wait for the data sets below therefore runs with the network
            // back.
            std::optional<NoNetwork> offline;
            if (row.answer == Answer::Offline) offline.emplace();
            StartController();
            world.engine.StepFrame();
            EXPECT_TRUE(AppManagerH::Init) << "set as soon as the start work began";
            if (row.answer == Answer::TimeOut) {
                // The virtual seconds should run against an open request, so the test first waits
                // until the server has it and holds the reply.
                ASSERT_TRUE(StepUntil([&] { return server.RequestsTo(kLaunchPath).size() > before; }));
                ASSERT_TRUE(server.loopback().WaitForHeld(1));
                // The limit lies between the two steps: at 9.0 seconds the request is still open,
                // and after 9.0 + 1.5 = 10.5 seconds the wait below must see the flag.
                StepVirtual(9.0);
                EXPECT_FALSE(AppManagerH::AppLaunchApiCalled) << "no answer yet";
                StepVirtual(1.5);
            }
            ASSERT_TRUE(StepUntil([] { return AppManagerH::AppLaunchApiCalled; }));
            world.engine.StepPasses(5);
        }
        server.loopback().Release();
        // A timed-out request did reach the server and counts as one; offline none is sent.
        EXPECT_EQ(server.RequestsTo(kLaunchPath).size() - before, row.answer == Answer::Offline ? 0u : 1u);
        EXPECT_EQ(AppValueOf("USE_REPORT_STATS"), row.useStats);
        EXPECT_EQ(clinic().appValue.AppLatestVer, row.latestVer);
        // Malformed app values are not applied, yet their stored reply is not removed either.
        EXPECT_EQ(DataManager::GetString(kLatestKey, ""), row.storedStays ? std::string(row.stored) : fresh);
        EXPECT_TRUE(StepUntil([] { return AppDataH::current().InitJsonDataEnd(); }))
            << "the data sets load once the launch data are in";
    }
}

TEST_F(AppManagerHTest, AStopMessageOnlineAlertsAndThenQuitsWithoutTheLaunchFlag) {
    // The reply carries no app data, just a message whose text inside the errmsg element is what
    // the popup shows.
    server.loopback().Reply(
        kLaunchPath, ScriptedReply{.body = R"({"result":"0","msg":"<errmsg>Update the viewer.</errmsg>"})"});
    StartController();
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test
    // and the rest of the object name does not matter.
    ASSERT_TRUE(StepUntil([] { return TopPopupName().rfind("PopupAlert", 0) == 0; }));
    EXPECT_EQ(TopPopup()->Params.GetString("Message").value_or(""), "Update the viewer.");
    EXPECT_EQ(TopPopup()->Params.GetString("PosBtnText").value_or(""), Language::GetString("BTN_OK"));
    EXPECT_EQ(device().finishAppCalls, 0) << "not before the answer";
    // Answers through the button handler. The finish count is read before and after, which ties
    // the quit to the answer and not to the reply.
    TopPopup()->GetComponent<PopupAlert>()->OnBtnOK();
    world.engine.StepPasses(5);
    EXPECT_EQ(device().finishAppCalls, 1);
    EXPECT_FALSE(AppManagerH::AppLaunchApiCalled);
    EXPECT_EQ(DataManager::GetString(kLatestKey, ""), "") << "a stop message is never kept";
}

TEST_F(AppManagerHTest, TheLaunchCallbackProcessesOnlyTheFirstReply) {
    server.ScriptClinicLaunch(true);
    StartController();
    ASSERT_TRUE(StepUntil([] { return AppManagerH::AppLaunchApiCalled; }));
    const std::string kept = DataManager::GetString(kLatestKey, "");
    // The late reply holds a stop message and app values, so processing either would show: a popup
    // for the one, a changed stored reply for the other.
    app->OnLaunchResponse(R"({"msg":"<errmsg>late</errmsg>","appData":{"AppValues":"<AppValues/>"}})");
    // The passes give a popup or a quit time to appear; a check right after the call could miss
    // one.
    world.engine.StepPasses(10);
    EXPECT_EQ(TopPopup(), nullptr) << "the second reply shows nothing";
    EXPECT_EQ(DataManager::GetString(kLatestKey, ""), kept);
    EXPECT_EQ(device().finishAppCalls, 0);
}

TEST_F(AppManagerHTest, ASecondControllerDestroysItselfAndTheFirstStaysWithItsHooks) {
    server.ScriptClinicLaunch(false);
    AppManagerH* first = StartController();
    world.engine.StepPasses(2);
    EXPECT_TRUE(UiHooks::Get()->IsAppManagerHInit()) << "the view loader waits for this flag";
    engine::Object* second = engine::Object::Create("AppManagerH");
    second->AddComponent<AppManagerH>();
    // Made before the next passes, because the raw pointer must not be used once the object is
    // destroyed, while the reference then gives null.
    const engine::Ref<engine::Object> secondRef(second);
    world.engine.StepPasses(2);
    EXPECT_EQ(AppManagerH::current(), first);
    EXPECT_EQ(secondRef.Get(), nullptr) << "the second object is gone";
    for (const char* name : {"USE_TEST_LOGIN", "SHOW_FRAMERATE", "DELETE_PLAYER_PREF_ALL", "RESET_AUTO_LOGIN",
                             "SCREEN_CAPTURE_MODE"}) {
        SCOPED_TRACE(name);
        const HKeyValueDataNode* flag = AppManagerH::TEST_PARAMS.FindChild(name);
        // A switch that is absent fails here instead of passing as off.
        ASSERT_NE(flag, nullptr);
        EXPECT_EQ(flag->Value(), "N");
    }
}

TEST_F(AppManagerHTest, TheLaunchFlagsAndTheFirstRunRulesHoldAcrossTwoStarts) {
    server.ScriptClinicLaunch(false);
    // Pounds are usual in the US, so this locale puts the rule that a clinic stays at unit 0 to
    // the test.
    world.fake().locale = "US";
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        Restart();
        StartController();
        ASSERT_TRUE(StepUntil([] { return AppManagerH::AppLaunchApiCalled; }));
        EXPECT_EQ(AppManagerH::IsFirstLaunch(), start == 0);
        EXPECT_TRUE(DataManager::GetBool("WEIGHT_UNIT_SET", false));
        EXPECT_EQ(clinic().option.UnitWeight(), 0) << "a clinic always reads kilograms";
    }
    const auto requests = server.RequestsTo(kLaunchPath);
    ASSERT_EQ(requests.size(), 2u);
    // What the first start stored survives Restart, so the same flags turn from "Y" in the first
    // request to "N" in the second.
    for (const char* flag : {"fly", "flm", "fld"}) {
        SCOPED_TRACE(flag);
        EXPECT_EQ(requests[0].Field(flag), "Y");
        EXPECT_EQ(requests[1].Field(flag), "N");
    }
    EXPECT_EQ(requests[0].Field("ptype"), std::to_string(DataManager::nSystemType()));
}

TEST_F(AppManagerHTest, ResumingHidesTheLoadingPopup) {
    server.ScriptClinicLaunch(false);
    StartController();
    ASSERT_TRUE(StepUntil([] { return AppManagerH::AppLaunchApiCalled; }));
    Navigation::current()->ShowPopupLoading("", -1);
    world.engine.StepPasses(2);
    // There may be no loading popup at all, so the pointer is tested before it is asked.
    auto showing = [] { return PopupLoading::current() && PopupLoading::current()->IsShowing(); };
    ASSERT_TRUE(showing());
    app->OnApplicationPause(true);
    world.engine.StepPasses(2);
    EXPECT_TRUE(showing()) << "pausing keeps it";
    app->OnApplicationPause(false);
    world.engine.StepPasses(5);
    EXPECT_FALSE(showing());
}

TEST_F(AppManagerHTest, TheScreenCaptureKeepsTheFullSizeUnlessALimitIsSmaller) {
    struct Row {
        const char* what;
        float width, height;
        int expectWidth, expectHeight;
    };
    // A limit of 0 means no limit, and the picture is scaled down but not up. A width limit of 200
    // on a 400 x 300 screen gives 200 / 400 = 0.5, so the height becomes 150 without a limit of
    // its own.
    const Row rows[] = {{"no limits", 0, 0, 400, 300},
                        {"limits above the size", 800, 600, 400, 300},
                        {"a smaller width", 200, 0, 200, 150}};
    server.ScriptClinicLaunch(false);
    engine::Engine& eng = world.engine.te().engine();
    // The capture needs a render system, a camera and a known screen size; the expected sizes in
    // the rows are worked out from this 400 x 300.
    eng.Extension<engine::RenderSystem>();
    eng.screen().width = 400;
    eng.screen().height = 300;
    eng.screen().safeArea = {0, 0, 400, 300};
    engine::Object::Create("Main Camera")->AddComponent<engine::Camera>();
    StartController();
    world.engine.StepPasses(3);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Shared with the callback, so one that runs after a failed wait still writes to live
        // memory. The optional tells whether the callback ran, the texture in it whether there was
        // a picture.
        auto answer = std::make_shared<std::optional<AppManagerH::Texture>>();
        app->CaptureScreenAndLoadTexture([answer](AppManagerH::Texture a_t) { *answer = std::move(a_t); },
                                         row.width, row.height);
        ASSERT_TRUE(StepUntil([&] { return answer->has_value(); }));
        ASSERT_TRUE(answer->value());
        EXPECT_EQ(answer->value()->width(), row.expectWidth);
        EXPECT_EQ(answer->value()->height(), row.expectHeight);
    }
}

}  // namespace
