// The change from a server guest to a regular member, against the loopback server that keeps the guest's
// account and its session.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "app/core/controller/AppManager.h"
#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "features/account/ViewChangeToRegularMemeber.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "tests/features/account/AccountWorld.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;
using test::AccountWorld;
using test::AppServer;
using test::AppWorld;

namespace {

// Seeded as the signed-in user and compared again after each attempt, because a successful change
// must keep the number.
constexpr int kGuestNo = 9100;

// A server guest signed in automatically and on the main screen.
struct GuestOnMain {
    AppWorld world;
    test::ScopedEnv env;

    // Leaves the guest signed in with no popup on top. Only EXPECT works here: a fatal ASSERT
    // returns from its function, which gtest does not allow in a constructor, so a failed start is
    // recorded and the code carries on.
    GuestOnMain() {
        // Set before Start(), so that whatever start-up reads from the locale finds English.
        env.Set("LC_ALL", "en_US.UTF-8");
        // The record's user_type of 1 is what user.Type shows until the change. The credential
        // cred-g is what LAST_LOGIN_PW must still hold after a refused change.
        world.SeedLogin({.userNo = kGuestNo,
                         .id = "guest9100",
                         .password = "",
                         .credential = "cred-g",
                         .record = {{"user_type", "1"}}},
                        1);
        world.SeedSetting("SKIP_INTRO", 1);
        EXPECT_TRUE(world.Start());
        // Waits for the view and the user number together, so that tests begin neither on a
        // half-open screen nor before the account is loaded.
        EXPECT_TRUE(world.StepUntil(
            [&] { return world.TopView() == "ViewMain" && AppData::current().user.UserNo == kGuestNo; }));
        // The frames give the popups of the main screen's start time to open, so that the
        // following call can close them. A late one may still come, which is why Open() clears
        // popups again.
        world.StepFrames(20);
        Navigation::current()->PopPopupAll(true);
        world.StepFrames(2);
        // Copied before a test touches the form, so that a later comparison shows whether the
        // change rewrote the stored sign-in reply.
        m_storedReply = DataManager::GetDecryptedString("LATEST_RESPONSE_LOGIN");
    }
    // Closes leftover popups, pushes the form and waits until it is both registered as current and
    // on top. The result can be null when the wait fails, so callers assert it before use.
    ViewChangeToRegularMemeber* Open() {
        Navigation::current()->PopPopupAll(true);
        world.StepFrames(1);
        Navigation::current()->PushView("ViewChangeToRegularMemeber");
        EXPECT_TRUE(world.StepUntil([&] {
            return ViewChangeToRegularMemeber::current() && world.TopView() == "ViewChangeToRegularMemeber";
        }));
        world.StepFrames(2);
        return ViewChangeToRegularMemeber::current();
    }
    void Fill(ViewChangeToRegularMemeber& a_screen, const std::string& a_strID, const std::string& a_strLocal,
              const std::string& a_strDomain, const std::string& a_strPW, const std::string& a_strConfirm) {
        AccountWorld::Type(a_screen, "InputField_ID", a_strID);
        AccountWorld::Type(a_screen, "InputField_Email", a_strLocal);
        AccountWorld::SetDomain(a_screen, a_strDomain);
        AccountWorld::Type(a_screen, "InputField_PW", a_strPW);
        AccountWorld::Type(a_screen, "InputField_ConfirmPW", a_strConfirm);
    }
    // Presses the agree button and returns once an alert is up or the waits give up. The wait
    // results are dropped on purpose: a missing alert then fails in the caller's AlertSays(),
    // which names the expected key.
    void Press(ViewChangeToRegularMemeber& a_screen) {
        const size_t before = world.server.Calls().size();
        a_screen.Buttons["BtnAgree"]->onClick().Invoke();
        // Ends on either outcome: a form refused on the spot shows its alert, while an accepted
        // one adds a server call of some kind before its alert exists.
        world.StepUntil(
            [&] { return world.TopPopup() == "PopupAlert" || world.server.Calls().size() > before; });
        // For a sent form the alert comes only with the reply, so it needs this second wait. For a
        // refused form the condition already holds.
        world.StepUntil([&] { return world.TopPopup() == "PopupAlert"; });
        world.StepFrames(3);
    }
    // Compares whole texts in the current language, not parts of them. No popup gives false, and
    // so does an empty translation, which would otherwise match a blank text element in the popup.
    bool AlertSays(const char* a_szKey) {
        HPopup* popup = Navigation::current()->GetCurPopup();
        bool found = false;
        const std::string text = Language::GetString(a_szKey);
        if (popup && !text.empty())
            popup->object().Walk(true, [&](const engine::Object& a_o) {
                if (const auto* t = a_o.GetComponent<engine::Text>(); t && t->text() == text) found = true;
                return true;
            });
        return found;
    }
    std::string m_storedReply;
};

// Each refused row breaks one rule and must raise that rule's alert without a call; each row
// without a key must reach the server exactly once. All rows share one world, which works only
// because no row converts the guest.
TEST(ViewChangeToRegularMemeberTest, TheFormIsCheckedInOrderAndTheIDBeyondItsLengthIsTheServers) {
    struct Row {
        const char* what;
        std::string id;
        std::string local;
        std::string domain;
        std::string pw;
        std::string confirm;
        const char* key;  // none: sent
        // Turns on AppManager::OFFLINE_MODE for the press. Here the switch alone stops the call,
        // unlike on the Find ID screen.
        bool offline = false;
    };
    const std::string d = "example.com";
    const std::string pw = "abcd1234";
    // The rows sit on both sides of each limit. IDs of 4 and 15 characters pass, 3 and 16 do not.
    // Passwords need letters and digits, and 16 characters pass where 17 fail. Blanks count: "a 1
    // b 2 " has 8 characters with its spaces but only 4 without, and is accepted.
    const Row rows[] = {
        {"3 characters", "abc", "mina", d, pw, pw, "not_match_id_patten"},
        {"4 characters", "abcd", "mina", d, pw, pw, nullptr},
        {"15 characters", "abcdefghij12345", "mina", d, pw, pw, nullptr},
        {"16 characters", "abcdefghij123456", "mina", d, pw, pw, "not_match_id_patten"},
        {"blanks and punctuation", " a b_c! ", "mina", d, pw, pw, nullptr},
        {"10,000 characters", std::string(10000, 'a'), "mina", d, pw, pw, "not_match_id_patten"},
        {"a domain with <", "abcd", "mina", "<Select>", pw, pw, "not_match_email_patten"},
        {"a typed domain without a dot", "abcd", "mina", "localhost", pw, pw, "not_match_email_patten"},
        {"8 digits", "abcd", "mina", d, "12345678", "12345678", "not_match_pass_patten"},
        {"8 letters", "abcd", "mina", d, "abcdefgh", "abcdefgh", "not_match_pass_patten"},
        {"16 mixed", "abcd", "mina", d, "abcdefgh12345678", "abcdefgh12345678", nullptr},
        {"17 mixed", "abcd", "mina", d, "abcdefgh123456789", "abcdefgh123456789", "not_match_pass_patten"},
        {"8 with spaces", "abcd", "mina", d, "a 1 b 2 ", "a 1 b 2 ", nullptr},
        {"a confirmation that differs", "abcd", "mina", d, pw, "abcd1235", "not_match_pass"},
        {"offline", "abcd", "mina", d, pw, pw, "COMMON_ERROR_ALERT_1000", true},
    };
    GuestOnMain g;
    // Every sent form is refused, so the guest stays a guest for the next row.
    g.world.server.Override(
        "ChangeToRegularMemeber_V2",
        test::ScriptedReply{.status = 200, .body = R"(<response>{"rc":"-1"}</response>)"});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ViewChangeToRegularMemeber* screen = g.Open();
        ASSERT_NE(screen, nullptr);
        g.Fill(*screen, row.id, row.local, row.domain, row.pw, row.confirm);
        // Earlier rows have left calls of the same name behind, so only the difference from this
        // count tells whether this row was sent.
        const size_t before = g.world.server.Calls("ChangeToRegularMemeber_V2").size();
        AppManager::OFFLINE_MODE = row.offline;
        g.Press(*screen);
        // Switched back before the next row, which would otherwise be refused as offline whatever
        // its form holds.
        AppManager::OFFLINE_MODE = false;
        const auto calls = g.world.server.Calls("ChangeToRegularMemeber_V2");
        if (row.key) {
            EXPECT_TRUE(g.AlertSays(row.key)) << row.key;
            EXPECT_EQ(calls.size(), before);
        } else {
            ASSERT_EQ(calls.size(), before + 1);
            EXPECT_EQ(calls.back().Field("user_id"), row.id) << "as typed";
            EXPECT_EQ(calls.back().Field("pass"), row.pw);
            // The scripted rc of -1 is shown as a taken ID, so this alert also proves that the
            // reply was read.
            EXPECT_TRUE(g.AlertSays("id_overlap"));
        }
        EXPECT_EQ(AppData::current().user.Type, 1);
        // The alert may still be open at this point; the next Open() closes it before pushing a
        // new form.
        screen->OnBtnBack();
        g.world.StepFrames(3);
    }
}

