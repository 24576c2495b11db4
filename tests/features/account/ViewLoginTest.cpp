// The login screen in the started application against the loopback server.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/core/settings/DataManager.h"
#include "features/account/ViewLogin.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/push/PushService.h"
#include "tests/support/NetworkWorld.h"
#include "tests/support/UiDriver.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;
using test::AppServer;
using test::AppWorld;
using test::StubOpening;

namespace {

// The one account known to the test server. The space in the password shows whether it arrives
// unchanged, and the credential is what the application keeps after a sign-in in place of the
// password.
AppServer::LoginUser Mira() {
    return {.userNo = 12, .id = "mira", .password = "pw 1", .credential = "tok-mira", .record = {}};
}

// Started to the login screen with no popup over it.
struct LoginWorld {
    AppWorld world;

    // What is stored decides what the screen shows; a stored token the server no longer takes ends the
    // automatic sign-in on the login screen.
    explicit LoginWorld(const std::string& a_strID = "", const std::string& a_strPW = "", int a_nType = 0,
                        const char* a_szAllowGuest = nullptr) {
        // Everything is seeded before Start, because the stored sign-in is already used on the way
        // to the login screen.
        world.server.AddLoginUser(Mira());
        // An empty argument leaves the key absent instead of storing an empty value, so the
        // default arguments stand for a phone on which nobody has signed in.
        if (!a_strID.empty()) world.SeedEncrypted("LAST_LOGIN_ID", a_strID);
        if (!a_strPW.empty()) world.SeedEncrypted("LAST_LOGIN_PW", a_strPW);
        world.SeedSetting("LAST_LOGIN_TYPE", a_nType);
        if (a_szAllowGuest) world.SeedAppValue("ALLOW_SIGNUP_GUEST", a_szAllowGuest);
        EXPECT_TRUE(world.Start());
        // Both conditions are needed: the tests reach the screen through ViewLogin::current(),
        // which screen() dereferences without a check.
        EXPECT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewLogin" && ViewLogin::current(); }));
        world.StepFrames(3);
        // An alert left by a failed automatic sign-in must go, or PressLogin would take it for the
        // answer to its own press and stop waiting at once.
        if (Navigation* nav = Navigation::current()) nav->PopPopupAll(true);
        world.StepFrames(2);
        // Has to come after the start has settled. If the automatic sign-in made one call, this is
        // 1, and Logins() leaves that call out of what a test counts.
        m_nCallsBefore = world.server.Calls("Login_V2").size();
    }
    ViewLogin& screen() { return *ViewLogin::current(); }
    // Gives null when the screen has no such mark or the mark has no input field.
    engine::InputField* Field(const char* a_szMark) {
        HDicMark* mark = screen().DicMarks[a_szMark];
        return mark ? mark->inputField() : nullptr;
    }
    bool Active(const char* a_szName) {
        // Asks for activity in the hierarchy, so an object under a hidden parent counts as not
        // shown. A name that is not found gives false as well.
        engine::Object* o = screen().object().Find(std::string("Canvas/Body/") + a_szName);
        return o && o->activeInHierarchy();
    }
    // The sign-in calls since the screen opened.
    std::vector<test::ApiCall> Logins() {
        std::vector<test::ApiCall> calls = world.server.Calls("Login_V2");
        // Works on a local copy of the server's list; the first m_nCallsBefore entries belong to
        // the time before the screen was ready.
        calls.erase(calls.begin(), calls.begin() + static_cast<long>(m_nCallsBefore));
        return calls;
    }
    void PressLogin() {
        screen().Buttons["BtnLogin"]->onClick().Invoke();
        // Stops at whichever comes first, a recorded request or an alert, since input refused by
        // the screen never reaches the server. A recorded request does not mean that its reply was
        // handled, so tests that depend on the outcome wait again afterwards.
        world.StepUntil([&] { return !Logins().empty() || world.TopPopup() == "PopupAlert"; });
        world.StepFrames(5);
    }
    // The alert on top shows the text of the key.
    bool AlertIs(const char* a_szKey) {
        Navigation* nav = Navigation::current();
        HPopup* popup = nav ? nav->GetCurPopup() : nullptr;
        // A key without a text must not pass: an empty string would equal the empty fallback of a
        // popup that has no message.
        return popup && !Language::GetString(a_szKey).empty() &&
               popup->Params.GetString("Message").value_or("") == Language::GetString(a_szKey);
    }
    bool OnlyTheLoginScreen() {
        Navigation* nav = Navigation::current();
        // The count of 1 also rules out a login screen that is on top but has another view beneath
        // it.
        return nav && nav->GetViewCount() == 1 && world.TopView() == "ViewLogin";
    }
    // Looks through the text components of the popup itself, where AlertIs reads the parameter it
    // was opened with. The whole text of one component has to match.
    bool PopupSays(const std::string& a_strText) {
        Navigation* nav = Navigation::current();
        HPopup* popup = nav ? nav->GetCurPopup() : nullptr;
        bool found = false;
        if (popup)
            popup->object().Walk(true, [&](const engine::Object& a_o) {
                if (const auto* text = a_o.GetComponent<engine::Text>(); text && text->text() == a_strText)
                    found = true;
                return true;
            });
        return found;
    }

private:
    size_t m_nCallsBefore = 0;
};

TEST(ViewLoginTest, AnEmptyIDOrPasswordIsAskedForAndNothingIsSent) {
    struct Row {
        const char* what;
        const char* id;
        const char* pw;
        const char* key;
    };
    // One field is empty in each row and the other filled, so the alert's text tells which of the
    // two was found missing.
    const Row rows[] = {{"no ID", "", "pw", "input_id"}, {"no password", "mira", "", "input_pass"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        LoginWorld w;
        w.Field("InputFieldID")->SetText(row.id);
        w.Field("InputFieldPW")->SetText(row.pw);
        w.PressLogin();
        EXPECT_EQ(w.world.TopPopup(), "PopupAlert");
        EXPECT_TRUE(w.PopupSays(Language::GetString(row.key)));
        // Guards the line above, where an empty text could match any blank text component in the
        // popup.
        EXPECT_FALSE(Language::GetString(row.key).empty());
        EXPECT_TRUE(w.Logins().empty());
    }
}

TEST(ViewLoginTest, TheStoredSignInIsShownAsAPlaceholderThatStandsForTheTokenUntilEdited) {
    struct Row {
        const char* what;
        std::function<void(engine::InputField&)> edit;
        const char* field;
        const char* sent;
    };
    // As long as the field is untouched, the stored token goes out as "pass_encrypted". After any
    // of these edits the field's text goes out as "pass", even when it reads the same as the
    // placeholder.
    const Row rows[] = {
        {"untouched", [](engine::InputField&) {}, "pass_encrypted", "stale-token"},
        {"one character added", [](engine::InputField& a_f) { a_f.SetText(a_f.text() + "x"); }, "pass",
         "KeepPW9#7&x"},
        {"typed again as the placeholder's text",
         [](engine::InputField& a_f) {
             // Emptied first so that the field really changes before it holds the same text again.
             // A check that only compared the text with the placeholder would fail this row.
             a_f.SetText("");
             a_f.SetText(ViewLogin::kPlaceholder);
         },
         "pass", ViewLogin::kPlaceholder},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        LoginWorld w("mira", "stale-token");
        ASSERT_NE(w.Field("InputFieldID"), nullptr);
        EXPECT_EQ(w.Field("InputFieldID")->text(), "mira");
        EXPECT_EQ(w.Field("InputFieldPW")->text(), ViewLogin::kPlaceholder);
        // The toggle that reveals the password is hidden while the placeholder stands in the
        // field; with an empty field it is shown, as the next test checks.
        EXPECT_FALSE(w.Active("TogglePassword"));
        row.edit(*w.Field("InputFieldPW"));
        w.PressLogin();
        const auto logins = w.Logins();
        ASSERT_EQ(logins.size(), 1u);
        EXPECT_EQ(logins[0].Field(row.field), row.sent);
        // The other of the two fields must be absent from the request, not merely empty.
        EXPECT_EQ(logins[0].Field(std::string(row.field) == "pass" ? "pass_encrypted" : "pass"),
                  std::nullopt);
    }
}

TEST(ViewLoginTest, ATypedPasswordWithSpacesArrivesAsTypedAndOnlyTheMainScreenIsLeft) {
    LoginWorld w;
    EXPECT_EQ(w.Field("InputFieldPW")->text(), "");
    EXPECT_TRUE(w.Active("TogglePassword"));
    w.Field("InputFieldID")->SetText("mira");
    w.Field("InputFieldPW")->SetText("pw 1");
    w.PressLogin();
    const auto logins = w.Logins();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].Field("pass"), "pw 1");
    ASSERT_TRUE(w.world.StepUntil([&] { return w.world.OnlyView("ViewMain"); }));
    // What is kept for the next start is the credential the server gave, not the typed "pw 1".
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_PW"), "tok-mira");
}

