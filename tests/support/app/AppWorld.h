#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/AppServer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PhoneProcess.h"
#include "tests/support/RealTimeDeadline.h"
#include "tests/support/StubScreens.h"
#include "tests/support/TempDir.h"
#include "tests/support/UiDriver.h"

namespace vesko {
class HView;
class Navigation;
namespace phone {
class AndroidSide;
class PushService;
}  // namespace phone
}  // namespace vesko

namespace vesko::test {

// The application as `vesko` runs it, for the tests of the screens: a headless engine on the virtual clock
// over a temporary data folder (real settings and diary files), started through the phone edition's start
// function (controller, loader, navigation, the Android side's stand-in, push, ads), the loopback AppServer
// with its configuration and fixture replies, a recording system opener, and a set of StubScreens (Add one
// to replace a real screen). Seed before Start; Restart is a second process over the same data folder.
//
//     test::AppWorld world;
//     world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
//     ASSERT_TRUE(world.Start());
//     ASSERT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewMain"); }));
class AppWorld {
public:
    struct Options {
        // Further "COMMON" members of the configuration (texts).
        std::map<std::string, std::string> config;
        // The frame rate of the virtual clock; at 1000 StepUntil keeps virtual time behind real time.
        int fps = 1000;
        // The first start's permission popup counts as answered, so that it covers no screen.
        bool permissionAnswered = true;
        // The main screen's start prompts (first-use notice, intro pages, tutorial, and the marketing consent
        // question of a seeded sign-in) count as seen, so that they cover no screen; the start sequence's own
        // tests turn this off.
        bool startPromptsSeen = true;
    };

    AppWorld();
    explicit AppWorld(Options a_options);
    ~AppWorld();
    AppWorld(const AppWorld&) = delete;
    AppWorld& operator=(const AppWorld&) = delete;

    // Starts the phone edition in the engine; the stand-ins join the navigation as soon as it exists.
    bool Start();
    // Ends this process (engine and every process-wide state) and starts a new one over the same data
    // folder, with the same server and stand-ins.
    bool Restart();
    // The same, with the new process's wall clock set to that moment before it starts (a later day's
    // reminders, say).
    bool RestartAt(std::chrono::system_clock::time_point a_wallNow);
    // Ends this process and starts none: the server and the data folder stay, so that another edition's run
    // can use them before a Restart.
    void Stop();

    engine::Engine& engine() { return m_process->engine(); }
    PhoneProcess& process() { return *m_process; }
    const std::filesystem::path& dataFolder() const { return m_data.Path(); }
    StubScreens& stubs() { return *m_stubs; }
    // The bridge's peer: the Android side's stand-in, its calls and its stored app data.
    phone::AndroidSide& side();
    phone::PushService& push();
    // The addresses the system opener was handed, in order.
    std::vector<std::string> Opened() const;

    void StepFrame() { m_process->StepFrame(); }
    // The last frame's own time, without the pacing sleep of a frame with a transfer in flight.
    double LastFrameMs() const { return m_process->LastFrameMs(); }
    void StepFrames(int a_n) { m_process->StepFrames(a_n); }
    bool StepUntil(const std::function<bool()>& a_condition,
                   std::chrono::milliseconds a_deadline = kRealTimeDeadline) {
        return m_process->StepUntil(a_condition, a_deadline);
    }

    // Taps, typing and keys through the engine's input, as a user gives them.
    UiDriver& ui() { return *m_ui; }
    // The back key, pressed for a frame and let go for one.
    void BackKey();

    // The navigation's current stack by template name (the instance suffix dropped), the top last.
    std::vector<std::string> Views() const;
    std::string TopView() const;
    std::string TopPopup() const;
    // The stack holds exactly this one screen and no popup is open.
    bool OnlyView(const std::string& a_strName) const;
    static std::string NameOf(const HView* a_view);
    // The main screen has run its start (its first look at the children, with the sync that may begin there)
    // and no sync it started is still running: rows seeded now are not uploaded and renumbered meanwhile.
    // The top of the stack counts as the main screen a frame or more before that start.
    static bool MainScreenSettled();

    // --- Seeding (before Start, or between runs) ---------------------------------------------------
    // A signed-in member as a successful sign-in leaves it: the server knows the user, the stored
    // "LAST_LOGIN_ID", "LAST_LOGIN_PW" (the credential), "LAST_LOGIN_TYPE" and "LATEST_RESPONSE_LOGIN" (the
    // reply the server gives, rc 1) are set, encrypted.
    void SeedLogin(const AppServer::LoginUser& a_user, int a_nType = 0);
    // The sign-in reply the server gives the user (rc 1, data.user, data.DeviceNo), as JSON.
    static std::string LoginReply(const AppServer::LoginUser& a_user, int a_nDeviceNo = AppServer::kDeviceNo);
    // Settings of this data folder, through the settings store.
    void SeedSetting(const std::string& a_strKey, const std::string& a_strValue);
    void SeedSetting(const std::string& a_strKey, int a_nValue);
    void SeedEncrypted(const std::string& a_strKey, const std::string& a_strValue);
    // What the earlier native version left in the Android side's store.
    void SeedNativeData(const std::string& a_strKey, const std::string& a_strValue);
    // Server app values of the launch reply ("FORCE_UPDATE_VER", "ALLOW_SIGNUP_GUEST", ...), from now on.
    void SeedAppValue(const std::string& a_strKey, const std::string& a_strValue);
    // A data set of the model ("MAIN", "COVID19", ...) from a JSON text, in place of the loaded one; false
    // for a text that is not JSON.
    static bool SeedDataSet(const std::string& a_strName, const std::string& a_strJson);
    // The signed-in user's children and diary records (after the sign-in: the open diary), dated relative
    // to the virtual clock's now; rows are member texts by name.
    bool SeedChild(AppServer::Row a_row);
    bool SeedRecord(AppServer::Row a_row, std::chrono::minutes a_ago);

private:
    void MakeProcess();
    static void ForgetFeatureState();
    void ScriptLaunch();

    Options m_options;
    LoopbackServer m_loopback;

public:
    AppServer server{m_loopback};

private:
    std::optional<ScopedAppServerConfig> m_config;
    TempDir m_data;
    TempDir m_openerDir;
    std::map<std::string, std::string> m_appValues;
    std::unique_ptr<StubScreens> m_stubs;
    std::unique_ptr<PhoneProcess> m_process;
    std::unique_ptr<UiDriver> m_ui;
};

}  // namespace vesko::test