// Here the loopback server decides by its own accounts and sessions, except in the row with a
// scripted empty body. Every row builds its own world, since a converted guest could not serve as
// the guest of the next row.
TEST(ViewChangeToRegularMemeberTest, TheGuestBecomesAMemberUnderItsNumberAndOnlyItsOwnSessionMayAskForIt) {
    struct Row {
        const char* what;
        // Runs after the guest has signed in, so it shapes only the change request and not the
        // start.
        std::function<void(AppServer&)> script;
        // A null pointer and an empty string differ: null keeps the real key, while "" sends an
        // empty one.
        const char* sessionKey;  // none: the signed-in one
        const char* key;
        bool converted;
    };
    const Row rows[] = {
        {"its own session", [](AppServer&) {}, nullptr, "join_success", true},
        {"another session", [](AppServer&) {}, "sess-1", "COMMON_ERROR_ALERT_ERROR", false},
        {"no session", [](AppServer&) {}, "", "COMMON_ERROR_ALERT_ERROR", false},
        {"ID taken",
         [](AppServer& a_s) {
             // Takes the ID that every row types, under another user number.
             a_s.AddLoginUser(
                 {.userNo = 5, .id = "newmom", .password = "x", .credential = "y", .record = {}});
         },
         nullptr, "id_overlap", false},
        {"e-mail taken",
         [](AppServer& a_s) {
             // The ID differs from the typed one, so only the address, joined from "mom" and
             // "example.com", can clash.
             a_s.AddLoginUser({.userNo = 6,
                               .id = "other",
                               .password = "x",
                               .credential = "y",
                               .record = {{"email", "mom@example.com"}}});
         },
         nullptr, "email_overlap", false},
        {"no answer",
         [](AppServer& a_s) {
             // Status 200 with an empty body counts as no answer, not as a refusal by the server.
             a_s.Override("ChangeToRegularMemeber_V2", test::ScriptedReply{.status = 200, .body = ""});
         },
         nullptr, "server_unreachable", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        GuestOnMain g;
        row.script(g.world.server);
        const std::string diary = AppData::current().dbFever->GetDBPath();
        // Read before the key is replaced, because rows without a key of their own expect this
        // value in the request.
        const std::string session = AppData::current().user.SessionKey;
        if (row.sessionKey) AppData::current().user.SessionKey = row.sessionKey;
        ViewChangeToRegularMemeber* screen = g.Open();
        ASSERT_NE(screen, nullptr);
        g.Fill(*screen, "newmom", "mom", "example.com", "abcd1234", "abcd1234");
        g.Press(*screen);
        EXPECT_TRUE(g.AlertSays(row.key)) << row.key;
        const auto calls = g.world.server.Calls("ChangeToRegularMemeber_V2");
        // Exactly one call in the failing rows too: a refused or unanswered change is not sent
        // again by itself.
        ASSERT_EQ(calls.size(), 1u);
        // Vector equality also compares order, so a field that is added, dropped or moved fails
        // the test.
        const std::vector<std::string> names{"f",   "user_sn", "user_id", "pass",   "email",
                                             "ssk", "pt",      "app_ver", "api_ver"};
        EXPECT_EQ(calls[0].Names(), names);
        EXPECT_EQ(calls[0].Field("user_sn"), std::to_string(kGuestNo));
        EXPECT_EQ(calls[0].Field("ssk"), row.sessionKey ? row.sessionKey : session);
        const UserData& user = AppData::current().user;
        EXPECT_EQ(user.UserNo, kGuestNo) << "the same account";
        EXPECT_EQ(AppData::current().dbFever->GetDBPath(), diary) << "and diary";
        // Type 1 is the guest and 0 the regular member. A refusal must leave both the type and the
        // ID as they were.
        EXPECT_EQ(user.Type, row.converted ? 0 : 1);
        EXPECT_EQ(user.UserID, row.converted ? "newmom" : "guest9100");
        EXPECT_EQ(user.Email, row.converted ? "mom@example.com" : user.Email);
        EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), row.converted ? "newmom" : "guest9100");
        // What gets stored is the credential the server hands out, not the typed abcd1234. Storing
        // the typed password would fail here.
        EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_PW"), row.converted ? "cred-newmom" : "cred-g");
        EXPECT_EQ(DataManager::GetInt("LAST_LOGIN_TYPE", -1), 1) << "left to the next sign-in";
        EXPECT_EQ(DataManager::GetDecryptedString("LATEST_RESPONSE_LOGIN"), g.m_storedReply);
        // Success leads back to the main screen; after a failure the form stays open.
        EXPECT_EQ(g.world.TopView(), row.converted ? "ViewMain" : "ViewChangeToRegularMemeber");
    }
}