TEST(ViewLoginTest, ASuccessThatSignsNobodyInLeavesTheScreen) {
    LoginWorld w;
    // The reply reports success with rc "1" but holds no user data, so the code alone must not be
    // enough to enter the main screen.
    w.world.server.Override("Login_V2",
                            test::ScriptedReply{.status = 200, .body = R"(<response>{"rc":"1"}</response>)"});
    w.Field("InputFieldID")->SetText("mira");
    w.Field("InputFieldPW")->SetText("pw 1");
    w.PressLogin();
    ASSERT_EQ(w.Logins().size(), 1u);
    EXPECT_TRUE(w.world.StepUntil([&] { return w.AlertIs("COMMON_ERROR_ALERT_ERROR"); }))
        << "a success that signs nobody in is a failure";
    EXPECT_TRUE(w.OnlyTheLoginScreen());
}

TEST(ViewLoginTest, AGuestsStoredSignInIsNotShown) {
    // The same two keys are filled as for a member; only the stored type 1 makes the difference,
    // and it keeps both fields empty.
    LoginWorld w("guest9000", "cred-guest9000", 1);
    EXPECT_EQ(w.Field("InputFieldID")->text(), "");
    EXPECT_EQ(w.Field("InputFieldPW")->text(), "");
    // With no placeholder in the field the flag has to be false, or an empty field could be taken
    // to stand for the stored token.
    EXPECT_FALSE(w.screen().placeholderUntouched());
}

