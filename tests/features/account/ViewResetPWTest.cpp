// Reset password against the loopback server: the ID by its length only, the address as typed, the
// loading popup down before each answer, nothing stored.
#include <gtest/gtest.h>

#include <string>

#include "app/core/controller/AppManager.h"
#include "app/core/settings/DataManager.h"
#include "features/account/ViewResetPW.h"
#include "framework/core/text/Language.h"
#include "platform/engine/Platform.h"
#include "tests/features/account/AccountWorld.h"

using namespace vesko;
using test::AccountWorld;

namespace {

// An ID of 4 to 15 characters passes whatever the characters are, blanks included, and 3 or 16 are
// refused. The address parts are checked before sending as well: a blank in the local part or "<"
// in the domain stops the call.
TEST(ViewResetPWTest, TheIDIsCheckedByItsLengthOnlyAndSentAsTyped) {
    struct Row {
        const char* what;
        std::string id;
        std::string local;
        std::string domain;
        const char* key;        // none: sent
        bool offline = false;   // no network
        bool switchOn = false;  // the offline switch on
    };
    const std::string ok = "example.com";
    const Row rows[] = {
        {"3 characters", "abc", "mina", ok, "not_match_id_patten"},
        {"4 characters", "abcd", "mina", ok, nullptr},
        {"15 characters", "abcdefghij12345", "mina", ok, nullptr},
        {"16 characters", "abcdefghij123456", "mina", ok, "not_match_id_patten"},
        {"blanks kept", " ab cd ", "mina", ok, nullptr},
        {"an underscore and a dot", "ab_c.d", "mina", ok, nullptr},
        {"four Korean letters", "\xEA\xB0\x80\xEB\x82\x98\xEB\x8B\xA4\xEB\x9D\xBC", "mina", ok, nullptr},
        {"10,000 characters", std::string(10000, 'a'), "mina", ok, "not_match_id_patten"},
        {"a blank in the local part", "abcd", "mi na", ok, "not_match_email_patten"},
        {"a domain with <", "abcd", "mina", "<Select>", "not_match_email_patten"},
        {"offline", "abcd", "mina", ok, "COMMON_ERROR_ALERT_1000", true},
        {"after a failed call switched offline mode on", "abcd", "mina", ok, nullptr, false, true},
    };
    AccountWorld w;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ViewResetPW* screen = w.Open<ViewResetPW>("ViewResetPW");
        ASSERT_NE(screen, nullptr);
        AccountWorld::Type(*screen, "InputField_ID", row.id);
        AccountWorld::Type(*screen, "InputField_Email", row.local);
        AccountWorld::SetDomain(*screen, row.domain);
        // One world serves the whole table and its calls add up, so each row compares with the
        // count just before its own press.
        const size_t before = w.world.server.Calls("ResetPW_V2").size();
        // Offline: no network at all. The switch a failed call turns on does not stop a call the user asks
        // for.
        if (row.offline)
            engine::Platform::SetInternetReachabilityOverride(engine::NetworkReachability::NotReachable);
        // Set right before the press, after the screen has opened and the fields are filled, so
        // the row's network state applies to the press alone.
        AppManager::OFFLINE_MODE = row.switchOn;
        w.Press(*screen, "BtnOK");
        // Both settings are global and are put back before the checks, because a failing ASSERT
        // leaves the test at once and would otherwise leave them changed for later tests.
        engine::Platform::SetInternetReachabilityOverride(std::nullopt);
        AppManager::OFFLINE_MODE = false;
        const auto calls = w.world.server.Calls("ResetPW_V2");
        // With a key the alert must show and the call count must stay the same: the input is
        // refused on the device, not by the server.
        if (row.key) {
            EXPECT_TRUE(w.AlertSays(row.key));
            EXPECT_EQ(calls.size(), before);
        } else {
            // Asserted and not just expected, since back() on an empty list of calls would be
            // undefined.
            ASSERT_EQ(calls.size(), before + 1);
            EXPECT_EQ(calls.back().Field("user_id"), row.id) << "as typed";
            EXPECT_EQ(calls.back().Field("email"), row.local + "@" + row.domain);
        }
        screen->OnBtnBack();
        w.world.StepFrames(3);
    }
}

TEST(ViewResetPWTest, TheLoadingPopupIsDownBeforeEachAnswerAndTheAddressFillsTheSuccess) {
    struct Row {
        const char* what;
        const char* body;
        const char* key;
    };
    // Four replies differ in rc alone: 1 is success, and -2, -1 and 0 each have their own message.
    // The last row answers with status 200 and an empty body, which counts as the server not being
    // reached.
    const Row rows[] = {
        {"mailed", R"(<response>{"rc":"1"}</response>)", "success_reset_pass"},
        {"the mail failed", R"(<response>{"rc":"-2"}</response>)", "fail_sand_email"},
        {"no such account", R"(<response>{"rc":"-1"}</response>)", "not_serch_acount_id_email"},
        {"refused", R"(<response>{"rc":"0"}</response>)", "COMMON_ERROR_ALERT_ERROR"},
        {"no answer", "", "server_unreachable"},
    };
    AccountWorld w;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        w.world.server.Override("ResetPW_V2", test::ScriptedReply{.status = 200, .body = row.body});
        ViewResetPW* screen = w.Open<ViewResetPW>("ViewResetPW");
        ASSERT_NE(screen, nullptr);
        AccountWorld::Type(*screen, "InputField_ID", "mira");
        AccountWorld::Type(*screen, "InputField_Email", "mira");
        AccountWorld::SetDomain(*screen, "example.com");
        // Pressed through the button itself with no frame stepped in between, so the loading popup
        // is looked for while the call is still under way.
        screen->Buttons["BtnOK"]->onClick().Invoke();
        EXPECT_TRUE(w.nav().IsShowPopupLoading()) << "while the server works";
        // As soon as the alert is on top the loading popup must be gone; no further frame is
        // allowed for it to close.
        ASSERT_TRUE(w.world.StepUntil([&] { return w.world.TopPopup() == "PopupAlert"; }));
        EXPECT_FALSE(w.nav().IsShowPopupLoading()) << "down before the alert";
        // Just the success text carries the address, filled in by SentText. The failure texts are
        // compared as the language table gives them.
        const std::string expected =
            std::string(row.key) == "success_reset_pass"
                ? ViewResetPW::SentText(Language::GetString(row.key), "mira@example.com")
                : Language::GetString(row.key);
        EXPECT_TRUE(w.AlertShows(expected)) << expected;
        EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_PW"), "");
        screen->OnBtnBack();
        w.world.StepFrames(3);
    }
    // The placeholder is replaced where there is one; a translation without [email] comes back
    // unchanged.
    EXPECT_EQ(ViewResetPW::SentText("Mail sent to [email].", "a@b.com"), "Mail sent to a@b.com.");
    EXPECT_EQ(ViewResetPW::SentText("Mail sent.", "a@b.com"), "Mail sent.");
}

}  // namespace
