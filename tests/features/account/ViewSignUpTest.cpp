// The member sign-up against the loopback server: the form's checks in their order, the replies, the terms.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "app/core/settings/DataManager.h"
#include "features/account/ViewSignUp.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/PackagedText.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Platform.h"
#include "platform/phone/push/PushService.h"
#include "tests/features/account/AccountWorld.h"

using namespace vesko;
using test::AccountWorld;

namespace {

// The defaults form a complete, valid sign-up. A row changes only what it is about, so a refusal
// can be traced to that change.
struct Form {
    std::string id = "mina2024";
    std::string local = "mina";
    std::string domain = "example.com";
    std::string pw = "abcd1234";
    std::string confirm = "abcd1234";
};

// Puts the form on the screen without touching the terms; those are set separately, after the
// fields.
void Fill(ViewSignUp& a_screen, const Form& a_form) {
    AccountWorld::Type(a_screen, "InputField_ID", a_form.id);
    AccountWorld::Type(a_screen, "InputField_Email", a_form.local);
    AccountWorld::SetDomain(a_screen, a_form.domain);
    AccountWorld::Type(a_screen, "InputField_PW", a_form.pw);
    AccountWorld::Type(a_screen, "InputField_ConfirmPW", a_form.confirm);
}

void AgreeAll(ViewSignUp& a_screen) {
    for (int i = 0; i < AccountScreen::kTermCount; ++i) a_screen.Term(i)->SetButtonOn(true);
}

// Each row starts from a valid form, spoils or varies one part and expects either an alert with no
// call or exactly one new call. Pairs of rows mark the limits: an ID may have 4 to 15 characters,
// a password 8 to 16.
TEST(ViewSignUpTest, TheFormIsCheckedInOrderAndOnlyASoundOneIsSent) {
    // Declared before the table because several rows capture it by reference and use it when they
    // run.
    const std::string longText(10000, 'a');
    struct Row {
        const char* what;
        // A std::function, since some rows capture the long text and others capture nothing.
        std::function<void(Form&)> change;
        const char* key;          // none: sent
        const char* sentID = "";  // the ID the server got
        bool offline = false;     // no network
        // Index of the term to switch off, counted from 0; -1 leaves all of them on. Rows that
        // need a later member must also spell out the ones before it, as in "", false, 0.
        int termOff = -1;
        bool switchOn = false;  // the offline switch on
    };
    const Row rows[] = {
        {"3 characters", [](Form& f) { f.id = "abc"; }, "not_match_id_patten"},
        {"4 characters", [](Form& f) { f.id = "abcd"; }, nullptr, "abcd"},
        {"15 characters", [](Form& f) { f.id = "abcdefghij12345"; }, nullptr, "abcdefghij12345"},
        {"16 characters", [](Form& f) { f.id = "abcdefghij123456"; }, "not_match_id_patten"},
        {"blanks around and inside",
         [](Form& f) {
             // Blanks and line breaks are removed inside the text as well as around it: " ab c\nd
             // " becomes "abcd" and " mi na\n" becomes "mina".
             f.id = " ab c\nd ";
             f.local = " mi na\n";
         },
         nullptr, "abcd"},
        {"an underscore", [](Form& f) { f.id = "ab_cd"; }, "not_match_id_patten"},
        {"10,000 characters of ID", [&](Form& f) { f.id = longText; }, "not_match_id_patten"},
        {"no domain chosen", [](Form& f) { f.domain = Language::GetString("email_domain_choose"); },
         "not_match_email_patten"},
        {"a domain with <", [](Form& f) { f.domain = "exam<ple.com"; }, "not_match_email_patten"},
        {"a typed domain without a dot", [](Form& f) { f.domain = "localhost"; }, "not_match_email_patten"},
        {"10,000 characters of local part: the server's to judge",
         [&](Form& f) {
             // Only the shape of the address is checked on the device, so its length does not stop
             // the call.
             f.id = "longmail";
             f.local = longText;
         },
         nullptr, "longmail"},
        {"8 digits", [](Form& f) { f.pw = f.confirm = "12345678"; }, "not_match_pass_patten"},
        {"8 letters", [](Form& f) { f.pw = f.confirm = "abcdefgh"; }, "not_match_pass_patten"},
        {"8 mixed",
         [](Form& f) {
             // An ID of its own lets this row's call be told from those of the other rows.
             f.id = "eight8";
             f.pw = f.confirm = "abcd1234";
         },
         nullptr, "eight8"},
        {"16 mixed",
         [](Form& f) {
             // Eight letters and eight digits make exactly 16; the next row adds one more digit
             // and is refused.
             f.id = "sixteen16";
             f.pw = f.confirm = "abcdefgh12345678";
         },
         nullptr, "sixteen16"},
        {"17 mixed", [](Form& f) { f.pw = f.confirm = "abcdefgh123456789"; }, "not_match_pass_patten"},
        {"7 with a space", [](Form& f) { f.pw = f.confirm = "ab 1234"; }, "not_match_pass_patten"},
        {"8 with spaces",
         [](Form& f) {
             // Eight characters only if the two spaces count. Unlike the ID, the password keeps
             // its blanks and is sent exactly as typed.
             f.id = "spaced8";
             f.pw = f.confirm = "ab 12 cd";
         },
         nullptr, "spaced8"},
        {"10,000 characters of password", [&](Form& f) { f.pw = f.confirm = longText; },
         "not_match_pass_patten"},
        {"a confirmation that differs", [](Form& f) { f.confirm = "abcd1235"; }, "not_match_pass"},
        {"term 1 off", [](Form& f) { f.id = "terms1"; }, "not_agree_clause", "", false, 0},
        {"term 2 off", [](Form& f) { f.id = "terms2"; }, "not_agree_clause", "", false, 1},
        {"offline", [](Form& f) { f.id = "offline1"; }, "COMMON_ERROR_ALERT_1000", "", true},
        {"after a failed call switched offline mode on", [](Form& f) { f.id = "switched1"; }, nullptr,
         "switched1", false, -1, true},
    };
    // All rows share this world, so the server's list of calls keeps growing and results are
    // compared with the count taken before the press.
    AccountWorld w("us");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ViewSignUp* screen = w.Open<ViewSignUp>("ViewSignUp");
        ASSERT_NE(screen, nullptr);
        Form form;
        row.change(form);
        Fill(*screen, form);
        AgreeAll(*screen);
        if (row.termOff >= 0) screen->Term(row.termOff)->SetButtonOn(false);
        // Offline: no network at all. The switch a failed call turns on does not stop a call the user asks
        // for.
        if (row.offline)
            engine::Platform::SetInternetReachabilityOverride(engine::NetworkReachability::NotReachable);
        AppManager::OFFLINE_MODE = row.switchOn;
        const size_t before = w.world.server.Calls("SignUp_V2").size();
        w.Press(*screen, "BtnAgree");
        // Both settings are static and would outlast this row. They are reset before the checks,
        // because a fatal assertion below leaves the test at once.
        engine::Platform::SetInternetReachabilityOverride(std::nullopt);
        AppManager::OFFLINE_MODE = false;
        const auto calls = w.world.server.Calls("SignUp_V2");
        if (row.key) {
            EXPECT_TRUE(w.AlertSays(row.key)) << row.key;
            EXPECT_EQ(calls.size(), before) << "nothing sent";
        } else {
            ASSERT_EQ(calls.size(), before + 1);
            EXPECT_EQ(calls.back().Field("user_id"), row.sentID);
            EXPECT_EQ(calls.back().Field("pass"), form.pw) << "the password as typed";
        }
        // The row is found by its label, so renaming the label in the table would silently skip
        // these checks. The cleaned texts must also appear in the fields, so the user sees what
        // was sent.
        if (std::string(row.what) == "blanks around and inside") {
            EXPECT_EQ(AccountWorld::FieldText(*screen, "InputField_ID"), "abcd") << "written back";
            EXPECT_EQ(AccountWorld::FieldText(*screen, "InputField_Email"), "mina");
            EXPECT_EQ(calls.back().Field("email"), "mina@example.com");
        }
        screen->OnBtnBack();
        w.world.StepFrames(3);
    }
}