// The server has already converted the account when the reply arrives, so dropping the reply with
// the screen would leave the device with the guest's old credential.
TEST(ViewChangeToRegularMemeberTest, AChangeTheServerMadeAfterTheScreenClosedIsStillTaken) {
    GuestOnMain g;
    // The held reply carries its credential in "pass"; cred-late occurs nowhere else, so finding
    // it in the settings proves that this reply was used.
    g.world.server.Override(
        "ChangeToRegularMemeber_V2",
        test::ScriptedReply{.body = R"(<response>{"rc":"1","pass":"cred-late"}</response>)", .hold = true});
    ViewChangeToRegularMemeber* screen = g.Open();
    ASSERT_NE(screen, nullptr);
    g.Fill(*screen, "newmom", "mom", "example.com", "abcd1234", "abcd1234");
    // Clicked directly instead of through Press(), which would wait for an alert that cannot come
    // while the reply is held.
    screen->Buttons["BtnAgree"]->onClick().Invoke();
    // The request must be at the server before the screen closes; otherwise the test might close a
    // form that was never sent.
    ASSERT_TRUE(g.world.StepUntil([&] { return g.world.server.loopback().HeldCount() == 1; }));
    screen->OnBtnBack();
    // Released only after the screen is gone, so that the reply really finds no form.
    ASSERT_TRUE(g.world.StepUntil([&] { return !ViewChangeToRegularMemeber::current(); }));
    EXPECT_EQ(AppData::current().user.Type, 1) << "not yet";
    g.world.server.loopback().Release();
    // The type is the sign that the reply has been handled; the settings are read after it.
    ASSERT_TRUE(g.world.StepUntil([&] { return AppData::current().user.Type == 0; }));
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), "newmom");
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_PW"), "cred-late") << "the next sign-in works";
    EXPECT_EQ(g.world.TopView(), "ViewMain");
}

