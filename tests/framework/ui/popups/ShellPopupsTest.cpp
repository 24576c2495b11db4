/*
 * Runs the quit and permission popups from their packaged templates and checks what each button
 * and the back key lead to: the stack left behind, the navigation log, stored values, the address
 * handed to the opener and calls into the fake hooks. ShellWorld registers the templates and shows
 * the main screen, Open pushes a popup and lets it settle, and Press finds a button by name. The
 * clock, the opener command and log subscriptions live outside the world, so a test that changes
 * them puts them back itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/popups/PopupPermission.h"
#include "framework/ui/popups/PopupQuit.h"
#include "platform/engine/Log.h"
#include "platform/engine/SystemOpener.h"
#include "platform/engine/ui/Button.h"
#include "tests/support/FakeAppHooks.h"
#include "tests/support/TempDir.h"
#include "tests/support/framework/FolderWorld.h"
#include "tests/support/framework/NavigationFixture.h"

using namespace vesko::test::ui;
using vesko::HParams;
using vesko::HPopup;
using vesko::PopupPermission;
using vesko::PopupQuit;

namespace {

// APP_VER comes back in the review test as the stored version, and the two store addresses differ
// so that the platform test can tell which one was opened.
const char* kConfig = R"({"COMMON": {"APP_VER": "2.3.4",
                                     "URL_GOOGLE_PLAY": "https://play.example.org/store/apps/details?id=vesko",
                                     "URL_APP_STORE": "https://apps.example.org/app/vesko"}})";

// Takes the path without its extension: "Popup/PopupQuit" reads
// resources/templates/Popup/PopupQuit.json from the source folder. The tests thus run on the real
// templates, and renaming a button there breaks them.
std::string Packaged(const std::string& a_strPath) {
    return vesko::test::TempDir::Read(vesko::test::TestEngine::SourceFolder() / "resources" / "templates" /
                                      (a_strPath + ".json"));
}

// The packaged quit and permission popups on a navigation over a main screen, with the bug-report screen
// as a plain screen and a configuration of store addresses.
struct ShellWorld : FolderWorld {
    vesko::test::ScopedAppHooks app;
    // The paths are registered before the first frame and before any push. Later pushes use only
    // the last part of a path, so "Screen/ViewMain" is pushed as "ViewMain".
    ShellWorld()
        : FolderWorld({{"Popup/PopupQuit", Packaged("Popup/PopupQuit")},
                       {"Popup/PopupPermission", Packaged("Popup/PopupPermission")},
                       {"Popup/PopupBG", Packaged("Popup/PopupBG")},
                       {"Popup/Style/Panel", Packaged("Popup/Style/Panel")},
                       {"Popup/Style/CloseButton", Packaged("Popup/Style/CloseButton")},
                       {"Popup/Style/ButtonPrimary", Packaged("Popup/Style/ButtonPrimary")},
                       {"Popup/Style/LabelPrimary", Packaged("Popup/Style/LabelPrimary")},
                       {"Popup/Style/ButtonSecondary", Packaged("Popup/Style/ButtonSecondary")},
                       {"Popup/Style/LabelSecondary", Packaged("Popup/Style/LabelSecondary")},
                       {"Screen/ViewMain", ScreenTemplate("ViewMain")},
                       {"Screen/ViewInputBugReport", ScreenTemplate("ViewInputBugReport")}},
                      kConfig) {
        nav = Object::Create("Navigation")->AddComponent<RecordingNavigation>();
        nav->_PopupBG.path = "Popup/PopupBG";
        for (const char* path : {"Screen/ViewMain", "Screen/ViewInputBugReport"})
            nav->ChildViews.push_back({{path}});
        for (const char* path : {"Popup/PopupQuit", "Popup/PopupPermission"})
            nav->ChildPopups.push_back({{path}});
        StepFrame();
        nav->PushView("ViewMain");
        StepPasses(3);
    }
    // Empties the log at the end, so that the next TakeLog holds only what the test itself caused
    // and not the opening.
    HPopup* Open(const char* a_szName, HParams a_bag = {}) {
        HPopup* popup = nav->PushPopup(a_szName, std::move(a_bag));
        StepFrame();
        StepPasses(3);
        nav->TakeLog();
        return popup;
    }
    // Stops at the first button of that name. A missing one is recorded as a failure without
    // ending the test, and the popup must not be null.
    void Press(HPopup* a_popup, const char* a_szButton) {
        for (Button* b : a_popup->object().GetComponentsInChildren<Button>(true))
            if (b->object().name() == a_szButton) return b->Press();
        ADD_FAILURE() << "no button " << a_szButton;
    }
    // Answers "none" with no screen open, so a wrong stack shows up as a readable mismatch and not
    // as a crash.
    std::string TopViewName() {
        vesko::HView* v = nav->GetCurView();
        return v ? v->object().name() : "none";
    }
    RecordingNavigation* nav = nullptr;
};

}  // namespace

TEST(PopupQuitTest, TheBackKeyAndCloseLeaveTheMainScreenOpen) {
    for (const char* how : {"back", "BtnClose"}) {
        ShellWorld w;
        HPopup* popup = w.Open("PopupQuit");
        ASSERT_TRUE(popup);
        EXPECT_EQ(PopupQuit::current(), popup->GetComponent<PopupQuit>());
        if (std::string(how) == "back")
            w.nav->OnBtnBack();
        else
            w.Press(popup, "BtnClose");
        // Read without stepping: the popup leaves the stack at once, whereas PopupQuit::current()
        // is only checked after the passes below, when the object has been destroyed.
        EXPECT_EQ(w.nav->GetPopupCount(), 0) << how;
        EXPECT_EQ(w.nav->GetViewCount(), 1) << how;
        EXPECT_EQ(w.TopViewName(), "ViewMain") << how;
        w.StepPasses(3);
        EXPECT_EQ(PopupQuit::current(), nullptr) << how << ": cleared when destroyed";
    }
}

TEST(PopupQuitTest, ABugReportClosesThePopupBeforeTheScreenIsPushed) {
    ShellWorld w;
    HPopup* popup = w.Open("PopupQuit");
    w.Press(popup, "BtnV01");
    const Entries log = w.nav->TakeLog();
    // Both entries are looked up in the same log and asserted to exist, because comparing
    // positions means nothing if one of them is the end iterator.
    const auto closed = std::find(log.begin(), log.end(), "I:PopupQuit");
    const auto pushed = std::find(log.begin(), log.end(), "V:ViewInputBugReport");
    ASSERT_NE(closed, log.end());
    ASSERT_NE(pushed, log.end());
    EXPECT_LT(closed, pushed) << "the popup leaves before the screen comes";
    EXPECT_EQ(w.nav->GetPopupCount(), 0);
    EXPECT_EQ(w.TopViewName(), "ViewInputBugReport");
    w.StepPasses(3);
    w.nav->OnBtnBack();
    EXPECT_EQ(w.TopViewName(), "ViewMain") << "its back key returns to the main screen";
}

TEST(PopupQuitTest, TheReviewButtonRecordsTheVisitBeforeItOpensTheStoreAndStaysOpen) {
    ShellWorld w;
    const vesko::DateTime now(2024, 5, 6, 7, 8, 9);
    // A fixed clock lets the stored time be compared exactly.
    vesko::HTime::SetNow([now] { return now; });
    // A failing opener reports at the moment of opening, so the log shows what was stored by then.
    SetOpenerCommand((w.resources.Path() / "no-such-opener").string());
    bool storedBeforeOpening = false;
    // The subscriber captures locals and the world by reference, so it must be unsubscribed before
    // they go out of scope.
    const int sub = Log::Subscribe([&](LogLevel, const std::string& a_message, const std::string&) {
        // Asking with count does not add an entry; reading through the index operator could create
        // the very key that is being looked for.
        if (a_message.find("SystemOpener: cannot start") != std::string::npos)
            storedBeforeOpening = w.fake().bools.count("REVIEW_URL_MOVED") &&
                                  w.app.fake().strings.count("REVIEW_URL_VERSION") &&
                                  w.fake().dateTimes.count("REVIEW_URL_MOVE_DATETIME");
    });
    HPopup* popup = w.Open("PopupQuit");
    w.Press(popup, "BtnV02");
    Log::Unsubscribe(sub);
    SetOpenerCommand("");
    vesko::HTime::ResetNow();

    EXPECT_TRUE(storedBeforeOpening);
    EXPECT_TRUE(w.fake().bools["REVIEW_URL_MOVED"]);
    // The version lies in the application hooks' store, while the flag and the time lie in the
    // world's own; the value is APP_VER from kConfig.
    EXPECT_EQ(w.app.fake().strings["REVIEW_URL_VERSION"], "2.3.4");
    EXPECT_EQ(w.fake().dateTimes["REVIEW_URL_MOVE_DATETIME"], now);
    EXPECT_EQ(w.nav->GetPopupCount(), 1) << "the popup stays open";
    EXPECT_FALSE(popup->IsDestroyed());
}

TEST(PopupQuitTest, TheStoreAddressFollowsThePlatform) {
    struct Case {
        bool ios;
        const char* url;
    };
    for (const Case& c : {Case{false, "https://play.example.org/store/apps/details?id=vesko"},
                          Case{true, "https://apps.example.org/app/vesko"}}) {
        ShellWorld w;
        vesko::test::TempDir dir;
        const auto out = dir / "opened.txt";
        // Stands in for the system opener: it appends its first argument and a newline to the
        // file, so a second opening would show as a second line.
        const auto script =
            dir.Write("opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + out.string() + "'\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        SetOpenerCommand(script.string());
        // The first two flags are opposites, so exactly one platform is active in each case.
        w.fake().platform = {!c.ios, c.ios, false};
        HPopup* popup = w.Open("PopupQuit");
        w.Press(popup, "BtnV02");
        // Reset before the waits, because a failed ASSERT returns at once and would leave the
        // script set for later tests.
        SetOpenerCommand("");
        // The opener runs on its own, so the file appears some time after the press. It can exist
        // before its line is written, which is why the second wait looks for the newline, the last
        // character printed.
        ASSERT_TRUE(vesko::test::WaitForThreads([&] { return std::filesystem::exists(out); }));
        ASSERT_TRUE(vesko::test::WaitForThreads(
            [&] { return vesko::test::TempDir::Read(out).find('\n') != std::string::npos; }));
        EXPECT_EQ(vesko::test::TempDir::Read(out), std::string(c.url) + "\n");
    }
}

TEST(PopupQuitTest, QuitAsksTheNativeSideToFinish) {
    ShellWorld w;
    HPopup* popup = w.Open("PopupQuit");
    w.Press(popup, "BtnV03");
    // The fake only counts the request, so the test process goes on.
    EXPECT_EQ(w.fake().finishApps, 1);
}

TEST(PopupPermissionTest, OKAndTheBackKeyCloseFirstAndThenContinueThroughCb) {
    for (const char* how : {"BtnOK", "back"}) {
        ShellWorld w;
        int calls = 0;
        bool closedFirst = false;
        HPopup* popup = nullptr;
        HParams bag;
        // The callback captures popup by reference and the pointer is filled only when Open
        // returns. That works because the callback runs on a later press, not during opening.
        bag.SetCallback("cb", vesko::HRunnable::Func([&] {
                            ++calls;
                            // Evaluated inside the callback: afterwards the popup would be closed
                            // in either order, and the check would prove nothing.
                            closedFirst = w.nav->GetPopupCount() == 0 && popup->IsDestroyed();
                        }));
        popup = w.Open("PopupPermission", bag);
        ASSERT_TRUE(popup);
        if (std::string(how) == "back")
            w.nav->OnBtnBack();
        else
            w.Press(popup, "BtnOK");
        EXPECT_EQ(calls, 1) << how;
        EXPECT_TRUE(closedFirst) << how;
        // The popup is already marked as destroyed, but nothing has been stepped since, so its
        // button can still be pressed. A second press must not run the callback again.
        w.Press(popup, "BtnOK");
        EXPECT_EQ(calls, 1) << how << ": once";
        EXPECT_EQ(w.TopViewName(), "ViewMain");
    }
}

TEST(PopupPermissionTest, WithoutCbItJustCloses) {
    ShellWorld w;
    // The bag is empty here, so the press finds no "cb" and has only the closing to do.
    HPopup* popup = w.Open("PopupPermission");
    w.Press(popup, "BtnOK");
    EXPECT_EQ(w.nav->GetPopupCount(), 0);
}