// Unlike the guest sign-up, success also shows an alert here. The order matters: values stored,
// welcome shown, then the callback, so that whoever is called back can already sign in with the
// stored values.
TEST(ViewSignUpTest, TheRepliesAreReadAndOnlyRegistrationStoresAndCallsBack) {
    struct Row {
        const char* what;
        const char* body;
        const char* key;
        bool stored;
    };
    const Row rows[] = {
        {"e-mail taken", R"(<response>{"rc":"-2"}</response>)", "email_overlap", false},
        {"ID taken", R"(<response>{"rc":"-1"}</response>)", "id_overlap", false},
        {"registered", R"(<response>{"rc":"1","pass":"tok-new"}</response>)", "join_success", true},
        {"refused", R"(<response>{"rc":"0"}</response>)", "COMMON_ERROR_ALERT_ERROR", false},
        {"no answer", "", "server_unreachable", false},
        {"not JSON", "<html>busy</html>", "COMMON_ERROR_ALERT_ERROR", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        AccountWorld w("us");
        w.world.server.Override("SignUp_V2", test::ScriptedReply{.status = 200, .body = row.body});
        int calledBack = 0;
        bool storedFirst = false;
        bool alertFirst = false;
        // The order can only be seen from inside the callback, so it records there what is stored
        // and which popup is on top. If it is not called, both flags stay false, as the refused
        // rows expect.
        HParams bag = HParams::Create().SetCallback("cbGoToMain", [&] {
            ++calledBack;
            storedFirst = DataManager::GetDecryptedString("LAST_LOGIN_ID") == "newmom" &&
                          DataManager::GetDecryptedString("LAST_LOGIN_PW") == "tok-new";
            HPopup* top = w.nav().GetCurPopup();
            alertFirst = top && top->Params.GetString("Message") == Language::GetString("join_success");
        });
        ViewSignUp* screen = w.Open<ViewSignUp>("ViewSignUp", bag);
        ASSERT_NE(screen, nullptr);
        Form form;
        // With its blanks removed this becomes "newmom", the form expected both in the call and in
        // the store.
        form.id = " new mom";
        Fill(*screen, form);
        AgreeAll(*screen);
        w.Press(*screen, "BtnAgree");
        EXPECT_TRUE(w.AlertSays(row.key));
        const auto calls = w.world.server.Calls("SignUp_V2");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_TRUE(calls[0].encrypted);
        const std::vector<std::string> names{"f",         "user_id", "pass",    "email",  "country",
                                             "phone_num", "pt",      "app_ver", "api_ver"};
        // Compares whole lists, so a missing, additional or reordered field fails.
        EXPECT_EQ(calls[0].Names(), names);
        EXPECT_EQ(calls[0].Field("user_id"), "newmom") << "the cleaned ID";
        EXPECT_EQ(calls[0].Field("email"), "mina@example.com");
        EXPECT_EQ(calls[0].Field("country"), "us");
        EXPECT_EQ(calls[0].Field("phone_num"), "000-0000-0000");
        EXPECT_EQ(calledBack, row.stored ? 1 : 0);
        EXPECT_EQ(storedFirst, row.stored) << "both keys stored before the callback";
        EXPECT_EQ(alertFirst, row.stored) << "the welcome shown before the callback";
        EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), row.stored ? "newmom" : "");
        EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_PW"), row.stored ? "tok-new" : "");
    }
}

