/*
 * Runs the older sign-in, sign-up, password-reset and password-change operations, and the special
 * management screen, against a running application and its loopback server. An operation is a task
 * returning a code: arguments are checked first, then the request is sent, then the reply's code
 * selects an alert and, on success, the stored values. The tests host each operation on an object
 * of their own, step frames until the task answers, and then look at the alert, the server's
 * journal and the stored settings. A flag turns the alerts off, and for the password change it
 * also turns off the storing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "features/account/OlderAccountBases.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Object.h"
#include "platform/engine/Task.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/NetworkWorld.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

// The phone edition signed in as "mira" (user 31) on the main screen; each base hosted by an object of the
// test's own, the one of the sign-in with the auto-login toggle under the marker "BtnAutoLogin".
struct OlderWorld {
    // Popups left from the start are closed at the end, because TakeAlert reads whatever alert is
    // on top.
    OlderWorld() {
        DataManager::SetInt("SKIP_INTRO", 1);
        world.SeedLogin({.userNo = 31, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
        EXPECT_TRUE(world.Start());
        EXPECT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewMain"); }));
        world.StepFrames(10);
        Navigation::current()->PopPopupAll(true);
    }

    // Gives a component on a fresh object, so calls do not share state. The object is remembered
    // in hosts and destroyed with the world; a test that destroys it earlier must take it out of
    // hosts first.
    template <class Base>
    Base* Host() {
        engine::Object* host = engine::Object::Create("OlderHost");
        hosts.push_back(host);
        return host->AddComponent<Base>();
    }
    ViewSigninBase* SigninHost(bool a_bAutoLogin) {
        ViewSigninBase* base = Host<ViewSigninBase>();
        // The toggle is a child of the base's object and carries a marker, which is how the
        // sign-in can find it by name.
        engine::Object* toggle = engine::Object::Create("BtnAutoLogin", &base->object());
        toggle->AddComponent<HDicMark>();
        toggle->AddComponent<ToggleButton>()->SetButtonOn(a_bAutoLogin);
        return base;
    }
    // The operation's code once it has answered, the frames stepped meanwhile.
    std::optional<int> Run(engine::Task<int> a_task, const std::function<void()>& a_afterStart = {}) {
        // The result is shared with the callback, so an answer that comes after Run has given up
        // still writes to memory that exists.
        auto result = std::make_shared<std::optional<int>>();
        engine::Spawn(std::move(a_task),
                      std::function<void(int)>([result](int a_code) { *result = a_code; }));
        // Runs once the task has started and before any waiting, so a test can act while the
        // request is under way.
        if (a_afterStart) a_afterStart();
        world.StepUntil([&] { return result->has_value(); });
        world.StepFrames(2);
        // Empty when the task did not answer in time, which compares unequal to any expected code
        // and so fails the test.
        return *result;
    }
    std::string AlertMessage() {
        HPopup* popup = Navigation::current()->GetCurPopup();
        return popup && popup->object().GetComponent<PopupAlert>()
                   ? popup->Params.GetString("Message").value_or("")
                   : "";
    }
    // Reads the message and then closes the popups, so the next case starts clear. A result of ""
    // means that no alert with a message was open.
    std::string TakeAlert() {
        const std::string message = AlertMessage();
        Navigation::current()->PopPopupAll(true);
        world.StepFrames(2);
        return message;
    }
    // A null key stands for no alert and gives "", the same as TakeAlert without one, so the
    // tables can compare both directly.
    static std::string Text(const char* a_szKey) { return a_szKey ? Language::GetString(a_szKey) : ""; }

    // The hosts go while the application still runs: a destructor's body comes before the
    // destruction of the members, world included.
    ~OlderWorld() {
        for (engine::Object* host : hosts) engine::Object::Destroy(host);
    }

    test::AppWorld world;
    std::vector<engine::Object*> hosts;
};

TEST(OlderAccountBasesTest, EachRequestHoldsOnlyTheFunctionAndItsData) {
    OlderWorld w;
    // Alerts are off in this test, so no popup gets in the way of the four calls that follow one
    // another.
    ASSERT_EQ(w.Run(w.SigninHost(false)->Login("mira", "secret1", false)), 1);
    ASSERT_EQ(w.Run(w.Host<ViewSignupBase>()->SignUp("n@example.org", "nora", "abc123", "abc123", 1, false)),
              1);
    ASSERT_EQ(w.Run(w.Host<PopupResetPWBase>()->ResetPW("mira", "mira@example.org", false)), 1);
    ASSERT_EQ(w.Run(w.Host<PopupChangePWBase>()->ChangePW("mira", "secret1", "secret2", "secret2", false)),
              1);
    struct Case {
        const char* function;
        std::vector<std::string> members;
    };
    // The member names are listed in the order sent, and the comparison below depends on that
    // order.
    const Case cases[] = {{"Login", {"uid", "upw", "dif"}},
                          {"SignUp", {"uid", "upw", "utp", "eml"}},
                          {"ResetPW", {"uid", "eml"}},
                          {"ChangePW", {"uid", "upw", "npw"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        const auto calls = w.world.server.Calls(c.function);
        ASSERT_EQ(calls.size(), 1u);
        // The names are compared as a whole list, so an extra field, such as one of the session,
        // would fail here.
        EXPECT_EQ(calls[0].Names(), (std::vector<std::string>{"f", "data"}));
        EXPECT_TRUE(calls[0].encrypted);
        HKeyValueData data = HKeyValueData::FromJsonString(calls[0].Field("data").value_or(""));
        std::vector<std::string> members;
        for (int i = 0; i < data.Count(); ++i) members.push_back(data[i]->Key());
        EXPECT_EQ(members, c.members);
    }
    HKeyValueData signup =
        HKeyValueData::FromJsonString(w.world.server.Calls("SignUp")[0].Field("data").value_or(""));
    // The user type is passed as the number 1 and arrives as the text "1".
    EXPECT_EQ(signup["utp"].Value(), "1");
    EXPECT_EQ(signup["eml"].Value(), "n@example.org");
}

TEST(OlderAccountBasesTest, SignUpChecksItsArgumentsBeforeAnyRequest) {
    OlderWorld w;
    struct Case {
        const char* name;
        std::string id;
        std::string email;
        std::string pw;
        std::string pwCon;
        int code;
        const char* alert;
    };
    // The limits from both sides: an ID of 4 characters passes, while 3 and 16 are refused. A
    // password of 6 with a digit passes, while 16 characters, or 7 letters without a digit, are
    // refused. "n@example" fails for want of a dot in the domain, and the confirmation has to be
    // identical.
    const Case cases[] = {
        {"a 4-character ID with a hyphen and an underscore", "a-b_", "n@example.org", "abc123", "abc123", 1,
         "SIGNUP_MSG_01"},
        {"an ID with @", "ab@c", "n@example.org", "abc123", "abc123", -10, "SIGNUP_ERROR_01"},
        {"a 3-character ID", "abc", "n@example.org", "abc123", "abc123", -10, "SIGNUP_ERROR_01"},
        {"a 16-character ID", "abcdefghijklmnop", "n@example.org", "abc123", "abc123", -10,
         "SIGNUP_ERROR_01"},
        {"a malformed e-mail", "nora", "n@example", "abc123", "abc123", -11, "SIGNUP_ERROR_02"},
        {"a 16-character password", "nora", "n@example.org", "abcdefgh12345678", "abcdefgh12345678", -12,
         "SIGNUP_ERROR_03"},
        {"a password without a digit", "nora", "n@example.org", "abcdefg", "abcdefg", -12, "SIGNUP_ERROR_03"},
        {"a 6-character password", "nora", "n@example.org", "abc123", "abc123", 1, "SIGNUP_MSG_01"},
        {"a differing confirmation", "nora", "n@example.org", "abc123", "abc124", -13, "SIGNUP_ERROR_04"},
    };
    // Counts the accepted cases. Comparing it with the journal after each case shows that a
    // refused one sent nothing.
    size_t requests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(w.Run(w.Host<ViewSignupBase>()->SignUp(c.email, c.id, c.pw, c.pwCon, 0, true)), c.code);
        EXPECT_EQ(w.TakeAlert(), OlderWorld::Text(c.alert));
        if (c.code == 1) {
            ++requests;
            // A successful sign-up keeps the ID and password as the last login, readable only
            // through the decrypting getter.
            EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), c.id);
            EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_PW"), c.pw);
        }
        EXPECT_EQ(w.world.server.Calls("SignUp").size(), requests);
    }
    // The arguments are valid here, so it is the missing network that stops the call, with -1000
    // and no further request. It lasts to the end of the test, which is why this check comes last.
    test::ScopedReachability offline(engine::NetworkReachability::NotReachable);
    EXPECT_EQ(w.Run(w.Host<ViewSignupBase>()->SignUp("n@example.org", "nora", "abc123", "abc123", 0, true)),
              -1000);
    EXPECT_EQ(w.TakeAlert(), OlderWorld::Text("COMMON_ERROR_ALERT_1000"));
    EXPECT_EQ(w.world.server.Calls("SignUp").size(), requests);
}

// Each operation's result-code table: the reply's code, the alert, and silence without alerts.
TEST(OlderAccountBasesTest, EachResultCodeTable) {
    OlderWorld w;
    using Op = std::function<engine::Task<int>(OlderWorld&, bool)>;
    // The operations are wrapped as functions because each case runs its operation twice, and a
    // task can be run only once. A new host is made per call.
    const Op login = [](OlderWorld& a_w, bool a_bAlert) {
        return a_w.SigninHost(false)->Login("mira", "secret1", a_bAlert);
    };
    const Op signup = [](OlderWorld& a_w, bool a_bAlert) {
        return a_w.Host<ViewSignupBase>()->SignUp("n@example.org", "nora", "abc123", "abc123", 0, a_bAlert);
    };
    const Op reset = [](OlderWorld& a_w, bool a_bAlert) {
        return a_w.Host<PopupResetPWBase>()->ResetPW("mira", "mira@example.org", a_bAlert);
    };
    const Op change = [](OlderWorld& a_w, bool a_bAlert) {
        return a_w.Host<PopupChangePWBase>()->ChangePW("mira", "secret1", "secret2", "secret2", a_bAlert);
    };
    struct Case {
        const char* function;
        const Op* op;
        std::string reply;
        int code;
        const char* alert;
    };
    // The user record that a successful Login or ChangePW reply must carry. Without it a reply
    // with code 1 still ends as 0, as the cases below show; SignUp and ResetPW succeed on the code
    // alone.
    const std::string user = R"("data":{"UserInfo":{"_id":"31","user_id":"mira","user_type":"0"}})";
    // A reply that cannot be read gives 0. An unlisted code such as 7 is returned unchanged, but
    // its alert is the general one of that operation.
    const Case cases[] = {
        {"Login", &login, R"({"rc":"1",)" + user + "}", 1, nullptr},
        {"Login", &login, R"({"rc":"-1"})", -1, "LOGIN_ERROR_01"},
        {"Login", &login, R"({"rc":"1"})", 0, "LOGIN_ERROR_01"},
        {"Login", &login, "not json", 0, "LOGIN_ERROR_01"},
        {"SignUp", &signup, R"({"rc":"-1"})", -1, "SIGNUP_ERROR_11"},
        {"SignUp", &signup, R"({"rc":"1"})", 1, "SIGNUP_MSG_01"},
        {"SignUp", &signup, R"({"rc":"-5"})", -5, "COMMON_ERROR_ALERT_ERROR"},
        {"SignUp", &signup, "", 0, "COMMON_ERROR_ALERT_ERROR"},
        {"ResetPW", &reset, R"({"rc":"-2"})", -2, "RESETPW_ERROR_02"},
        {"ResetPW", &reset, R"({"rc":"-1"})", -1, "RESETPW_ERROR_01"},
        {"ResetPW", &reset, R"({"rc":"1"})", 1, "RESETPW_MSG_01"},
        {"ResetPW", &reset, R"({"rc":"7"})", 7, "RESETPW_ERROR_03"},
        {"ResetPW", &reset, "", 0, "RESETPW_ERROR_03"},
        {"ChangePW", &change, R"({"rc":"-1"})", -1, "CHANGEPW_ERROR_01"},
        {"ChangePW", &change, R"({"rc":"1",)" + user + "}", 1, "CHANGEPW_MSG_01"},
        {"ChangePW", &change, R"({"rc":"1"})", 0, "COMMON_ERROR_ALERT_ERROR"},
        {"ChangePW", &change, R"({"rc":"3"})", 3, "COMMON_ERROR_ALERT_ERROR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.reply);
        // An empty answer counts the application as offline; each case starts online.
        AppManager::OFFLINE_MODE = false;
        // The scripted reply stays in force until the next one replaces it, so both runs below get
        // the same answer.
        w.world.server.Override(c.function, test::ScriptedReply{.body = c.reply});
        EXPECT_EQ(w.Run((*c.op)(w, true)), c.code);
        EXPECT_EQ(w.TakeAlert(), OlderWorld::Text(c.alert));
        // The loading popup must be gone after failures too, as it would otherwise block the
        // screen.
        EXPECT_FALSE(Navigation::current()->IsShowPopupLoading());
        // The alert flag must not change the code, only whether a message appears.
        EXPECT_EQ(w.Run((*c.op)(w, false)), c.code) << "the same code without alerts";
        EXPECT_EQ(w.TakeAlert(), "");
    }
}

TEST(OlderAccountBasesTest, ASignInStoresItsKeysAndAScreenGoneMeanwhileStoresNothing) {
    OlderWorld w;
    // Known values set beforehand, so that an unwanted write can be seen afterwards. The toggle of
    // the host below is on for the same reason: a completed sign-in would set AUTO_LOGIN to true.
    DataManager::SetEncryptedString("LAST_LOGIN_ID", "before");
    DataManager::SetBool("AUTO_LOGIN", false);
    ViewSigninBase* gone = w.SigninHost(true);
    // Fetched while the component is alive, because the object is destroyed later from inside the
    // callback.
    engine::Object* host = &gone->object();
    // Turns false once the component is destroyed, which makes it the way to ask whether the
    // screen is gone; the plain pointer cannot tell.
    const engine::Ref<ViewSigninBase> screen(gone);
    // The reply waits until the screen is gone: a reply answered before the end of the frame that destroys
    // the screen would find it still there.
    w.world.server.Override("Login",
                            test::ScriptedReply{.body = R"({"rc":"1","data":{"UserInfo":{"_id":"31",)"
                                                        R"("user_id":"mira","user_type":"0"}}})",
                                                .hold = true});
    EXPECT_EQ(w.Run(gone->Login("mira", "secret1", true),
                    [&] {
                        // This host is the last one added. It is taken out here so that the
                        // world's destructor does not destroy it a second time.
                        w.hosts.pop_back();
                        engine::Object::Destroy(host);
                        // Both have to be true before the reply is let go: the screen is gone, and
                        // the request has reached the server. Only then does the answer meet a
                        // destroyed screen, which gives -99.
                        EXPECT_TRUE(w.world.StepUntil(
                            [&] { return !screen && w.world.server.Calls("Login").size() == 1; }));
                        w.world.server.loopback().Release();
                    }),
              -99);
    // Removes the held reply, which would otherwise keep a later sign-in waiting.
    w.world.server.ClearOverride("Login");
    EXPECT_EQ(w.TakeAlert(), "");
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), "before");
    EXPECT_FALSE(DataManager::GetBool("AUTO_LOGIN", false));
    EXPECT_FALSE(Navigation::current()->IsShowPopupLoading());

    // Empty input is refused before the request, the ID with -10 and the password with -11, each
    // with its own alert.
    EXPECT_EQ(w.Run(w.SigninHost(false)->Login("", "secret1", true)), -10);
    EXPECT_EQ(w.TakeAlert(), OlderWorld::Text("INPUT_ID"));
    EXPECT_EQ(w.Run(w.SigninHost(false)->Login("mira", "", true)), -11);
    EXPECT_EQ(w.TakeAlert(), OlderWorld::Text("INPUT_PW"));

    // A full reply: the user type 1 and the device number come as text and are stored as the
    // integers 1 and 812.
    w.world.server.Override(
        "Login", test::ScriptedReply{.body = R"({"rc":"1","data":{"UserInfo":{"_id":"31",)"
                                             R"("user_id":"mira","user_type":"1"},"DeviceNo":"812"}})"});
    EXPECT_EQ(w.Run(w.SigninHost(true)->Login("mira", "secret1", true)), 1);
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), "mira");
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_PW"), "secret1");
    // Follows the toggle, which is on for this host.
    EXPECT_TRUE(DataManager::GetBool("AUTO_LOGIN", false));
    // The type goes to two places, the settings for the next start and the model in use now.
    EXPECT_EQ(DataManager::GetInt("LAST_LOGIN_TYPE", 0), 1);
    EXPECT_EQ(DataManager::GetDeviceNo(), 812);
    EXPECT_EQ(AppData::current().user.Type, 1);
}

TEST(OlderAccountBasesTest, ChangePWWithoutAlertsChangesNothing) {
    OlderWorld w;
    // A stand-out value for the stored password, to show whether the calls below replace it.
    DataManager::SetEncryptedString("LAST_LOGIN_PW", "tok");
    w.world.server.Override("ChangePW",
                            test::ScriptedReply{.body = R"({"rc":"1","data":{"UserInfo":{"_id":"31",)"
                                                        R"("user_id":"mira","email":"new@example.org"}}})"});
    // The server accepts the change and the code is 1, yet without alerts neither the stored
    // password nor the user model is touched. A caller that turns alerts off has to update them
    // itself.
    EXPECT_EQ(w.Run(w.Host<PopupChangePWBase>()->ChangePW("mira", "secret1", "secret2", "secret2", false)),
              1);
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_PW"), "tok");
    EXPECT_NE(AppData::current().user.Email, "new@example.org");
    // The same call with alerts on stores the new password and takes over the e-mail from the
    // reply.
    EXPECT_EQ(w.Run(w.Host<PopupChangePWBase>()->ChangePW("mira", "secret1", "secret2", "secret2", true)), 1);
    EXPECT_EQ(w.TakeAlert(), OlderWorld::Text("CHANGEPW_MSG_01"));
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_PW"), "secret2");
    EXPECT_EQ(AppData::current().user.Email, "new@example.org");

    struct Case {
        std::string pw, newPw, newPwCon;
        int code;
        const char* alert;
    };
    // Checked in this order: the old password must not be empty, the new one must follow the
    // sign-up rule, and the confirmation must match. "secret" has no digit, and "seoxbw8mkruti7iw"
    // is 16 characters long.
    const Case cases[] = {{"", "secret2", "secret2", -10, "SIGNUP_ERROR_05"},
                          {"secret1", "secret", "secret", -11, "SIGNUP_ERROR_03"},
                          {"secret1", "seoxbw8mkruti7iw", "seoxbw8mkruti7iw", -11, "SIGNUP_ERROR_03"},
                          {"secret1", "secret2", "secret3", -12, "SIGNUP_ERROR_04"}};
    for (const Case& c : cases) {
        EXPECT_EQ(w.Run(w.Host<PopupChangePWBase>()->ChangePW("mira", c.pw, c.newPw, c.newPwCon, true)),
                  c.code);
        EXPECT_EQ(w.TakeAlert(), OlderWorld::Text(c.alert));
    }
    // The two successful calls above are the only ones that reached the server; the four refused
    // cases added none.
    EXPECT_EQ(w.world.server.Calls("ChangePW").size(), 2u);
    // The reset checks the form of the address first, so "mira@" gives -10 without a request.
    EXPECT_EQ(w.Run(w.Host<PopupResetPWBase>()->ResetPW("mira", "mira@", true)), -10);
    EXPECT_EQ(w.TakeAlert(), OlderWorld::Text("SIGNUP_ERROR_02"));
    EXPECT_TRUE(w.world.server.Calls("ResetPW").empty());
}

TEST(OlderAccountBasesTest, TheSpecialManagementScreenIndexesItselfAndTheBackKeyClosesIt) {
    OlderWorld w;
    ASSERT_NE(Navigation::current()->PushView("ViewSpecialManage"), nullptr);
    // The view is created some frames after the push, so its current() is waited for before it is
    // used.
    ASSERT_TRUE(w.world.StepUntil([] { return ViewSpecialManage::current() != nullptr; }));
    w.world.StepFrames(3);
    EXPECT_NE(ViewSpecialManage::current()->DicMarks["Root"], nullptr) << "its widgets indexed";
    // The screen points at the application's one model and not at a copy.
    EXPECT_EQ(ViewSpecialManage::current()->m_appData, &AppData::current());
    w.world.BackKey();
    // Two conditions, because the main view must be alone again and the screen's current() must be
    // cleared; the second opening below depends on a new instance.
    ASSERT_TRUE(w.world.StepUntil([&] {
        return w.world.OnlyView("ViewMain") && !ViewSpecialManage::current();
    })) << w.world.TopView();

    // Not a blank dead end: it says it has nothing yet, and its top bar leads back.
    ASSERT_NE(Navigation::current()->PushView("ViewSpecialManage"), nullptr);
    ASSERT_TRUE(w.world.StepUntil([] { return ViewSpecialManage::current() != nullptr; }));
    w.world.StepFrames(3);
    ViewSpecialManage* screen = ViewSpecialManage::current();
    engine::Text* empty = screen->Texts["TextEmpty"];
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), Language::GetString("special_manage_empty"));
    // The comparison above would also hold if the language table gave an empty text, so that is
    // ruled out separately.
    EXPECT_FALSE(empty->text().empty());
    engine::Button* back = screen->Buttons["BtnBack"];
    ASSERT_NE(back, nullptr);
    // Leaves through the button in the bar this time; it has to end in the same state as the back
    // key.
    back->onClick().Invoke();
    ASSERT_TRUE(w.world.StepUntil([&] {
        return w.world.OnlyView("ViewMain") && !ViewSpecialManage::current();
    })) << w.world.TopView();
}

}  // namespace
