// Find ID against the loopback server: the address as typed, the replies, nothing stored.
#include <gtest/gtest.h>

#include <string>

#include "app/core/controller/AppManager.h"
#include "app/core/settings/DataManager.h"
#include "features/account/ViewFindID.h"
#include "framework/core/text/Language.h"
#include "platform/engine/Platform.h"
#include "tests/features/account/AccountWorld.h"

using namespace vesko;
using test::AccountWorld;

namespace {

// A row with a key must raise that alert and add no call; the others must add exactly one. All
// rows share one world, so calls are counted against the number before the press.
TEST(ViewFindIDTest, OnlyASoundAddressIsSentAsTyped) {
    struct Row {
        const char* what;
        std::string local;
        std::string domain;
        const char* key;        // none: sent
        // The two offline flags are separate because they act differently: a missing network stops
        // the call, while the switch alone does not.
        bool offline = false;   // no network
        bool switchOn = false;  // the offline switch on
    };
    // The third row uses the drop-down's own prompt text as the domain, which is what the field
    // holds when nobody has chosen one.
    const Row rows[] = {
        {"a sound address", "mina", "example.com", nullptr},
        {"a blank in the local part", "mi na", "example.com", "not_match_email_patten"},
        {"no domain chosen", "mina", Language::GetString("email_domain_choose"), "not_match_email_patten"},
        {"a domain with <", "mina", "a<b.com", "not_match_email_patten"},
        {"10,000 characters: the server's to judge", std::string(10000, 'm'), "example.com", nullptr},
        {"offline", "mina", "example.com", "COMMON_ERROR_ALERT_1000", true},
        {"after a failed call switched offline mode on", "mina", "example.com", nullptr, false, true},
    };
    AccountWorld w;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ViewFindID* screen = w.Open<ViewFindID>("ViewFindID");
        ASSERT_NE(screen, nullptr);
        AccountWorld::Type(*screen, "InputField_Email", row.local);
        AccountWorld::SetDomain(*screen, row.domain);
        const size_t before = w.world.server.Calls("FindID_V2").size();
        // Offline: no network at all. The switch a failed call turns on does not stop a call the user asks
        // for.
        if (row.offline)
            engine::Platform::SetInternetReachabilityOverride(engine::NetworkReachability::NotReachable);
        AppManager::OFFLINE_MODE = row.switchOn;
        w.Press(*screen, "BtnOK");
        // An empty override gives back the normal network state. Left in place, it would make
        // every later row fail as offline.
        engine::Platform::SetInternetReachabilityOverride(std::nullopt);
        AppManager::OFFLINE_MODE = false;
        const auto calls = w.world.server.Calls("FindID_V2");
        if (row.key) {
            EXPECT_TRUE(w.AlertSays(row.key));
            EXPECT_EQ(calls.size(), before);
        } else {
            ASSERT_EQ(calls.size(), before + 1);
            EXPECT_EQ(calls.back().Field("email"), row.local + "@" + row.domain);
        }
        screen->OnBtnBack();
        w.world.StepFrames(3);
    }
}

// Only rc 1 shows an ID. The failures differ by alert: -1 is no match, 0 a general error, and an
// empty body an unreachable server.
TEST(ViewFindIDTest, TheFoundIDReplacesItsMarkerAndOtherAnswersAreNamed) {
    struct Row {
        const char* what;
        const char* body;
        // Each row sets either this or the key, never both; the check picks its helper by which
        // one is set.
        const char* text;  // the found text; none: the key's
        const char* key;
    };
    const Row rows[] = {
        {"found", R"(<response>{"rc":"1","user_id":"mina"}</response>)", "Your ID is mina.", nullptr},
        {"not found", R"(<response>{"rc":"-1"}</response>)", nullptr, "result_find_id_not_match"},
        {"refused", R"(<response>{"rc":"0"}</response>)", nullptr, "COMMON_ERROR_ALERT_ERROR"},
        {"no answer", "", nullptr, "server_unreachable"},
    };
    AccountWorld w;
    // A recognisable value put in first, so that a found ID written to the sign-in settings would
    // show up as "mina".
    DataManager::SetEncryptedString("LAST_LOGIN_ID", "before");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Set anew for each row before the press, so the answer belongs to this row and not to the
        // one before.
        w.world.server.Override("FindID_V2", test::ScriptedReply{.status = 200, .body = row.body});
        ViewFindID* screen = w.Open<ViewFindID>("ViewFindID");
        ASSERT_NE(screen, nullptr);
        AccountWorld::Type(*screen, "InputField_Email", "mina");
        AccountWorld::SetDomain(*screen, "example.com");
        w.Press(*screen, "BtnOK");
        EXPECT_TRUE(row.text ? w.AlertShows(row.text) : w.AlertSays(row.key));
        EXPECT_EQ(w.world.TopView(), "ViewFindID") << "stays for another try";
        EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), "before") << "nothing stored";
        screen->OnBtnBack();
        w.world.StepFrames(3);
    }
}

// FoundText is static and takes the template as an argument, so no world or screen is needed.
TEST(ViewFindIDTest, TheMarkerIsReplacedWhereverItStandsAndATextWithoutOneIsShownUnchanged) {
    struct Row {
        const char* text;
        const char* shown;
    };
    // Two markers give two replacements, and the match is case-sensitive: "[ID]" is left alone.
    const Row rows[] = {
        {"Your ID is [id].", "Your ID is mina."},
        {"[id] / [id]", "mina / mina"},
        {"We found your ID.", "We found your ID."},
        {"[ID] stays", "[ID] stays"},
    };
    for (const Row& row : rows) EXPECT_EQ(ViewFindID::FoundText(row.text, "mina"), row.shown) << row.text;
}

}  // namespace