// The region decides which terms are asked for. In Korea all four start off and are shown;
// elsewhere the last two are hidden and start on, since the user has no way to agree to them.
TEST(ViewSignUpTest, KoreaAsksForFourTermsAndElsewhereTwoAreAskedAndEachTermShowsItsText) {
    struct Row {
        const char* region;
        bool linesShown;
        std::vector<bool> startOn;
        const char* termName;  // of term 2
    };
    const Row rows[] = {
        {"kr", true, {false, false, false, false}, "Text/en_kr_clause_2"},
        {"us", false, {false, false, true, true}, "Text/en_us_clause_2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.region);
        AccountWorld w(row.region);
        ViewSignUp* screen = w.Open<ViewSignUp>("ViewSignUp");
        ASSERT_NE(screen, nullptr);
        const auto& events = w.world.push().events();
        EXPECT_NE(std::find(events.begin(), events.end(), "P_SignUp"), events.end());
        for (const char* line : {"AgreeLine03", "AgreeLine04"})
            EXPECT_EQ(screen->DicMarks[line]->object().activeSelf(), row.linesShown) << line;
        std::vector<bool> on;
        for (int i = 0; i < AccountScreen::kTermCount; ++i) on.push_back(screen->Term(i)->On());
        EXPECT_EQ(on, row.startOn);

        // Only the first two agreed: enough outside Korea.
        Fill(*screen, Form{});
        screen->Term(0)->SetButtonOn(true);
        screen->Term(1)->SetButtonOn(true);
        w.Press(*screen, "BtnAgree");
        if (row.linesShown) {
            EXPECT_TRUE(w.AlertSays("not_agree_clause"));
            EXPECT_TRUE(w.world.server.Calls("SignUp_V2").empty());
        } else {
            EXPECT_EQ(w.world.server.Calls("SignUp_V2").size(), 1u);
        }

        // TermName counts from 1, as the button names do, while Term() counts from 0: TermName(2)
        // belongs to Term(1).
        EXPECT_EQ(ViewSignUp::TermName(2), row.termName);
        // The sign-up attempt may have left an alert open, so popups are cleared before the terms
        // are opened.
        w.nav().PopPopupAll(true);
        w.world.StepFrames(2);
        screen->Buttons["BtnViewTerms02"]->onClick().Invoke();
        ASSERT_TRUE(w.world.StepUntil([&] { return w.world.TopView() == "ViewWeb"; }));
        w.world.StepFrames(3);
        HView* web = w.nav().GetCurView();
        ASSERT_NE(web, nullptr);
        const std::optional<std::string> html = PackagedText::Load(row.termName);
        ASSERT_TRUE(html.has_value());
        // The text is handed over as HTML loaded from the package, and the address stays empty, so
        // the web view has only one source to show.
        EXPECT_EQ(web->Params.GetString("LoadHtml"), *html);
        EXPECT_EQ(web->Params.GetString("LoadUrl"), "");
        EXPECT_EQ(web->Params.GetString("Title"), Language::GetString("title_clause"));
        EXPECT_TRUE(web->Params.GetBool("WebPageBack"));
        EXPECT_FALSE(web->Params.GetBool("ShowAd"));
    }
}

// Tries both ways out, the device's back key and the button on the screen, and expects them to end
// in the same state.
TEST(ViewSignUpTest, BackClosesTheScreenAndTheBackKeyIsTheScreensOwn) {
    AccountWorld w("us");
    ViewSignUp* screen = w.Open<ViewSignUp>("ViewSignUp");
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->OnBtnEscape()) << "handled here";
    // Waits for two things: the login view being on top, and the sign-up object being gone. The
    // second must hold before a new one is opened.
    ASSERT_TRUE(
        w.world.StepUntil([&] { return w.world.TopView() == "ViewLogin" && !ViewSignUp::current(); }));
    screen = w.Open<ViewSignUp>("ViewSignUp");
    ASSERT_NE(screen, nullptr);
    screen->Buttons["BtnBack"]->onClick().Invoke();
    ASSERT_TRUE(
        w.world.StepUntil([&] { return w.world.TopView() == "ViewLogin" && !ViewSignUp::current(); }));
    // The whole stack is compared, so a sign-up view left over from either round would be found.
    EXPECT_EQ(w.world.Views(), std::vector<std::string>{"ViewLogin"});
}

}  // namespace

