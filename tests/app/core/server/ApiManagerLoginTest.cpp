/*
 * Checks signing in with an id and password, automatic sign-in from the stored login, and offline
 * sign-in from a stored reply, against a loopback server. A test lets the account table answer
 * Login_V2 or scripts the reply, starts the call, steps the world until the callback runs, and
 * then reads the shared state: the current user, the encrypted login keys, the open diary and the
 * requests the server recorded. An online success leaves its reply in LATEST_RESPONSE_LOGIN, which
 * the offline path reads, so offline tests first log in or store a reply themselves. Looped tests
 * reset what the next round would otherwise inherit.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "app/core/sync/DataSyncManager.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HString.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Object.h"
#include "tests/app/core/server/ApiManagerFixture.h"
#include "tests/support/PacedFrame.h"

using namespace vesko;
using vesko::test::AppServer;
using vesko::test::ScriptedReply;

namespace {

// Differs from the fixture's member 77 and from every number the tests sign in by hand, so seeing
// 501 as the user means a login reply was applied.
constexpr int kMemberNo = 501;
constexpr const char* kMemberID = "mina";
constexpr const char* kPassword = "secret";
// After a login with the password this is what LAST_LOGIN_PW holds, and a later automatic login
// sends it as pass_encrypted instead of the password.
constexpr const char* kCredential = "cred-501";

// Takes both forms a reply has in these tests: text wrapped in a response element, and the bare
// JSON handed to callbacks. If unwrapping yields nothing, the text itself is parsed. A missing key
// and an empty value both give an empty string, so this cannot tell them apart.
std::string Member(const std::string& a_strJson, const char* a_szKey) {
    HKeyValueData tree =
        HKeyValueData::FromJsonString(HString::ParsingXml(a_strJson, "response").Str().empty()
                                          ? a_strJson
                                          : HString::ParsingXml(a_strJson, "response").Str());
    HKeyValueDataNode* node = tree.ToKeyValueDataNode()->FindChild(a_szKey);
    return node ? node->Value() : std::string();
}

// Nobody signed in, a member on the loopback server's account table and its diary state for the children
// download.
class ApiManagerLoginTest : public vesko::test::ApiManagerFixture {
protected:
    // The base constructor has already signed in member 77, so that sign-in is undone here, before
    // any test body runs. The account's further fields feed the checks on email, consent flag and
    // consent date.
    ApiManagerLoginTest() {
        SignIn(0, "", "");
        server.UseDiaryState();
        server.AddLoginUser({kMemberNo,
                             kMemberID,
                             kPassword,
                             kCredential,
                             {{"email", "mina@example.com"},
                              {"user_type", "0"},
                              {"agree_ad_yn", "Y"},
                              {"agree_ad_date", "2026-12-01 10:00:00"}}});
        DataSyncManager::ResetForTests();
    }
    // Workers are drained before the sync manager is reset, so work still running cannot touch it
    // afterwards. The base destructor runs later, so world is still alive here.
    ~ApiManagerLoginTest() override {
        world.engine.DrainWorkers();
        DataSyncManager::ResetForTests();
    }

    static UserData& user() { return AppData::current().user; }
    void SetOffline(bool a_bOffline) { world.fake().offline.OFFLINE_MODE = a_bOffline; }
    // Writes the keys through the encrypting setter, as the tests read them back with
    // GetDecryptedString. An empty password leaves an id without a credential, the state of a
    // local guest or of a login that relies on a carried-over password.
    static void StoreLogin(const std::string& a_strID, const std::string& a_strPW) {
        DataManager::SetEncryptedString("LAST_LOGIN_ID", a_strID);
        DataManager::SetEncryptedString("LAST_LOGIN_PW", a_strPW);
    }
    // Steps the world until an answer comes and fails the test if none does. A case that expects
    // no answer, or one before the call returns, has to use Start instead.
    std::string Login(const std::string& a_strID, const std::string& a_strPW, bool a_bEncrypted) {
        return Run(
            [&](ApiManager::StringCallback a_cb) { api().Login(a_strID, a_strPW, a_bEncrypted, a_cb); });
    }
    std::string AutoLogin() {
        return Run([&](ApiManager::StringCallback a_cb) { api().TryAutoLogin(a_cb); });
    }
    // The file name depends on the user number alone: -1 gives the local guest's diary, 501 the
    // member's and 9000 that of the guest the server creates.
    std::filesystem::path DiaryFile(int32_t a_nUserNo) {
        return world.engine.te().dataFolder() / (DBFever::GetDBFileName(a_nUserNo) + ".bytes");
    }
    // One matching pair is enough, so an earlier entry with the same key and another value does
    // not hide a later one.
    bool HasNative(const std::string& a_strKey, const std::string& a_strValue) {
        for (const auto& entry : device().nativeAppData)
            if (entry.first == a_strKey && entry.second == a_strValue) return true;
        return false;
    }
};

TEST_F(ApiManagerLoginTest, ASuccessfulLoginStoresTheLoginAndSignsTheMemberIn) {
    const std::string text = Login(kMemberID, kPassword, false);

    EXPECT_EQ(Member(text, "rc"), "1");
    EXPECT_EQ(user().UserNo, kMemberNo);
    // An assertion rather than an expectation, because dbFever is dereferenced further down.
    ASSERT_TRUE(AppData::current().dbFever && AppData::current().dbFever->IsInit());
    EXPECT_TRUE(std::filesystem::exists(DiaryFile(kMemberNo)));
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), kMemberID);
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_PW"), kCredential);
    // Reads the same key without decrypting, so a credential written by the plain setter would
    // fail here although the check above would still be able to pass with a lenient decrypter.
    EXPECT_NE(DataManager::GetString("LAST_LOGIN_PW", ""), kCredential)
        << "the credential is stored in the clear";
    // The default -5 differs from the expected 0, so a type that was never stored is not mistaken
    // for type 0.
    EXPECT_EQ(DataManager::GetInt("LAST_LOGIN_TYPE", -5), 0);
    EXPECT_EQ(DataManager::GetDecryptedString("LATEST_RESPONSE_LOGIN"), text);
    EXPECT_TRUE(DataManager::GetBool("MARKETING_AGREE_YN", false));
    EXPECT_EQ(AppData::current().dbFever->GetString("MARKETING_AGREE_DATE"), "2026-12-01 10:00:00");
    EXPECT_EQ(DataManager::GetInt("DEVICE_NO", 0), AppServer::kDeviceNo);
    EXPECT_TRUE(HasNative("user_sn", "501"));
    EXPECT_TRUE(HasNative("user_id", kMemberID));
    EXPECT_TRUE(HasNative("email", "mina@example.com"));
    EXPECT_EQ(device().loginEvents, 1);
    EXPECT_EQ(server.Calls("GetBabyData_V2").size(), 1u);
    const auto calls = server.Calls("Login_V2");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Field("pass"), kPassword);
    EXPECT_FALSE(calls[0].Field("pass_encrypted"));
    // Compares the complete list of field names in order, so an added, dropped or moved request
    // field fails the test.
    EXPECT_EQ(calls[0].Names(),
              (std::vector<std::string>{"f", "user_id", "pass", "dif", "pt", "app_ver", "api_ver"}));
}

// A reply without a device number of its own must not wipe the device's: every device-info text, log upload
// and bug report names it.
TEST_F(ApiManagerLoginTest, ASuccessWithoutAPositiveDeviceNumberKeepsTheStoredOne) {
    for (const char* deviceNo : {"", "0", "-3"}) {
        SCOPED_TRACE(std::string("DeviceNo \"") + deviceNo + "\"");
        SignIn(0, "", "");
        DataManager::SetDeviceNo(42);
        // An empty entry leaves the DeviceNo member out altogether, while "0" gives
        // ,"DeviceNo":"0" beside the user object. The three rounds thus cover a missing, a zero
        // and a negative number.
        const std::string device = *deviceNo ? std::string(",\"DeviceNo\":\"") + deviceNo + "\"" : "";
        server.Override("Login_V2", ScriptedReply{.body = "<response>{\"rc\":\"1\",\"data\":{\"user\":"
                                                          "{\"_id\":\"501\",\"user_id\":\"mina\"}" +
                                                          device + "}}</response>"});
        Login(kMemberID, kPassword, false);
        // Shows that the reply counted as a success; otherwise an unchanged 42 would prove
        // nothing.
        ASSERT_EQ(user().UserNo, kMemberNo);
        EXPECT_EQ(DataManager::GetDeviceNo(), 42) << "online";
        // The second half reads the reply that the online login has just stored. The user is
        // cleared first, so that 501 has to come from that stored reply.
        SignIn(0, "", "");
        StoreLogin(kMemberID, kCredential);
        SetOffline(true);
        EXPECT_NE(AutoLogin(), ApiManager::kAutoLoginNone);
        ASSERT_EQ(user().UserNo, kMemberNo);
        EXPECT_EQ(DataManager::GetDeviceNo(), 42) << "offline, from the stored reply";
        // Back online, as the next round begins with a login that must reach the server.
        SetOffline(false);
    }
}

TEST_F(ApiManagerLoginTest, TheConsentDateIsStoredOnlyWhenItIsADate) {
    for (const char* date : {"", "NULL", "null", "Null"}) {
        SCOPED_TRACE(date);
        SignIn(0, "", "");
        server.Override("Login_V2",
                        ScriptedReply{.body = std::string("<response>{\"rc\":\"1\",\"data\":{\"user\":"
                                                          "{\"_id\":\"501\",\"user_id\":\"mina\","
                                                          "\"agree_ad_date\":\"") +
                                              date + "\"}}}</response>"});
        // Removes the diary so that a date from an earlier round cannot be read back. In the first
        // round there may be no file, which remove reports by its return value without throwing.
        std::filesystem::remove(DiaryFile(kMemberNo));
        Login(kMemberID, kPassword, false);
        ASSERT_EQ(user().UserNo, kMemberNo);
        // The default is a text that no row sends, so getting it back means that nothing was
        // stored under the key.
        EXPECT_EQ(AppData::current().dbFever->GetString("MARKETING_AGREE_DATE", "none"), "none");
    }
}

TEST_F(ApiManagerLoginTest, ARefusedOrBrokenReplySignsNobodyInAndHandsOnWhatCame) {
    struct Row {
        const char* name;
        std::optional<std::string> body;  // none: the account table's refusal
        std::string expected;
    };
    // The alert for a refusal is looked up on this navigation, so it has to exist before the first
    // login.
    Navigation* nav = InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
    ASSERT_NE(nav, nullptr);
    // The expected text is what the callback receives: the refusal without its response element,
    // unreadable content unchanged, and an empty text where rc claims success but no user is
    // given.
    const Row rows[] = {
        {"wrong password", std::nullopt, "{\"rc\":\"-1\"}"},
        {"not JSON", "<response>not json</response>", "not json"},
        {"rc 1 without a user", "<response>{\"rc\":\"1\"}</response>", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The first row scripts nothing, so the account table judges the password "wrong". The
        // popups left by the row before are then closed, so that any alert found belongs to this
        // row.
        if (row.body) server.Override("Login_V2", ScriptedReply{.body = *row.body});
        while (nav->GetPopupCount() > 0) nav->PopPopup();
        EXPECT_EQ(Login(kMemberID, "wrong", false), row.expected);
        HPopup* alert = nav->GetCurPopup();
        if (!row.body) {
            ASSERT_NE(alert, nullptr) << "a refusal is shown";
            EXPECT_EQ(alert->Params.GetString("Message").value_or(""),
                      Language::GetString("not_match_id_pass"));
            // Two empty texts would compare equal above, so the expected message has to have
            // content.
            EXPECT_FALSE(Language::GetString("not_match_id_pass").empty());
            EXPECT_EQ(alert->Params.GetString("PosBtnText").value_or(""), Language::GetString("BTN_OK"))
                << "the button's text, not its key";
            // If the language table returned the key itself, the comparison above would also
            // accept a button labelled with the raw key.
            EXPECT_NE(Language::GetString("BTN_OK"), "BTN_OK");
        } else {
            EXPECT_EQ(alert, nullptr);
        }
        EXPECT_EQ(user().UserNo, 0);
        EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), "");
        EXPECT_EQ(DataManager::GetDecryptedString("LATEST_RESPONSE_LOGIN"), "");
        EXPECT_EQ(device().loginEvents, 0);
    }
    engine::Object::Destroy(&nav->object());
    world.engine.StepFrame();
}

TEST_F(ApiManagerLoginTest, AReplyAfterAnotherSignInUpdatesTheUserAndCallsNobody) {
    struct Row {
        const char* what;
        int before;  // signed in when the login starts
        int during;  // signed in when the reply comes
        int answers;
    };
    // An answer is due when the user at the reply is still the one from the start: 0 then 900
    // gives none, while 600 then 600 gives one. In all three rows the user ends up as 501.
    const Row rows[] = {
        {"another sign-in meanwhile", 0, 900, 0},
        {"the same user all along (a guest turned server guest)", 600, 600, 1},
        {"nobody", 0, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SignIn(row.before, "", "");
        // The wait below ends when this key holds the member's id, so the value stored by the row
        // before would end it too early.
        DataManager::DeleteKey("LAST_LOGIN_ID");
        const size_t callsBefore = server.Calls("Login_V2").size();
        auto answers =
            Start([&](ApiManager::StringCallback a_cb) { api().Login(kMemberID, kPassword, false, a_cb); });
        // Set after the call has returned and before the world is stepped, which puts the change
        // between request and reply.
        user().UserNo = row.during;
        // The stored login is the reply's last step before the answer.
        ASSERT_TRUE(
            world.StepUntil([&] { return DataManager::GetDecryptedString("LAST_LOGIN_ID") == kMemberID; }));
        // Gives a late or second answer the chance to arrive; without it the expected count of 0
        // could be read too soon.
        world.engine.StepPasses(5);
        EXPECT_EQ(user().UserNo, kMemberNo) << "the reply updates the user";
        EXPECT_EQ(server.Calls("Login_V2").size(), callsBefore + 1);
        EXPECT_EQ(answers->count, row.answers);
    }
}

TEST_F(ApiManagerLoginTest, AnEmptyIdOrPasswordAnswersEmptyAtOnce) {
    // One empty argument is enough, and each is tried alone. The world is never stepped here, so
    // the answer has to come from within the call itself.
    for (const auto& [id, pw] : {std::pair{"", "x"}, std::pair{"x", ""}}) {
        auto answers = Start([&](ApiManager::StringCallback a_cb) { api().Login(id, pw, false, a_cb); });
        EXPECT_TRUE(answers->beforeReturn);
        EXPECT_EQ(answers->last, "");
    }
    EXPECT_TRUE(server.Calls("Login_V2").empty());
}

TEST_F(ApiManagerLoginTest, AutoLoginWithoutAStoredIdCannotSignIn) {
    auto answers = Start([&](ApiManager::StringCallback a_cb) { api().TryAutoLogin(a_cb); });
    EXPECT_TRUE(answers->beforeReturn);
    EXPECT_EQ(answers->last, ApiManager::kAutoLoginNone);
    // Now an id is stored but no password, and nothing lies in the temporary cache either, so
    // there is still nothing to send.
    StoreLogin(kMemberID, "");
    EXPECT_EQ(AutoLogin(), ApiManager::kAutoLoginNone) << "no password and none carried over";
    EXPECT_TRUE(server.Calls("Login_V2").empty());
}

TEST_F(ApiManagerLoginTest, AutoLoginSendsACarriedOverPasswordOnceOrTheStoredCredential) {
    StoreLogin(kMemberID, "");
    // With no stored password, the one in the temporary cache is used, and sent as plain pass.
    AppData::current().DataCache.Tmp()["pass"].SetValue(std::string(kPassword));
    EXPECT_EQ(Member(AutoLogin(), "rc"), "1");
    // The cached password is emptied once used, so the second automatic login below has to take
    // the stored credential.
    EXPECT_EQ(AppData::current().DataCache.Tmp()["pass"].Value(), "");

    SignIn(0, "", "");
    EXPECT_EQ(Member(AutoLogin(), "rc"), "1");  // the credential the first login stored
    const auto calls = server.Calls("Login_V2");
    ASSERT_EQ(calls.size(), 2u);
    // The two requests carry opposite fields: the first pass without pass_encrypted, the second
    // pass_encrypted without pass.
    EXPECT_EQ(calls[0].Field("pass"), kPassword);
    EXPECT_FALSE(calls[0].Field("pass_encrypted"));
    EXPECT_EQ(calls[1].Field("pass_encrypted"), kCredential);
    EXPECT_FALSE(calls[1].Field("pass"));
    EXPECT_EQ(user().UserNo, kMemberNo);
}

TEST_F(ApiManagerLoginTest, OfflineTheStoredReplySignsInWithoutTheServer) {
    const std::string stored = Login(kMemberID, kPassword, false);
    SignIn(0, "", "");
    // Counts the calls of every name, so a children download would show up as well as a login.
    const size_t callsBefore = server.Calls().size();
    SetOffline(true);

    EXPECT_EQ(AutoLogin(), stored);
    EXPECT_EQ(user().UserNo, kMemberNo);
    EXPECT_TRUE(AppData::current().dbFever->IsInit());
    EXPECT_EQ(server.Calls().size(), callsBefore) << "nothing is sent or downloaded";
}

TEST_F(ApiManagerLoginTest, OfflineAStoredReplyThatIsUnreadableCannotSignIn) {
    StoreLogin(kMemberID, kCredential);
    SetOffline(true);
    // The last entry has a complete user and fails on its rc of 0 alone; the one before it has rc
    // 1 but no user.
    for (const char* stored : {"", "{\"rc\":\"-1\"}", "not json", "{\"rc\":\"1\"}",
                               "{\"rc\":\"0\",\"data\":{\"user\":{\"_id\":\"501\",\"user_id\":\"mina\"}}}"}) {
        SCOPED_TRACE(stored);
        DataManager::SetEncryptedString("LATEST_RESPONSE_LOGIN", stored);
        EXPECT_EQ(AutoLogin(), ApiManager::kAutoLoginNone);
    }
    DataManager::SetString("LATEST_RESPONSE_LOGIN", "no-cipher-text");  // no longer decrypts
    EXPECT_EQ(AutoLogin(), ApiManager::kAutoLoginNone);
    EXPECT_EQ(user().UserNo, 0);
}

TEST_F(ApiManagerLoginTest, AnUnansweredLoginFallsBackToTheOfflineLoginAfterTheWatchdog) {
    // Fills LATEST_RESPONSE_LOGIN, without which the watchdog would have nothing to fall back on.
    const std::string stored = Login(kMemberID, kPassword, false);
    SignIn(0, "", "");
    server.Override("Login_V2", ScriptedReply{.hold = true});
    auto answers = Start([&](ApiManager::StringCallback a_cb) { api().TryAutoLogin(a_cb); });
    // Waits until the held request has reached the server. The count is 2 because the login above
    // was the first.
    ASSERT_TRUE(world.StepUntil([&] { return server.Calls("Login_V2").size() == 2; }));
    // This span has to stay below the watchdog's limit; a shorter limit would make the count below
    // fail.
    vesko::test::StepSecondsWhileHeld(world.engine.te(), 9.5);
    EXPECT_EQ(answers->count, 0) << "answered before the watchdog";
    ASSERT_TRUE(world.StepUntil([&] { return answers->count > 0; }));
    // The fallback switches the whole application to offline mode, not just this login.
    EXPECT_TRUE(world.fake().offline.OFFLINE_MODE);
    EXPECT_EQ(answers->last, stored);
    EXPECT_EQ(answers->count, 1);
    EXPECT_EQ(user().UserNo, kMemberNo);
}

TEST_F(ApiManagerLoginTest, ALocalGuestOfflineIsSignedInAsUserMinusOne) {
    // The guest's id is stored with an empty password, which the local guest's sign-in does not
    // need.
    StoreLogin(ApiManager::kLocalGuestID, "");
    SetOffline(true);
    EXPECT_EQ(AutoLogin(), ApiManager::kAutoLoginOk);
    EXPECT_EQ(user().UserNo, -1);
    EXPECT_EQ(user().UserID, ApiManager::kLocalGuestID);
    EXPECT_TRUE(std::filesystem::exists(DiaryFile(-1)));
}

TEST_F(ApiManagerLoginTest, ALocalGuestOnlineBecomesAServerGuestWithItsDiary) {
    StoreLogin(ApiManager::kLocalGuestID, "");
    SetOffline(true);
    // This offline sign-in opens the diary of user -1, and the mark written next identifies its
    // content after the move.
    AutoLogin();
    ASSERT_TRUE(AppData::current().dbFever->SetString("GUEST_MARK", "kept"));
    const std::filesystem::path guestFile = DiaryFile(-1);
    SetOffline(false);

    const std::string text = AutoLogin();

    EXPECT_EQ(Member(text, "rc"), "1");
    EXPECT_EQ(user().UserNo, 9000);
    EXPECT_FALSE(std::filesystem::exists(guestFile));
    EXPECT_EQ(AppData::current().dbFever->GetString("GUEST_MARK"), "kept") << "the guest's diary moved along";
    // The stored id changes from the local guest's to the server guest's, so the next automatic
    // login is an ordinary one.
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), "guest9000");
    const auto signUps = server.Calls("SignUpGuest_V2");
    ASSERT_EQ(signUps.size(), 1u);
    EXPECT_EQ(signUps[0].Field("phone_num"), "000-0000-0000");
    const auto logins = server.Calls("Login_V2");
    ASSERT_EQ(logins.size(), 1u);
    // The new guest is signed in with the credential from the sign-up, so one automatic login
    // makes two requests: SignUpGuest_V2, then Login_V2.
    EXPECT_EQ(logins[0].Field("pass_encrypted"), "cred-guest9000");
}

TEST_F(ApiManagerLoginTest, AGuestWhoseDiaryCannotMoveStaysALocalGuest) {
    StoreLogin(ApiManager::kLocalGuestID, "");
    const std::filesystem::path target = DiaryFile(9000);
    // Occupies the name that the diary of guest 9000 would take. The temporary stream closes at
    // the end of this statement, so the content is on disk before the login starts.
    std::ofstream(target) << "someone else's file";

    EXPECT_EQ(AutoLogin(), ApiManager::kAutoLoginOk);

    EXPECT_EQ(user().UserNo, -1);
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), ApiManager::kLocalGuestID);
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_PW"), "");
    EXPECT_TRUE(std::filesystem::exists(DiaryFile(-1)));
    EXPECT_TRUE(AppData::current().dbFever->IsInit());
    // The login request comes after the diary's move, so a failed move means that none is sent.
    EXPECT_TRUE(server.Calls("Login_V2").empty());
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "someone else's file");
}

}  // namespace

TEST_F(ApiManagerLoginTest, ASuccessWhoseUserNumberIsNoPositiveIntegerSignsNobodyInAndKeepsTheStoredLogin) {
    // Covers text, zero, negatives, trailing characters, a leading space or sign, and overflow.
    // 2147483648 is one more than a 32-bit int holds, and 1099511627776 is 2 to the power 40,
    // whose low 32 bits are all zero.
    const char* const ids[] = {"abc", "0", "-1", "1099511627776", "2147483648", "12x", "", " 7", "+7", "7.0"};
    for (const char* id : ids) {
        SCOPED_TRACE(std::string("_id \"") + id + "\"");
        SignIn(0, "", "");
        // Recognisable old values, so the checks below can tell an untouched login from one that
        // was cleared or overwritten.
        StoreLogin("old-member", "cred-old");
        DataManager::SetEncryptedString("LATEST_RESPONSE_LOGIN", "kept");
        // The local guest's diary is the one open.
        AppData::current().dbFever = std::make_shared<DBFever>();
        // With a diary already open, the unchanged path below shows that the rejected reply
        // neither closed it nor opened another.
        AppData::current().dbFever->Init(-1);
        const std::string openBefore = AppData::current().dbFever->GetDBPath();
        server.Override(
            "Login_V2",
            ScriptedReply{.body = std::string(R"(<response>{"rc":"1","data":{"user":{"_id":")") + id +
                                  R"(","user_id":"mina","SessionKey":"sk","pass":"tok"}}}</response>)"});
        EXPECT_EQ(Login(kMemberID, kPassword, false), "") << "answered as a failure";
        EXPECT_EQ(user().UserNo, 0);
        EXPECT_EQ(user().SessionKey, "");
        EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), "old-member");
        EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_PW"), "cred-old");
        EXPECT_EQ(DataManager::GetDecryptedString("LATEST_RESPONSE_LOGIN"), "kept");
        EXPECT_EQ(AppData::current().dbFever->GetDBPath(), openBefore);
        // A number that failed to convert and became 0 would leave a diary file for user 0.
        EXPECT_FALSE(std::filesystem::exists(DiaryFile(0)));
        EXPECT_EQ(device().loginEvents, 0);
        EXPECT_TRUE(server.Calls("GetBabyData_V2").empty());
    }
    // The same number as a JSON number is one.
    SignIn(0, "", "");
    // Here _id is written without quotes, so the rule concerns the number's value and not its JSON
    // type.
    server.Override(
        "Login_V2",
        ScriptedReply{.body =
                          R"(<response>{"rc":"1","data":{"user":{"_id":42,"user_id":"mina"}}}</response>)"});
    EXPECT_NE(Login(kMemberID, kPassword, false), "");
    EXPECT_EQ(user().UserNo, 42);
}

TEST_F(ApiManagerLoginTest, AStoredLoginReplyWithoutAPositiveUserNumberIsNoOfflineLogin) {
    StoreLogin(kMemberID, kCredential);
    SetOffline(true);
    // The entries bring their own quotes, so the first three are JSON strings and the last is a
    // bare number too large for a 32-bit int.
    for (const char* id : {"\"0\"", "\"-1\"", "\"abc\"", "1099511627776"}) {
        SCOPED_TRACE(id);
        DataManager::SetEncryptedString("LATEST_RESPONSE_LOGIN",
                                        std::string(R"({"rc":"1","data":{"user":{"_id":)") + id + "}}}");
        EXPECT_EQ(AutoLogin(), ApiManager::kAutoLoginNone);
        EXPECT_EQ(user().UserNo, 0);
    }
}

TEST_F(ApiManagerLoginTest, AnEmptyOrFailedReplyIsAnsweredAsAFailure) {
    struct Row {
        const char* what;
        ScriptedReply reply;
    };
    const Row rows[] = {{"an empty body", ScriptedReply{.body = ""}},
                        {"a server error", ScriptedReply{.status = 503, .body = "busy"}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SignIn(0, "", "");
        SetOffline(false);
        server.Override("Login_V2", row.reply);
        // Measured on the engine's clock, which the stepping moves on, so the limit below is in
        // the same time as the watchdog.
        const double start = world.engine.te().engine().time();
        auto answers =
            Start([&](ApiManager::StringCallback a_cb) { api().Login(kMemberID, kPassword, false, a_cb); });
        ASSERT_TRUE(world.StepUntil([&] { return answers->count > 0; }));
        EXPECT_LT(world.engine.te().engine().time() - start, ApiManager::kLoginWatchdogSeconds)
            << "answered by the reply, well before the sign-in's watchdog or the request's time-out";
        EXPECT_EQ(answers->last, "");
        EXPECT_EQ(user().UserNo, 0);
    }
}

TEST_F(ApiManagerLoginTest, AnAutomaticLoginThatGetsAnEmptyReplySignsInOfflineAtOnce) {
    // Leaves both the credential and the reply stored, so the automatic login can fall back to
    // them.
    const std::string stored = Login(kMemberID, kPassword, false);
    SignIn(0, "", "");
    server.Override("Login_V2", ScriptedReply{.body = ""});
    const double start = world.engine.te().engine().time();
    auto answers = Start([&](ApiManager::StringCallback a_cb) { api().TryAutoLogin(a_cb); });
    ASSERT_TRUE(world.StepUntil([&] { return answers->count > 0; }));
    EXPECT_LT(world.engine.te().engine().time() - start, ApiManager::kLoginWatchdogSeconds)
        << "signed in offline at the empty reply, not by the watchdog";
    EXPECT_EQ(answers->last, stored);
    EXPECT_EQ(user().UserNo, kMemberNo);
    // These seconds have to reach past the watchdog's limit for the count below to mean anything;
    // a longer limit needs a longer step.
    world.engine.te().StepSeconds(11);
    world.engine.StepPasses(5);
    EXPECT_EQ(answers->count, 1) << "the watchdog answers nobody a second time";
}

// A password carried over from elsewhere was never checked against the stored sign-in: an empty reply to it
// signs nobody in, whichever account was stored last.
TEST_F(ApiManagerLoginTest, ACarriedOverPasswordThatGetsAnEmptyReplySignsNobodyInOffline) {
    Login(kMemberID, kPassword, false);
    SignIn(0, "", "");
    // Clears only the password. The member's reply from the login above is still stored, so an
    // offline sign-in would have something to use if it were tried.
    StoreLogin(kMemberID, "");
    AppData::current().DataCache.Tmp()["pass"].SetValue(std::string("typed"));
    server.Override("Login_V2", ScriptedReply{.body = ""});
    auto answers = Start([&](ApiManager::StringCallback a_cb) { api().TryAutoLogin(a_cb); });
    ASSERT_TRUE(world.StepUntil([&] { return answers->count > 0; }));
    EXPECT_EQ(answers->last, "");
    EXPECT_EQ(user().UserNo, 0);
    // The last call is the automatic one, and its field shows that the carried-over password was
    // sent.
    EXPECT_EQ(server.Calls("Login_V2").back().Field("pass"), "typed");
}