TEST(ViewLoginTest, TheGuestEntryShowsOnlyWhenTheServerAllowsIt) {
    struct Row {
        const char* value;  // none: absent
        bool shown;
    };
    // The null row leaves the value out of the seeding altogether, and a missing value hides the
    // guest entry just as "N" does. The join button does not depend on it.
    for (const Row& row : {Row{"Y", true}, Row{"N", false}, Row{nullptr, false}}) {
        SCOPED_TRACE(row.value ? row.value : "absent");
        LoginWorld w("", "", 0, row.value);
        EXPECT_EQ(w.Active("BtnGuest"), row.shown);
        EXPECT_EQ(w.Active("PipeGuest"), row.shown);
        EXPECT_TRUE(w.Active("BtnJoin"));
    }
}

TEST(ViewLoginTest, TheToggleShowsThePasswordAndTheOpeningIsAnEvent) {
    LoginWorld w;
    const auto& events = w.world.push().events();
    // The event was recorded while the screen opened, inside the LoginWorld constructor, so it is
    // looked up without any further step.
    EXPECT_NE(std::find(events.begin(), events.end(), "P_LogIn"), events.end());
    engine::InputField& pw = *w.Field("InputFieldPW");
    EXPECT_EQ(pw.contentType(), engine::InputField::ContentType::Password);
    ToggleButton* toggle = w.screen().DicMarks["TogglePassword"]->toggleButton();
    ASSERT_NE(toggle, nullptr);
    // Switched on and then off again, so that the field is also seen to return to hiding its text.
    toggle->SetButtonOn(true);
    EXPECT_EQ(pw.contentType(), engine::InputField::ContentType::Standard);
    toggle->SetButtonOn(false);
    EXPECT_EQ(pw.contentType(), engine::InputField::ContentType::Password);
    EXPECT_TRUE(w.screen().OnBtnEscape()) << "the navigation's back key";
}