namespace {

// The server has created the account by the time it answers, so the result must be kept even if
// the user has left. Handling the reply therefore must not depend on the screen still existing.
TEST(ViewSignUpTest, ARegistrationAnsweredAfterTheScreenClosedIsStillStoredAndHandedBack) {
    AccountWorld w("us");
    w.world.server.Override(
        "SignUp_V2",
        test::ScriptedReply{.body = R"(<response>{"rc":"1","pass":"tok-late"}</response>)", .hold = true});
    int calledBack = 0;
    ViewSignUp* screen =
        w.Open<ViewSignUp>("ViewSignUp", HParams::Create().SetCallback("cbGoToMain", [&] { ++calledBack; }));
    ASSERT_NE(screen, nullptr);
    Fill(*screen, Form{});
    AgreeAll(*screen);
    screen->Buttons["BtnAgree"]->onClick().Invoke();
    // The held reply proves that the call reached the server before the screen closes; otherwise
    // the test could pass or fail by timing.
    ASSERT_TRUE(w.world.StepUntil([&] { return w.world.server.loopback().HeldCount() == 1; }));
    screen->OnBtnBack();
    // The reply is released only after the screen object is gone, which makes this order certain.
    ASSERT_TRUE(w.world.StepUntil([&] { return !ViewSignUp::current(); }));
    w.world.server.loopback().Release();
    ASSERT_TRUE(w.world.StepUntil([&] { return calledBack == 1; })) << "the account exists: sign in with it";
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), "mina2024");
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_PW"), "tok-late");
}

}  // namespace