// The form is filled with valid values, so an accidental submit would convert the guest and be
// noticed. Both ways back share one world, as neither may change it.
TEST(ViewChangeToRegularMemeberTest, BackChangesNothing) {
    GuestOnMain g;
    for (bool backKey : {false, true}) {
        SCOPED_TRACE(backKey ? "back key" : "BtnBack");
        ViewChangeToRegularMemeber* screen = g.Open();
        ASSERT_NE(screen, nullptr);
        g.Fill(*screen, "newmom", "mom", "example.com", "abcd1234", "abcd1234");
        if (backKey) {
            // A popup of the main screen's start may still open and take the key first.
            for (int tries = 0; tries < 5 && ViewChangeToRegularMemeber::current(); ++tries) {
                // Repeated on each try, because an open popup would take the key instead of the
                // form.
                Navigation::current()->PopPopupAll(true);
                g.world.StepFrames(300);  // past the key's repeat guard
                g.world.BackKey();
                // A short wait whose result is ignored: if the form is still there the loop tries
                // again, and the assertion after the loop reports a final failure.
                g.world.StepUntil([&] { return !ViewChangeToRegularMemeber::current(); },
                                  std::chrono::seconds(2));
            }
        } else {
            screen->Buttons["BtnBack"]->onClick().Invoke();
        }
        ASSERT_TRUE(g.world.StepUntil(
            [&] { return g.world.TopView() == "ViewMain" && !ViewChangeToRegularMemeber::current(); }));
        EXPECT_EQ(AppData::current().user.Type, 1);
        EXPECT_TRUE(g.world.server.Calls("ChangeToRegularMemeber_V2").empty());
        EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), "guest9100");
    }
}

}  // namespace