TEST(ViewLoginTest, TheAccountScreensOpenAndTheSignUpsCallbackSignsIn) {
    struct Row {
        const char* what;
        const char* button;
        const char* screen;
        const char* storedToken;  // what the sign-up stored before it calls back; none: no callback
        bool main;
    };
    const Row rows[] = {
        {"sign-up, then a sign-in that works", "BtnJoin", "ViewSignUp", "tok-mira", true},
        {"guest sign-up, then one that fails", "BtnGuest", "ViewSignUpGuest", "wrong", false},
        {"find ID", "BtnFindID", "ViewFindID", nullptr, false},
        {"reset password", "BtnResetPW", "ViewResetPW", nullptr, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        LoginWorld w("", "", 0, "Y");
        Navigation& nav = *Navigation::current();
        const std::string token = row.storedToken ? row.storedToken : "";
        // Stands in for the screen behind the button and must be registered before the press. It
        // stores the ID and token first and then calls back, because the callback signs in with
        // what is stored at that moment.
        w.world.stubs().Add(nav, row.screen, [token](StubOpening& a_o) {
            if (token.empty()) return;
            DataManager::SetEncryptedString("LAST_LOGIN_ID", "mira");
            DataManager::SetEncryptedString("LAST_LOGIN_PW", token);
            EXPECT_TRUE(a_o.Answer("cbGoToMain"));
        });
        w.screen().Buttons[row.button]->onClick().Invoke();
        ASSERT_TRUE(w.world.StepUntil([&] { return w.world.stubs().Count(row.screen) == 1; }));
        const StubOpening& opened = *w.world.stubs().Last(row.screen);
        // Only the two sign-up screens are handed the callback; the other two open with an empty
        // bag, and their rows end here.
        EXPECT_EQ(opened.bag().ContainKey("cbGoToMain"), row.storedToken != nullptr);
        if (!row.storedToken) {
            EXPECT_EQ(opened.bag().Count(), 0);
            continue;
        }
        if (row.main) {
            ASSERT_TRUE(w.world.StepUntil([&] { return w.world.OnlyView("ViewMain"); }));
        } else {
            // The wrong token still leads to one request. The frames after it leave time for the
            // reply, and the opened screen must then still be on top.
            ASSERT_TRUE(w.world.StepUntil([&] { return w.Logins().size() == 1; }));
            w.world.StepFrames(20);
            EXPECT_EQ(w.world.TopView(), row.screen) << "nothing changes";
        }
    }
}

}  // namespace

