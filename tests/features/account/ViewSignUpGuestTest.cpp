// The guest sign-up: the terms, the local guest while offline and the server guest online.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "app/core/controller/AppManager.h"
#include "app/core/diary/DBFever.h"
#include "app/core/settings/DataManager.h"
#include "features/account/ViewSignUpGuest.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Clock.h"
#include "platform/phone/push/PushService.h"
#include "tests/features/account/AccountWorld.h"

using namespace vesko;
using test::AccountWorld;

namespace {

// Opens the guest sign-up with a callback that counts. The callback holds a pointer to this
// object, so the object must stay where it is while a screen is open. The count runs on over
// several Open calls: a second successful sign-up in the same world makes it 2.
struct GuestWorld {
    AccountWorld w{"us"};
    int calledBack = 0;

    ViewSignUpGuest* Open() {
        return w.Open<ViewSignUpGuest>("ViewSignUpGuest",
                                       HParams::Create().SetCallback("cbGoToMain", [this] { ++calledBack; }));
    }
    // Switches on the hidden terms as well, so a test can afterwards turn one off and know that it
    // is the only one missing.
    static void AgreeAll(ViewSignUpGuest& a_screen) {
        for (int i = 0; i < AccountScreen::kTermCount; ++i) a_screen.Term(i)->SetButtonOn(true);
    }
    // Agrees while offline; the answer comes before any frame.
    void AgreeOffline(ViewSignUpGuest& a_screen) {
        AgreeAll(a_screen);
        // The switch is on only during the click. A screen that put off its decision to a later
        // frame would find itself online and send a call, which the offline test would notice.
        AppManager::OFFLINE_MODE = true;
        a_screen.Buttons["BtnAgree"]->onClick().Invoke();
        AppManager::OFFLINE_MODE = false;
    }
    void AdvanceWallClock(std::chrono::seconds a_by) {
        // The cast to a reference throws if the world runs on another kind of clock, so a wrong
        // setup fails here and not in a later comparison.
        auto& clock = dynamic_cast<engine::VirtualClock&>(w.world.engine().clock());
        clock.SetWallTime(clock.WallNow() + a_by);
    }
};

// Both rows share one world, so each closes its screen before the next opens one. The term name is
// "Text/en_clause_3", without the region that the member sign-up puts in, as in
// "Text/en_us_clause_2".
TEST(ViewSignUpGuestTest, EveryShownTermMustBeAgreedAndTheTextsCarryNoRegion) {
    struct Row {
        const char* what;
        int off;  // -1: all on
        const char* key;
    };
    const Row rows[] = {{"term 1 off", 0, "not_agree_clause"}, {"term 2 off", 1, "not_agree_clause"}};
    GuestWorld g;
    EXPECT_EQ(ViewSignUpGuest::TermName(3), "Text/en_clause_3");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ViewSignUpGuest* screen = g.Open();
        ASSERT_NE(screen, nullptr);
        const auto& events = g.w.world.push().events();
        EXPECT_NE(std::find(events.begin(), events.end(), "P_Guest"), events.end());
        EXPECT_FALSE(screen->DicMarks["AgreeLine03"]->object().activeSelf()) << "outside Korea";
        // Term() counts from 0, so these are the third and fourth terms. They start switched on,
        // while the first two are left for the user to agree to.
        EXPECT_TRUE(screen->Term(2)->On() && screen->Term(3)->On()) << "pre-agreed";
        EXPECT_FALSE(screen->Term(0)->On() || screen->Term(1)->On());
        GuestWorld::AgreeAll(*screen);
        screen->Term(row.off)->SetButtonOn(false);
        g.w.Press(*screen, "BtnAgree");
        EXPECT_TRUE(g.w.AlertSays(row.key));
        EXPECT_EQ(g.calledBack, 0);
        EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), "");
        EXPECT_TRUE(g.w.world.server.Calls("SignUpGuest_V2").empty());
        screen->OnBtnBack();
        g.w.world.StepFrames(3);
    }
}

