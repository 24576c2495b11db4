/*
 * Covers the signed-in user from the JSON that fills it to the sign-out that empties it.
 * FromDataString merges a text into the node tree and refreshes the typed copies such as UserNo.
 * LogoutAsync works on more than the user: it cancels alarms, waits for the native side, clears
 * the stored login and replaces the diary. The diary's stored stamp depends on whether rows are
 * still unsent, so the fixture signs in with a real diary file.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/core/diary/DBFever.h"
#include "app/core/model/UserData.h"
#include "platform/engine/Log.h"
#include "tests/app/core/model/AppDataFixture.h"

using namespace vesko;
using vesko::engine::LogCapture;
using vesko::engine::LogLevel;

namespace {

// The number 12 is also the suffix of the stamp key USER_DB_DATE_12. The note has "null" inside a
// longer text, to tell a whole-text match from a search.
constexpr const char* kUser =
    R"({"_id":"12","user_id":"mom","email":"mom@example.com","user_type":"1","SessionKey":"s-1",)"
    R"("extra":{"hospital_fav":"null","hospital_fav_date":"2026-01-01 10:00:00","note":"anullbnull"}})";

class UserDataTest : public test::AppDataFixture {
protected:
    // Signs user 12 in as a login would: the user, the diary file with its stamp, the stored login.
    void SignIn() {
        AppData& model = AppData::current();
        model.user.FromDataString(kUser);
        DataManager::SetString("USER_DB_DATE_12", "20261218101500");
        model.dbFever->Init(
            12, {world.engine.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
        // An ASSERT leaves only this function, not the test that called it. On failure the login
        // below is not stored and the test goes on.
        ASSERT_TRUE(model.dbFever->IsInit());
        StoreLogin();
    }
    // Every value differs from its cleared form, so ExpectLoginCleared cannot pass on leftovers.
    static void StoreLogin() {
        DataManager::SetInt("SEL_BABY_ID", 3);
        DataManager::SetEncryptedString("LAST_LOGIN_ID", "mom");
        DataManager::SetEncryptedString("LAST_LOGIN_PW", "pw");
        DataManager::SetInt("LAST_LOGIN_TYPE", 2);
        DataManager::SetEncryptedString("LATEST_RESPONSE_LOGIN", "{}");
        DataManager::SetEncryptedString("LAST_LOGIN_BOARD_PW", "board");
    }
    // The fallbacks -1 and "x" differ from the expected 0 and empty text, so a getter that
    // answered its fallback would fail here.
    static void ExpectLoginCleared() {
        EXPECT_EQ(DataManager::GetInt("SEL_BABY_ID", -1), 0);
        EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID", "x"), "");
        EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_PW", "x"), "");
        EXPECT_EQ(DataManager::GetInt("LAST_LOGIN_TYPE", -1), 0);
        EXPECT_EQ(DataManager::GetDecryptedString("LATEST_RESPONSE_LOGIN", "x"), "");
        EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_BOARD_PW", "x"), "");
    }
    // Signs out and answers the virtual seconds the sign-out took.
    double Logout() {
        // Measured on the engine's clock, so the wait can be checked without depending on how fast
        // the machine is.
        const double start = world.engine.te().engine().time();
        EXPECT_TRUE(Await(AppData::current().user.LogoutAsync())) << "the sign-out never completed";
        return world.engine.te().engine().time() - start;
    }
};

}  // namespace

TEST_F(UserDataTest, AUserObjectFillsTheTypedCopies) {
    UserData user;
    user.FromDataString(kUser);
    EXPECT_EQ(user.UserNo, 12);
    EXPECT_EQ(user.UserID, "mom");
    EXPECT_EQ(user.Email, "mom@example.com");
    EXPECT_EQ(user.Type, 1);
    EXPECT_EQ(user.SessionKey, "s-1");
    EXPECT_EQ(user["extra"]["hospital_fav"].Value(), "") << "the text null becomes empty";
    EXPECT_EQ(user["extra"]["note"].Value(), "anullbnull") << "any other text is kept as it stands";
    EXPECT_EQ(user["extra"]["hospital_fav_date"].Value(), "2026-01-01 10:00:00");

    // A second text is merged into the first: the session key changes and the user number stays.
    user.FromDataString(R"({"SessionKey":"s-2","extra":{"hospital_fav":null}})");
    EXPECT_EQ(user.UserNo, 12) << "members not in the text stay";
    EXPECT_EQ(user.SessionKey, "s-2");
    EXPECT_EQ(user["extra"]["hospital_fav"].Value(), "");

    user.FromDataString(R"({"_id":"abc","user_type":""})");
    EXPECT_EQ(user.UserNo, 0) << "an id that is no number";
    EXPECT_EQ(user.Type, 0);
    user.FromDataString("not json");
    EXPECT_EQ(user.UserID, "mom") << "a broken text changes nothing";
}

// The user number is read as a sign-in reads it (ServerUserNo), the local guest's -1 aside: a sign, a blank
// or another non-positive number gives none, where " 12", "12 ", "+12" and "-12" read as numbers before.
TEST_F(UserDataTest, TheUserNumberIsReadByTheServersRule) {
    const struct {
        const char* id;
        int32_t userNo;
    } cases[] = {
        {"12", 12}, {"2147483647", 2147483647},
        {" 12", 0}, {"12 ", 0},
        {"+12", 0}, {"-12", 0},
        {"0", 0},   {"12abc", 0},
        {"", 0},    {"-1", -1},  // the local guest
    };
    for (const auto& c : cases) {
        UserData user;
        // The id is put between JSON quotes, so signs, blanks and letters reach the number rule as
        // they are and do not break the parsing.
        user.FromDataString(std::string(R"({"_id":")") + c.id + R"("})");
        EXPECT_EQ(user.UserNo, c.userNo) << '"' << c.id << '"';
    }
}

TEST_F(UserDataTest, SignOutCancelsWaitsAndForgetsTheUser) {
    SignIn();
    AppData& model = AppData::current();
    // Holding the old diary keeps its memory in use, so the new one cannot get the same address
    // and the inequality check below means something.
    const std::shared_ptr<DBFever> diary = model.dbFever;
    const double took = Logout();
    EXPECT_EQ(device().cancelAllBabyAlarmsCalls, 1);
    // The small tolerance allows for rounding when the clock adds up its steps.
    EXPECT_GE(took, 0.2 - 1e-6) << "the native side gets 200 ms for the cancels";
    EXPECT_EQ(DataManager::GetString("USER_DB_DATE_12", "x"), "") << "the next login opens a new diary";
    EXPECT_EQ(model.user.UserNo, 0);
    EXPECT_EQ(model.user.Type, 0);
    EXPECT_EQ(model.user.UserID, "");
    EXPECT_EQ(model.user.SessionKey, "");
    // The node tree has to be emptied as well as the typed copies checked above.
    EXPECT_EQ(model.user.Count(), 0);
    ASSERT_TRUE(model.dbFever);
    EXPECT_NE(model.dbFever, diary);
    EXPECT_FALSE(model.dbFever->IsInit()) << "an unopened diary until the next login";
    ExpectLoginCleared();
}

// With an unsent row the stamp must outlive the sign-out, or the next login would open a new diary
// and leave the row behind. Everything else is cleared as usual.
TEST_F(UserDataTest, SignOutKeepsTheDiaryStampWhileRowsAreUnsent) {
    SignIn();
    const std::string record = R"({"_id":"-5","baby_id":"-1","type":"1","date":"2026-12-18 09:00:00",)"
                               R"("last_update_de":"2026-12-18 09:00:00","data_1":"38.5"})";
    ASSERT_TRUE(AppData::current().dbFever->FromMDDataString(record, false)) << "a local, unsent save";
    // Starts after the save, so the single warning counted below comes from the sign-out.
    LogCapture log;
    Logout();
    EXPECT_EQ(DataManager::GetString("USER_DB_DATE_12"), "20261218101500");
    EXPECT_EQ(log.Count(LogLevel::Warning, "unsent"), 1);
    EXPECT_EQ(AppData::current().user.UserNo, 0) << "the rest of the sign-out happens as usual";
    ExpectLoginCleared();

    // The same diary is opened again by the next login of the user, with the row still in it.
    DBFever again;
    // The same user number and folders as in SignIn lead back to the same diary.
    again.Init(12,
               {world.engine.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
    EXPECT_EQ(again.GetFeverDataItems(-1).Count(), 1);
}

// Without SignIn the user number is 0, so the stamp key ends in 0. The stored login is cleared all
// the same, but no alarm is cancelled and the 200 ms wait is skipped.
TEST_F(UserDataTest, SignOutWithNobodySignedIn) {
    DataManager::SetString("USER_DB_DATE_0", "stamp");
    StoreLogin();
    const double took = Logout();
    EXPECT_EQ(device().cancelAllBabyAlarmsCalls, 0);
    EXPECT_LT(took, 0.2) << "nothing to cancel, nothing to wait for";
    EXPECT_EQ(DataManager::GetString("USER_DB_DATE_0", "x"), "");
    ExpectLoginCleared();
}