// One failed sign-in neither cuts the phone off nor passes in silence: the user is told, and the next tap
// goes to the server and signs in.
TEST(ViewLoginTest, AFailedSignInSaysSoAndTheNextTapTriesTheServerAgain) {
    struct Row {
        const char* what;
        test::ScriptedReply reply;
    };
    // Three kinds of failure that should look the same to the user: an error status, a good status
    // with nothing in it, and a success code whose member number is "-1".
    const Row rows[] = {
        {"a server error", test::ScriptedReply{.status = 503, .body = "busy"}},
        {"an empty body", test::ScriptedReply{.status = 200, .body = ""}},
        {"a success naming no member",
         test::ScriptedReply{
             .status = 200,
             .body = R"(<response>{"rc":"1","data":{"user":{"_id":"-1","user_id":"mira"}}}</response>)"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        LoginWorld w;
        w.world.server.Override("Login_V2", row.reply);
        test::UiDriver& ui = w.world.ui();
        // Uses taps and typing in place of SetText, so the way a touch takes to the field and the
        // button is covered too. The tap comes first because typing goes to the field that was
        // tapped.
        ASSERT_TRUE(ui.Tap(*w.screen().object().Find("Canvas/Body/InputFieldID")));
        ui.Type("mira");
        ASSERT_TRUE(ui.Tap(*w.screen().object().Find("Canvas/Body/InputFieldPW")));
        ui.Type("pw 1");
        ASSERT_TRUE(ui.Tap(*w.screen().object().Find("Canvas/Body/BtnLogin")));
        ASSERT_TRUE(w.world.StepUntil([&] { return w.world.TopPopup() == "PopupAlert"; }))
            << "the failure is shown";
        EXPECT_TRUE(w.AlertIs("COMMON_ERROR_ALERT_ERROR"));
        ASSERT_EQ(w.Logins().size(), 1u);
        EXPECT_TRUE(w.OnlyTheLoginScreen());
        // A failed sign-in must not leave an ID behind, or the next start would find a stored
        // sign-in that never worked.
        EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), "");

        // The alert has to be closed before the second tap, since it lies over the login button.
        if (Navigation* nav = Navigation::current()) nav->PopPopupAll(true);
        w.world.StepFrames(3);
        w.world.server.ClearOverride("Login_V2");
        // Nothing is typed again: the ID and password of the first attempt must still be in the
        // fields for this tap to succeed.
        ASSERT_TRUE(ui.Tap(*w.screen().object().Find("Canvas/Body/BtnLogin")));
        // The count covers both attempts, so 2 means that the second tap sent a request of its
        // own.
        ASSERT_TRUE(w.world.StepUntil([&] { return w.Logins().size() == 2; }))
            << "the second tap sends a request";
        ASSERT_TRUE(w.world.StepUntil([&] { return w.world.OnlyView("ViewMain"); }));
        EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), "mira");
    }
}

TEST(ViewLoginTest, WithoutANetworkTheSignInSaysSoAndSendsNothing) {
    LoginWorld w;
    w.Field("InputFieldID")->SetText("mira");
    w.Field("InputFieldPW")->SetText("pw 1");
    {
        // Set only after the login screen is up, so the start itself still had a network, and
        // limited to this block so that the state does not reach later tests.
        test::ScopedReachability offline(engine::NetworkReachability::NotReachable);
        w.PressLogin();
        // With no request to wait for, PressLogin ends on the alert, which has its own text for a
        // missing network.
        EXPECT_TRUE(w.AlertIs("COMMON_ERROR_ALERT_1000"));
        EXPECT_TRUE(w.Logins().empty());
        EXPECT_TRUE(w.OnlyTheLoginScreen());
    }
}

// A network without the server: the sign-in gets no reply at all, and the parent reads that the server cannot
// be reached and that a guest needs none, not that something went wrong.
TEST(ViewLoginTest, AServerThatGivesNoReplyIsToldAsUnreachable) {
    LoginWorld w;
    w.world.server.Override("Login_V2", test::ScriptedReply{.status = 200, .body = "x", .drop = true});
    w.Field("InputFieldID")->SetText("mira");
    w.Field("InputFieldPW")->SetText("pw 1");
    w.PressLogin();
    // Waited for separately, because PressLogin may already return when the request is recorded,
    // before the missing reply has been noticed.
    ASSERT_TRUE(w.world.StepUntil([&] { return w.world.TopPopup() == "PopupAlert"; }));
    // A different key from the one for a failed sign-in: a reply that cannot be used gives
    // COMMON_ERROR_ALERT_ERROR, no reply at all gives this one.
    EXPECT_TRUE(w.AlertIs("server_unreachable"));
    EXPECT_TRUE(w.OnlyTheLoginScreen());
}
