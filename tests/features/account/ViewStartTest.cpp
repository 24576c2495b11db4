// The start screen through the real start of the phone edition against the loopback server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "app/device/ads/AdManager.h"
#include "features/account/ViewStart.h"
#include "framework/core/text/Config.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupAlert.h"
#include "platform/phone/native/AndroidSide.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;
using test::AppServer;
using test::AppWorld;

namespace {

// The account the server knows. The password "pw 1" is what a carried-over sign-in must send as
// "pass", the credential "tok-mira" what a stored one must send as "pass_encrypted", and user
// number 12 is what a sign-in from the stored reply must end with.
AppServer::LoginUser Mira() {
    return {.userNo = 12, .id = "mira", .password = "pw 1", .credential = "tok-mira", .record = {}};
}

// The statistics the diary has queued and those the server got, as one text.
std::string QueuedStatistics(AppWorld& a_world) {
    // The queue is read only from an opened diary. Before that the list is nullopt and becomes an
    // empty one below, so polling during the start yields just the server's batches.
    const auto& db = AppData::current().dbFever;
    const auto rows = db && db->IsInit() ? db->GetListData("", false, "REPORT_STATISTICS") : std::nullopt;
    std::string all;
    for (const auto& row : rows.value_or(HDBObject::ListData{}))
        if (row.Data) all += row.Data->ToJsonString() + "\n";
    // Both places go into one text, so a search finds a report whether it still waits in the queue
    // or has already gone out in a batch.
    for (const std::string& batch : a_world.server.StatisticsBatches()) all += batch + "\n";
    return all;
}

size_t Occurrences(const std::string& a_strText, const std::string& a_strPart) {
    size_t n = 0;
    // The search moves on by one character and not by the length of the part, so overlapping finds
    // count too: "aa" occurs twice in "aaa". The part must not be empty, since an empty one is
    // found at each position and once more at the end.
    for (size_t at = a_strText.find(a_strPart); at != std::string::npos;
         at = a_strText.find(a_strPart, at + 1))
        ++n;
    return n;
}

// Ends on either of the two screens, not on the expected one. A start that takes the wrong road
// then fails in the caller's check with the screen's name instead of in a long wait.
bool Routed(AppWorld& a_world) {
    return a_world.StepUntil([&] { return a_world.OnlyView("ViewMain") || a_world.OnlyView("ViewLogin"); });
}

TEST(ViewStartTest, TheStartDecidesOnTheAutomaticSignInFromWhatIsStored) {
    struct Row {
        const char* what;
        std::string id;
        std::string pw;
        std::string nativePass;  // a carried-over password of the earlier version
        const char* route;
        // What the server's "Login_V2" saw: none for no call, else the password field and its text.
        const char* field;
        const char* sent;
        // Differs from the stored ID in the guest's row alone: there "NON_REGISTED_GUEST" is
        // stored, yet the server must see "guest9000".
        const char* loginId = "mira";
    };
    const Row rows[] = {
        {"stored ID and token", "mira", "tok-mira", "", "ViewMain", "pass_encrypted", "tok-mira"},
        {"ID without token", "mira", "", "", "ViewLogin", nullptr, nullptr},
        // Online the guest is first made a guest of the server, who then signs in.
        {"the local guest", "NON_REGISTED_GUEST", "", "", "ViewMain", "pass_encrypted", "cred-guest9000",
         "guest9000"},
        {"carried-over password, empty LAST_LOGIN_PW", "mira", "", "pw 1", "ViewMain", "pass", "pw 1"},
        {"nothing stored", "", "", "", "ViewLogin", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row has its own world and with it its own server, so the login calls are counted
        // from zero.
        AppWorld world;
        world.server.AddLoginUser(Mira());
        // An empty column writes nothing at all, so those rows start with the key missing. All
        // seeding comes before Start(), which decides on what it finds stored.
        if (!row.id.empty()) world.SeedEncrypted("LAST_LOGIN_ID", row.id);
        if (!row.pw.empty()) world.SeedEncrypted("LAST_LOGIN_PW", row.pw);
        if (!row.nativePass.empty()) world.SeedNativeData("pass", row.nativePass);
        ASSERT_TRUE(world.Start());
        ASSERT_TRUE(Routed(world)) << world.TopView();
        EXPECT_TRUE(world.OnlyView(row.route)) << world.TopView();
        const std::vector<test::ApiCall> logins = world.server.Calls("Login_V2");
        // A null field stands for a row without a sign-in. The row has to end here, because the
        // checks below build a string from the field's name, which must not be null.
        if (!row.field) {
            EXPECT_TRUE(logins.empty());
            continue;
        }
        ASSERT_EQ(logins.size(), 1u);
        EXPECT_EQ(logins[0].Field("user_id"), row.loginId);
        EXPECT_EQ(logins[0].Field(row.field), row.sent);
        // The other password field must be missing from the request, not just empty. For the
        // carried-over password, sent as "pass", this looks for "pass_encrypted"; for the other
        // rows it is the reverse.
        EXPECT_EQ(logins[0].Field(std::string(row.field) == "pass" ? "pass_encrypted" : "pass"),
                  std::nullopt);
    }
}

// The sign-in callback on a start screen that still waits for the launch data, so that nothing else routes.
TEST(ViewStartTest, TheSignInAnswerRoutesAndUsesTheStoredSignInOnlyWithoutAnyAnswer) {
    // The reply the server would give to Mira. As the stored sign-in it is good in itself, so a
    // row that has it and still ends on the login screen was decided by the answer's text.
    const std::string stored = AppWorld::LoginReply(Mira());
    struct Row {
        const char* what;
        std::string text;
        std::string storedReply;  // "" for none
        bool signedIn;            // the client signed somebody in before it answered
        const char* route;
        int deviceNo = 0;  // stored by the offline sign-in; 0 for none
    };
    // An empty text and the "Error : " text count as no answer and let the stored sign-in in. The
    // HTML page, the cut-off reply and the rc "one" count as answers, so the good stored reply
    // beside them must not be used.
    const Row rows[] = {
        {"wrapped rc 1", "<response>{\"rc\":\"1\"}</response>", "", true, "ViewMain"},
        {"rc 1 that signed nobody in", "{\"rc\":\"1\"}", stored, false, "ViewLogin"},
        {"wrapped rc -1, a stored sign-in", "<response>{\"rc\":\"-1\"}</response>", stored, false,
         "ViewLogin"},
        {"no answer, a stored sign-in", "", stored, false, "ViewMain", AppServer::kDeviceNo},
        {"an error text, a stored sign-in", "Error : Request timeout.", stored, false, "ViewMain",
         AppServer::kDeviceNo},
        {"a stored sign-in with device 0", "", AppWorld::LoginReply(Mira(), 0), false, "ViewMain", 0},
        {"an error text, nothing stored", "Error : Request timeout.", "", false, "ViewLogin"},
        {"a page of HTML", "<html><body>502 Bad Gateway</body></html>", stored, false, "ViewLogin"},
        {"a cut-off reply", "{\"rc\":\"1\",\"data\":{\"us", stored, false, "ViewLogin"},
        {"an rc that is no number", "{\"rc\":\"one\"}", stored, false, "ViewLogin"},
        {"a stored sign-in that does not parse", "", "{\"rc\":\"1\",\"data\":", false, "ViewLogin"},
        {"a stored sign-in without a user", "", "{\"rc\":\"1\",\"data\":{}}", false, "ViewLogin"},
        {"a stored refusal", "", "{\"rc\":\"-1\"}", false, "ViewLogin"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        AppWorld world;
        world.server.ScriptLaunch(AppServer::Launch::NoAnswer);
        if (!row.storedReply.empty()) world.SeedEncrypted("LATEST_RESPONSE_LOGIN", row.storedReply);
        ASSERT_TRUE(world.Start());
        // Both are awaited because the answer is handed straight to the screen object below, and
        // the routing must begin from the start screen.
        ASSERT_TRUE(world.StepUntil([&] { return ViewStart::current() && world.TopView() == "ViewStart"; }));
        // Takes the place of the client's own sign-in. The row "rc 1 that signed nobody in" leaves
        // the user unset, and the same rc then has to lead to the login screen.
        if (row.signedIn) AppData::current().user.UserNo = 12;
        ViewStart::current()->OnLoginAnswer(row.text);
        world.StepFrames(5);
        EXPECT_TRUE(world.OnlyView(row.route)) << world.TopView();
        EXPECT_EQ(DataManager::GetDecryptedString("LATEST_RESPONSE_LOGIN"), row.storedReply)
            << "left as it was";
        // These rows can have got their user from the stored reply alone, so user and diary are
        // checked against it. The row with signedIn is left out because the test itself set its
        // number 12.
        if (std::string(row.route) == "ViewMain" && !row.signedIn) {
            EXPECT_EQ(AppData::current().user.UserNo, 12);
            EXPECT_EQ(AppData::current().user.UserID, "mira");
            ASSERT_TRUE(AppData::current().dbFever && AppData::current().dbFever->IsInit());
            // The path without a number is the diary now open, the one with 12 is that user's own.
            // Equal paths show that the offline sign-in opened Mira's diary.
            EXPECT_EQ(AppData::current().dbFever->GetDBPath(), AppData::current().dbFever->GetDBPath(12));
        }
        // Checked in all rows: a refused or unreadable reply must leave 0. A stored reply with
        // device 0 still signs in and leaves 0 as well, so 0 does not mean a failed sign-in.
        EXPECT_EQ(DataManager::GetDeviceNo(), row.deviceNo);
    }
}

TEST(ViewStartTest, TheFirstLaunchCarriesTheEarlierVersionsSignInOverOncePerInstall) {
    AppWorld world;
    world.server.AddLoginUser(
        {.userNo = 31, .id = "abc", .password = "old secret", .credential = "tok-abc", .record = {}});
    world.SeedNativeData("user_id", "abc");
    world.SeedNativeData("pass", "old secret");
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(Routed(world));
    EXPECT_TRUE(world.OnlyView("ViewMain")) << "signed in with the carried-over password";
    const auto logins = world.server.Calls("Login_V2");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].Field("pass"), "old secret");
    EXPECT_EQ(DataManager::GetDecryptedString("OLD_VER_ID"), "abc");
    EXPECT_EQ(DataManager::GetDecryptedString("OLD_VER_PW"), "old secret");
    EXPECT_EQ(world.side().store().GetText("pass"), "") << "emptied (the sign-in writes the ID back)";
    EXPECT_EQ(DataManager::GetInt("LAUNCH_COUNT", 0), 1);
    // Awaited over frames, because the screen can have changed before the launch report is queued.
    // "FIRST_LAUNCH" is counted after this, when the launch's reports have begun to arrive.
    ASSERT_TRUE(world.StepUntil([&] {
        return QueuedStatistics(world).find("LAUNCH_V0.1.0") != std::string::npos;
    })) << QueuedStatistics(world);
    EXPECT_EQ(Occurrences(QueuedStatistics(world), "FIRST_LAUNCH"), 1u);

    // The native side holds values again; a second process does none of it.
    world.SeedNativeData("user_id", "other");
    // Emptied so that a second carry-over would show: if it ran again, "other" from the native
    // side would stand here after the restart instead of the empty text.
    DataManager::SetEncryptedString("OLD_VER_ID", "");
    ASSERT_TRUE(world.Restart());
    ASSERT_TRUE(Routed(world));
    EXPECT_EQ(DataManager::GetDecryptedString("OLD_VER_ID"), "");
    EXPECT_EQ(DataManager::GetInt("LAUNCH_COUNT", 0), 2);
    ASSERT_TRUE(world.StepUntil([&] { return Occurrences(QueuedStatistics(world), "LAUNCH_V0.1.0") >= 1; }));
    EXPECT_EQ(Occurrences(QueuedStatistics(world), "FIRST_LAUNCH"), 1u) << "the first run's count only";
}

// The native side has an ID but no password. The ID is still noted under OLD_VER_ID, while the
// filled LAST_LOGIN_ID stays "kept", and without a password no sign-in goes out.
TEST(ViewStartTest, TheFirstLaunchWithoutEarlierDataStoresNothingButItsCount) {
    AppWorld world;
    DataManager::SetEncryptedString("LAST_LOGIN_ID", "kept");
    world.SeedNativeData("user_id", "abc");
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(Routed(world));
    EXPECT_TRUE(world.OnlyView("ViewLogin")) << "an ID without any password";
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), "kept") << "only an empty one is filled";
    EXPECT_EQ(DataManager::GetDecryptedString("OLD_VER_ID"), "abc");
    EXPECT_EQ(DataManager::GetDecryptedString("OLD_VER_PW"), "");
    EXPECT_TRUE(world.server.Calls("Login_V2").empty());
}