// Follows two local guests in a row. Signing up drops the diary name kept under the key "-1", so
// the next request for guest number -1 makes a new name and the second guest does not open the
// first one's diary.
TEST(ViewSignUpGuestTest, OfflineTheLocalGuestIsStoredAndCalledBackAtOnceAndASecondOneGetsANewDiary) {
    GuestWorld g;
    DataManager::SetEncryptedString("LAST_LOGIN_PW", "older-token");
    ViewSignUpGuest* screen = g.Open();
    ASSERT_NE(screen, nullptr);
    DBFever::GetDBFileName(-1);  // an earlier local guest's diary
    ASSERT_FALSE(DataManager::GetString("-1").empty());
    // Read just before the click with no frame in between, so the stored creation time can be
    // compared exactly.
    const std::string now = HString::ToDateTimeToA(HTime::Now());
    g.AgreeOffline(*screen);
    EXPECT_EQ(g.calledBack, 1) << "at once";
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), "NON_REGISTED_GUEST");
    EXPECT_EQ(DataManager::GetString("-1"), "") << "the diary name forgotten";
    EXPECT_EQ(DataManager::GetString("NON_REGISTED_GUEST_CREATE_TIME"), now);
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_PW"), "older-token") << "left as it was";
    // Leaves time for a late alert or call before checking that neither came.
    g.w.world.StepFrames(10);
    EXPECT_EQ(g.w.world.TopPopup(), "") << "no alert";
    EXPECT_TRUE(g.w.world.server.Calls("SignUpGuest_V2").empty());

    // This guest's sign-in names its diary; a later guest gets another one.
    const std::string diary = DBFever::GetDBFileName(-1);
    // Asking again gives the same name: it holds until the next local guest signs up.
    EXPECT_EQ(DBFever::GetDBFileName(-1), diary);
    // Ninety seconds put the two sign-ups in different minutes, whatever the starting second.
    g.AdvanceWallClock(std::chrono::seconds(90));
    screen->OnBtnBack();
    g.w.world.StepFrames(3);
    screen = g.Open();
    ASSERT_NE(screen, nullptr);
    g.AgreeOffline(*screen);
    EXPECT_EQ(g.calledBack, 2);
    EXPECT_NE(DBFever::GetDBFileName(-1), diary) << "a new, empty diary";
}

// Each row has a fresh world, because the first row stores an ID and the later ones expect the
// store to be empty.
TEST(ViewSignUpGuestTest, OnlineTheServersGuestIsStoredWithoutAnAlertAndRefusalsStoreNothing) {
    struct Row {
        const char* what;
        const char* body;
        const char* key;  // none: no alert, stored
    };
    // An empty body counts as no connection even with status 200, while an unreadable one gets the
    // general error alert. "rc=1" looks like a success but is not JSON, so it must not store
    // anything.
    const Row rows[] = {
        {"a guest", R"(<response>{"rc":"1","guest_id":"guest_77","guest_pw":"cred-77"}</response>)", nullptr},
        {"e-mail taken", R"(<response>{"rc":"-2"}</response>)", "email_overlap"},
        {"ID taken", R"(<response>{"rc":"-1"}</response>)", "id_overlap"},
        {"refused", R"(<response>{"rc":"0"}</response>)", "COMMON_ERROR_ALERT_ERROR"},
        {"no answer", "", "server_unreachable"},
        {"not JSON", "rc=1", "COMMON_ERROR_ALERT_ERROR"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        GuestWorld g;
        g.w.world.server.Override("SignUpGuest_V2", test::ScriptedReply{.status = 200, .body = row.body});
        ViewSignUpGuest* screen = g.Open();
        ASSERT_NE(screen, nullptr);
        GuestWorld::AgreeAll(*screen);
        g.w.Press(*screen, "BtnAgree");
        const auto calls = g.w.world.server.Calls("SignUpGuest_V2");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].Field("country"), "us");
        EXPECT_EQ(calls[0].Field("phone_num"), "000-0000-0000");
        if (row.key) {
            EXPECT_TRUE(g.w.AlertSays(row.key));
            EXPECT_EQ(g.calledBack, 0);
            EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), "");
        } else {
            // Success shows no alert to wait for, so the callback is the signal. The frames after
            // it would reveal an alert that comes late.
            ASSERT_TRUE(g.w.world.StepUntil([&] { return g.calledBack == 1; }));
            g.w.world.StepFrames(5);
            EXPECT_EQ(g.w.world.TopPopup(), "");
            EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), "guest_77");
            EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_PW"), "cred-77");
        }
    }
}

}  // namespace
