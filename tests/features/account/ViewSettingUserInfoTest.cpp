/*
 * Drives the account settings screen through its buttons and fields and checks what it shows,
 * sends and keeps. Most tests build an Account, which starts a signed-in world with a test server
 * and opens the screen. They then press, type and confirm, and read the alert, the screen's mode,
 * the server's recorded calls and the values in AppData and DataManager. Edit modes are entered
 * from viewing, so the table loops press Cancel before each row, and an alert is answered before
 * the next step. The last test starts its own world because it needs nobody signed in.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "features/account/ViewSettingUserInfo.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HView.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "tests/features/account/SettingsWorld.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

using test::SettingsWorld;
using Mode = ViewSettingUserInfo::Mode;

// The world comes up first and the screen is opened through it. The constructor cannot use a fatal
// assertion, so each test checks the pointer for null itself before touching the screen.
struct Account {
    SettingsWorld w;
    ViewSettingUserInfo* screen = nullptr;

    explicit Account(SettingsWorld::Options a_options = {}) : w(a_options) {
        screen = w.Open<ViewSettingUserInfo>("ViewSettingUserInfo");
    }
    engine::InputField* Field(const char* a_szMark) { return screen->Field(a_szMark); }
    // A missing field yields a marker text, so the comparison fails with a readable message
    // instead of crashing, and the result differs from that of an empty field.
    std::string Text(const char* a_szMark) {
        engine::InputField* field = Field(a_szMark);
        return field ? field->text() : "<no field>";
    }
    // ASSERT_NE leaves only this function: with a missing field the test is marked as failed, but
    // the caller goes on with its next line. The assertion also requires the return type to stay
    // void.
    void Type(const char* a_szMark, const std::string& a_strText) {
        engine::InputField* field = Field(a_szMark);
        ASSERT_NE(field, nullptr) << a_szMark;
        field->SetText(a_strText);
    }
    void SetDomain(const std::string& a_strDomain) {
        engine::Text* text = screen->Texts["TextEmailCompany"];
        ASSERT_NE(text, nullptr);
        text->SetText(a_strDomain);
    }
    std::string Domain() { return screen->email().Domain(); }
    // A valid change of the mode typed in: the current password and the new password or address.
    void FillValid(Mode a_mode) {
        Type("InputField_PW", SettingsWorld::kPassword);
        if (a_mode == Mode::kPassword) {
            // Nine characters with letters and digits, typed the same twice, so the screen's own
            // checks pass and the call reaches the server.
            Type("InputField_New_PW", "fresh1234");
            Type("InputField_New_PW_Confirm", "fresh1234");
        } else {
            Type("InputField_Email", "mira.n");
            SetDomain("example.org");
        }
    }
    const char* Function(Mode a_mode) { return a_mode == Mode::kPassword ? "ChangePW_V2" : "ChangeEmail_V2"; }
    // Confirms and waits until the server has the call.
    bool Confirm(Mode a_mode) {
        // Counted before the press, because calls from earlier confirms stay in the server's list.
        // With one call already there, the wait ends only when the list reaches two.
        const size_t before = w.world.server.Calls(Function(a_mode)).size();
        w.Press(*screen, "BtnModifyConfirm");
        return w.world.StepUntil([&] { return w.world.server.Calls(Function(a_mode)).size() > before; });
    }
};

// Walks the modes as a table. A row gives the expected visibility of the lines and buttons in the
// order of the two name arrays in the loop, so a change to one order has to be made in the other
// as well.
TEST(ViewSettingUserInfoTest, EachModeShowsItsLinesAndLetsOnlyItsFieldsBeEdited) {
    struct Row {
        bool guest;
        Mode mode;
        std::vector<bool> lines;  // Line02 to Line05
        bool emailEditable;
        std::vector<bool> buttons;  // modify e-mail, modify password, cancel, confirm, become a member
    };
    // A guest has no address or password of its own to change: it sees "Guest" and the way to become a
    // member instead.
    const Row rows[] = {
        {false, Mode::kView, {true, false, false, false}, false, {true, true, false, false, false}},
        {false, Mode::kEmail, {true, true, false, false}, true, {false, false, true, true, false}},
        {false, Mode::kPassword, {true, true, true, true}, false, {false, false, true, true, false}},
        {true, Mode::kView, {false, false, false, false}, false, {false, false, false, false, true}},
    };
    // Guest and member each get a world of their own, because the kind of account is an option
    // given when the world is built. Rows of the other kind are skipped in the inner loop.
    for (bool guest : {false, true}) {
        Account a(SettingsWorld::Options{.region = "us", .guest = guest});
        ASSERT_NE(a.screen, nullptr);
        EXPECT_EQ(a.Text("InputField_ID"), guest ? Language::GetString("account_guest_id") : "mira")
            << "never a guest's internal name";
        if (!guest) {
            EXPECT_EQ(a.Text("InputField_Email"), "mira");
            EXPECT_EQ(a.Domain(), "example.com");
        }
        for (const Row& row : rows) {
            if (row.guest != guest) continue;
            SCOPED_TRACE(std::string(guest ? "guest" : "member") + ", mode " + std::to_string(row.mode));
            // Each mode is entered from viewing, as the buttons do.
            a.w.Press(*a.screen, "BtnModifyCancel");
            if (row.mode == Mode::kEmail) a.w.Press(*a.screen, "BtnModifyEmail");
            if (row.mode == Mode::kPassword) a.w.Press(*a.screen, "BtnModifyPW");
            EXPECT_EQ(a.screen->mode(), row.mode);
            const char* lines[] = {"Line02", "Line03", "Line04", "Line05"};
            for (size_t i = 0; i < 4; ++i)
                EXPECT_EQ(SettingsWorld::Shown(*a.screen, lines[i]), row.lines[i]) << lines[i];
            EXPECT_FALSE(a.Field("InputField_ID")->interactable()) << "the ID is never editable";
            EXPECT_EQ(a.Field("InputField_Email")->interactable(), row.emailEditable);
            // The domain button follows the address field: both can be used in e-mail mode and are
            // locked in the other modes, so half of an address cannot be changed alone.
            EXPECT_EQ(a.screen->Buttons["BtnEmailCompany"]->interactable(), row.emailEditable);
            const char* buttons[] = {"BtnModifyEmail", "BtnModifyPW", "BtnModifyCancel", "BtnModifyConfirm",
                                     "BtnChangeToMember"};
            for (size_t i = 0; i < 5; ++i)
                EXPECT_EQ(SettingsWorld::Shown(*a.screen, buttons[i]), row.buttons[i]) << buttons[i];
        }
        // The guest has a single row, so the screen is still in viewing mode here. The view name
        // is compared letter for letter, its odd spelling included.
        if (guest) {
            a.w.Press(*a.screen, "BtnChangeToMember");
            EXPECT_TRUE(a.w.world.StepUntil([&] {
                return a.w.world.TopView() == "ViewChangeToRegularMemeber";
            })) << a.w.world.TopView();
        }
    }
}

// Covers leaving both edit modes without confirming. What was typed must not survive in the
// fields, and the address comes back from AppData, which the typing has not touched.
TEST(ViewSettingUserInfoTest, CancelEmptiesThePasswordsAndRestoresTheStoredAddress) {
    Account a;
    ASSERT_NE(a.screen, nullptr);
    a.w.Press(*a.screen, "BtnModifyPW");
    // Three different texts, so a field that keeps its content shows which one it was.
    a.Type("InputField_PW", "typed 1");
    a.Type("InputField_New_PW", "typed 2");
    a.Type("InputField_New_PW_Confirm", "typed 3");
    a.w.Press(*a.screen, "BtnModifyCancel");
    for (const char* field : {"InputField_PW", "InputField_New_PW", "InputField_New_PW_Confirm"})
        EXPECT_EQ(a.Text(field), "") << field;

    a.w.Press(*a.screen, "BtnModifyEmail");
    a.Type("InputField_Email", "someone.else");
    a.SetDomain("example.net");
    a.w.Press(*a.screen, "BtnModifyCancel");
    EXPECT_EQ(a.Text("InputField_Email"), "mira");
    EXPECT_EQ(a.Domain(), "example.com");
    // Cancel undoes only what is on the screen: the stored address was not changed on the way, and
    // the server was not asked.
    EXPECT_EQ(AppData::current().user.Email, "mira@example.com");
    EXPECT_TRUE(a.w.world.server.Calls("ChangeEmail_V2").empty());
}

// Pins the checks made before a call goes out, and their order. The first two rows are wrong in
// several ways at once, so the alert they get shows that the current password is looked at before
// the new passwords or the address.
TEST(ViewSettingUserInfoTest, AFailingCheckAlertsAndSendsNothing) {
    struct Row {
        const char* what;
        Mode mode;
        std::string current, fresh, confirm, local, domain;
        const char* alert;
    };
    // The other rows break one rule each. "abc123" has a letter and a digit but only six
    // characters, while the ten-character ones lack a digit or a letter. The current password "pw
    // 1" passes although it is short and has a space, so its form is not checked here. "mi ra"
    // shows that a blank inside the address is refused, not removed.
    const Row rows[] = {
        {"no current password (checked first)", Mode::kPassword, "", "a", "b", "", "", "not_match_cur_pass"},
        {"no current password, e-mail", Mode::kEmail, "", "", "", "bad", "<x>", "not_match_cur_pass"},
        {"new passwords differ", Mode::kPassword, "pw 1", "fresh1234", "fresh1235", "", "",
         "not_match_new_pass"},
        {"too short", Mode::kPassword, "pw 1", "abc123", "abc123", "", "", "not_match_pass_patten"},
        {"no digit", Mode::kPassword, "pw 1", "abcdefghij", "abcdefghij", "", "", "not_match_pass_patten"},
        {"no letter", Mode::kPassword, "pw 1", "1234567890", "1234567890", "", "", "not_match_pass_patten"},
        {"no domain chosen", Mode::kEmail, "pw 1", "", "", "mira", "<choose>", "not_match_email_patten"},
        {"not an address", Mode::kEmail, "pw 1", "", "", "mi ra", "example.org", "not_match_email_patten"},
    };
    Account a;
    ASSERT_NE(a.screen, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        a.w.Press(*a.screen, "BtnModifyCancel");
        a.w.Press(*a.screen, row.mode == Mode::kPassword ? "BtnModifyPW" : "BtnModifyEmail");
        a.Type("InputField_PW", row.current);
        a.Type("InputField_New_PW", row.fresh);
        a.Type("InputField_New_PW_Confirm", row.confirm);
        if (row.mode == Mode::kEmail) {
            a.Type("InputField_Email", row.local);
            a.SetDomain(row.domain);
        }
        a.w.Press(*a.screen, "BtnModifyConfirm");
        EXPECT_TRUE(a.w.AlertSays(row.alert));
        // The alert is closed before the mode is read and before the next row presses its buttons.
        // A failed check leaves the user in the same mode to correct the input.
        a.w.AnswerAlert(PopupAlert::ResultCode::OK);
        EXPECT_EQ(a.screen->mode(), row.mode);
    }
    // A call sent by mistake could reach the server some frames after the press, so frames are run
    // before the lists are expected to be empty.
    a.w.world.StepFrames(20);
    EXPECT_TRUE(a.w.world.server.Calls("ChangePW_V2").empty());
    EXPECT_TRUE(a.w.world.server.Calls("ChangeEmail_V2").empty());
}

// The replies are scripted, so the test server's own judgement of the password plays no part. The
// same code can mean different things in the two modes: "-2" is silent for a password but reports
// a taken address for an e-mail.
TEST(ViewSettingUserInfoTest, EachReplyCodeHasItsAlertAndOnlyASuccessLeavesTheMode) {
    struct Row {
        Mode mode;
        std::string body;
        const char* alert;  // none: silence
        bool backToView;
    };
    const Row rows[] = {
        {Mode::kPassword, R"(<response>{"rc":"-2"}</response>)", nullptr, false},
        {Mode::kPassword, R"(<response>{"rc":"-1"}</response>)", "not_match_cur_pass", false},
        {Mode::kPassword, R"(<response>{"rc":"0"}</response>)", nullptr, false},
        {Mode::kPassword, "", nullptr, false},
        {Mode::kPassword, R"(<response>{"rc":"1"}</response>)", "success_change_pass", true},
        {Mode::kEmail, R"(<response>{"rc":"-2"}</response>)", "email_overlap", false},
        {Mode::kEmail, R"(<response>{"rc":"-1"}</response>)", "not_match_pass", false},
        {Mode::kEmail, R"(<response>{"rc":"0"}</response>)", nullptr, false},
        {Mode::kEmail, "", nullptr, false},
        {Mode::kEmail, R"(<response>{"rc":"1"}</response>)", "success_change_email", true},
    };
    Account a;
    ASSERT_NE(a.screen, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(a.Function(row.mode)) + " answering '" + row.body + "'");
        // Empty replies in a row would switch the client to its offline mode.
        AppManager::OFFLINE_MODE = false;
        AppManager::OFFLINE_MODE_FAIL_COUNT_CUR = 0;
        a.w.Press(*a.screen, "BtnModifyCancel");
        a.w.Press(*a.screen, row.mode == Mode::kPassword ? "BtnModifyPW" : "BtnModifyEmail");
        a.FillValid(row.mode);
        a.w.world.server.Override(a.Function(row.mode), test::ScriptedReply{.body = row.body});
        ASSERT_TRUE(a.Confirm(row.mode));
        if (!row.alert) {
            // Silence: a wrong current password asked next is the only alert that comes.
            a.w.world.server.Override(a.Function(row.mode),
                                      test::ScriptedReply{.body = R"(<response>{"rc":"-1"}</response>)"});
            ASSERT_TRUE(a.Confirm(row.mode));
            EXPECT_TRUE(a.w.AlertSays(row.mode == Mode::kPassword ? "not_match_cur_pass" : "not_match_pass"));
            // An alert raised by the first reply would still be open beneath this one and make the
            // count two. That the second confirm was sent at all also shows that the form stays
            // usable after a silent reply.
            EXPECT_EQ(a.w.nav().GetPopupCount(), 1);
        } else {
            EXPECT_TRUE(a.w.AlertSays(row.alert));
        }
        a.w.AnswerAlert(PopupAlert::ResultCode::OK);
        EXPECT_EQ(a.screen->mode(), row.backToView ? Mode::kView : row.mode);
        const bool emailChanged = row.mode == Mode::kEmail && row.backToView;
        // The address in AppData changes only after the server has accepted it; a refused or
        // silent reply leaves the old one.
        EXPECT_EQ(AppData::current().user.Email, emailChanged ? "mira.n@example.org" : "mira@example.com");
        if (emailChanged) {
            EXPECT_EQ(a.Text("InputField_Email"), "mira.n");
            EXPECT_EQ(a.Domain(), "example.org");
        }
    }
}

// No reply is scripted here, so the test server checks the passwords itself and keeps the changes.
// That lets the second half depend on the first: the e-mail change needs the password set just
// before.
TEST(ViewSettingUserInfoTest, TheServerGetsBothChangesAndTheStoredSignInStaysAsItWas) {
    Account a;
    ASSERT_NE(a.screen, nullptr);
    const std::string storedPW = DataManager::GetDecryptedString("LAST_LOGIN_PW");
    const std::string storedReply = DataManager::GetDecryptedString("LATEST_RESPONSE_LOGIN");
    // Makes sure the comparison further down starts from the credential of a real sign-in.
    ASSERT_EQ(storedPW, SettingsWorld::kCredential);

    a.w.Press(*a.screen, "BtnModifyPW");
    a.FillValid(Mode::kPassword);
    ASSERT_TRUE(a.Confirm(Mode::kPassword));
    EXPECT_TRUE(a.w.AlertSays("success_change_pass"));
    a.w.AnswerAlert(PopupAlert::ResultCode::OK);
    const std::vector<test::ApiCall> pw = a.w.world.server.Calls("ChangePW_V2");
    ASSERT_EQ(pw.size(), 1u);
    EXPECT_TRUE(pw[0].encrypted);
    EXPECT_EQ(pw[0].Field("user_id"), "mira");
    EXPECT_EQ(pw[0].Field("email"), "mira@example.com");
    EXPECT_EQ(pw[0].Field("cur_pass"), SettingsWorld::kPassword);
    EXPECT_EQ(pw[0].Field("new_pass"), "fresh1234");
    EXPECT_EQ(a.w.world.server.FindLoginUser("mira")->password, "fresh1234");
    // A changed password must not overwrite the stored sign-in values: both are compared with the
    // copies taken before the change.
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_PW"), storedPW);
    EXPECT_EQ(DataManager::GetDecryptedString("LATEST_RESPONSE_LOGIN"), storedReply);

    // The old password no longer counts at the server.
    a.w.Press(*a.screen, "BtnModifyEmail");
    a.Type("InputField_PW", SettingsWorld::kPassword);
    a.Type("InputField_Email", "mira.n");
    a.SetDomain("example.org");
    // The old password is not caught on the device. The call goes out and the server refuses it,
    // which is why two e-mail calls are counted below and the accepted one is at index 1.
    ASSERT_TRUE(a.Confirm(Mode::kEmail));
    EXPECT_TRUE(a.w.AlertSays("not_match_pass"));
    a.w.AnswerAlert(PopupAlert::ResultCode::OK);
    // Only the password is typed again: after the refusal the screen is still in e-mail mode and
    // has kept the new address.
    a.Type("InputField_PW", "fresh1234");
    ASSERT_TRUE(a.Confirm(Mode::kEmail));
    EXPECT_TRUE(a.w.AlertSays("success_change_email"));
    a.w.AnswerAlert(PopupAlert::ResultCode::OK);
    const std::vector<test::ApiCall> email = a.w.world.server.Calls("ChangeEmail_V2");
    ASSERT_EQ(email.size(), 2u);
    EXPECT_EQ(email[1].Field("user_id"), "mira");
    EXPECT_EQ(email[1].Field("email"), "mira.n@example.org");
    EXPECT_EQ(email[1].Field("pass"), "fresh1234");
    EXPECT_EQ(a.w.world.server.FindLoginUser("mira")->record.at("email"), "mira.n@example.org");
    EXPECT_EQ(AppData::current().user.Email, "mira.n@example.org");
    EXPECT_EQ(DataManager::GetDecryptedString("LATEST_RESPONSE_LOGIN"), storedReply) << "nothing stored";
}

// Splitting happens at the first @, so "a@b@c" gives "a" and "b@c". With no @ the whole text
// counts as the local part, and no character of the address is lost from view.
TEST(ViewSettingUserInfoTest, AnAddressWithoutAtShowsWhollyInTheFieldWithAnEmptyDomain) {
    EXPECT_EQ(ViewSettingUserInfo::SplitAddress("mira@example.com"),
              (std::pair<std::string, std::string>{"mira", "example.com"}));
    EXPECT_EQ(ViewSettingUserInfo::SplitAddress("a@b@c"), (std::pair<std::string, std::string>{"a", "b@c"}));
    Account a;
    ASSERT_NE(a.screen, nullptr);
    // Set behind the screen's back after it has opened; the Cancel press that follows makes the
    // screen read the address again.
    AppData::current().user.Email = "no-at-sign";
    a.w.Press(*a.screen, "BtnModifyCancel");
    EXPECT_EQ(a.Text("InputField_Email"), "no-at-sign");
    EXPECT_EQ(a.Domain(), "");
}

}  // namespace

// Opened by name before anybody has signed in: no account, so nothing to change and nobody to convert.
TEST(ViewSettingUserInfoTest, SignedOutItOffersNoChangeOfAnAccount) {
    DataManager::SetInt("SKIP_INTRO", 1);
    test::AppWorld world;
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewLogin"); }));
    // A user number of 0 is the signed-out state this test depends on, so it is checked before the
    // screen is opened.
    ASSERT_EQ(AppData::current().user.UserNo, 0);
    Navigation::current()->PopPopupAll(true);
    ASSERT_TRUE(Navigation::current()->PushView("ViewSettingUserInfo"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewSettingUserInfo"; }));
    // Gives the screen two frames after it has come to the top before its parts are examined.
    world.StepFrames(2);
    auto* screen = Navigation::current()->GetCurView()->object().GetComponent<ViewSettingUserInfo>();
    ASSERT_NE(screen, nullptr);
    // These parts cover both kinds of account: the line and the two change buttons a member sees
    // when viewing, and the button a guest sees.
    for (const char* part : {"Line02", "BtnModifyEmail", "BtnModifyPW", "BtnChangeToMember"})
        EXPECT_FALSE(SettingsWorld::Shown(*screen, part)) << part;
}