TEST(ViewStartTest, AForcedUpdateStopsTheStartOnAnAlertThatOnlyLeadsToTheStore) {
    struct Row {
        const char* what;
        const char* forced;
        bool alert;
    };
    // With 3.1.9 installed, 3.2.0 must count as newer although its last part is smaller, so the
    // parts weigh from left to right. An equal version must not stop the start.
    const Row rows[] = {{"one part higher", "3.2.0", true}, {"equal", "3.1.9", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        AppWorld world(
            {.config = {{"APP_VER", "3.1.9"}, {"URL_GOOGLE_PLAY", "https://store.example/vesko"}}});
        // A complete stored sign-in, which would lead to the main screen by itself. Only so does
        // the missing "Login_V2" call further down show that the alert held the start back.
        world.SeedLogin(Mira());
        world.SeedAppValue("FORCE_UPDATE_VER", row.forced);
        world.SeedAppValue("ADMOB_BANNER_ID", "banner-unit");
        // Seeded in both rows, so the missing interstitial in the alert's row comes from the
        // stopped start and not from a missing unit.
        world.SeedAppValue("ADMOB_FAD_ID", "fad-unit");
        ASSERT_TRUE(world.Start());
        if (!row.alert) {
            ASSERT_TRUE(Routed(world));
            EXPECT_TRUE(world.OnlyView("ViewMain"));
            ASSERT_NE(AdManager::current(), nullptr);
            EXPECT_NE(AdManager::current()->Interstitial(), nullptr) << "the ads started with the fad unit";
            continue;
        }
        ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup() == "PopupAlert"; }));
        EXPECT_EQ(DataManager::GetInt("LAUNCH_COUNT", 0), 1) << "counted also now";
        Navigation& nav = *Navigation::current();
        world.BackKey();
        world.StepFrames(20);
        EXPECT_EQ(world.TopPopup(), "PopupAlert") << "the back key does not close it";
        PopupAlert* alert = nav.GetCurPopup()->object().GetComponent<PopupAlert>();
        ASSERT_NE(alert, nullptr);
        alert->OnBtnOK();
        // Time for the pressed alert to close and come up again. The count of 1 below shows that
        // the new one replaces the old instead of lying on top of it.
        world.StepFrames(20);
        EXPECT_EQ(world.TopPopup(), "PopupAlert") << "shown again";
        EXPECT_EQ(nav.GetPopupCount(), 1);
        ASSERT_TRUE(world.StepUntil([&] { return !world.Opened().empty(); }));
        EXPECT_EQ(world.Opened(), std::vector<std::string>{"https://store.example/vesko"});
        // More frames before the checks for absence, so that a sign-in or ads that start late
        // would still be noticed.
        world.StepFrames(50);
        EXPECT_TRUE(world.server.Calls("Login_V2").empty()) << "no sign-in";
        ASSERT_NE(AdManager::current(), nullptr);
        EXPECT_EQ(AdManager::current()->Interstitial(), nullptr) << "no ads";
        EXPECT_EQ(world.TopView(), "ViewStart");
    }
}

}  // namespace
