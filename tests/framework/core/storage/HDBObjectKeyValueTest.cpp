/*
 * Checks the key-value side of HDBObject: texts, numbers and dates are written by key and read
 * back, with a default when nothing usable is found. Many checks also read the table directly,
 * because keys and values are stored percent-escaped and a plain round trip would not show the
 * stored form. Other tests prepare rows by SQL, in an older key form or with a key repeated, and
 * check which row is then read and written. The last one races threads for new keys and expects
 * one row for each.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>

#include "framework/core/storage/HDBObject.h"
#include "platform/engine/Log.h"
#include "tests/support/framework/StorageFixtures.h"

using namespace vesko;
using vesko::engine::LogCapture;
using vesko::engine::LogLevel;
using vesko::test::QueryColumn;
using vesko::test::TemplateFolders;

namespace {

using Db = vesko::test::TestDb;
using Texts = std::vector<std::string>;

}  // namespace

TEST(HDBObjectKeyValueTest, TextsRoundTripAndOneRowPerKey) {
    Db d;
    const std::string json = R"({"fav":["a'b","c\"d"],"이름":"값"})";
    EXPECT_TRUE(d.db.SetString("favorites", json));
    EXPECT_EQ(d.db.GetString("favorites"), json);
    EXPECT_TRUE(d.db.SetString("favorites", "second"));
    EXPECT_EQ(d.db.GetString("favorites"), "second");
    EXPECT_EQ(d.Raw("select count(*) from KeyValueData"), std::vector<std::string>{"1"});

    // The key is looked up as plain text; it matches no row, so the default comes back.
    EXPECT_EQ(d.db.GetString("'; drop table KeyValueData; --", "safe"), "safe");

    EXPECT_FALSE(d.db.SetString("", "v"));
    EXPECT_EQ(d.db.GetString("missing", "dflt"), "dflt");
    EXPECT_EQ(d.db.GetString(""), "");
}

TEST(HDBObjectKeyValueTest, NumbersAndDates) {
    Db d;
    EXPECT_EQ(d.db.GetInt("missing", 42), 42);
    EXPECT_TRUE(d.db.SetInt("version", -7));
    EXPECT_EQ(d.db.GetInt("version", 42), -7);
    // A key that exists with unsuitable text differs from a missing one: GetInt gives 0 here, not
    // the default 42, whereas GetDateTime below does fall back to its default for the same text.
    EXPECT_TRUE(d.db.SetString("word", "abc"));
    EXPECT_EQ(d.db.GetInt("word", 42), 0) << "a stored text that is no integer gives 0";

    const DateTime fallback(2000, 1, 1);
    EXPECT_EQ(d.db.GetDateTime("sync", fallback), fallback);
    EXPECT_TRUE(d.db.SetDateTime("sync", DateTime(2024, 12, 31, 23, 59, 58)));
    // The date is stored as text and escaped like other values: the space becomes %20 and each
    // colon %3A.
    EXPECT_EQ(d.Raw("select Value from KeyValueData where Key='sync'"),
              std::vector<std::string>{"2024-12-31%2023%3A59%3A58"});
    EXPECT_EQ(d.db.GetDateTime("sync", fallback), DateTime(2024, 12, 31, 23, 59, 58));
    LogCapture log;
    EXPECT_EQ(d.db.GetDateTime("word", fallback), fallback) << "unreadable text gives the default";
}

TEST(HDBObjectKeyValueTest, AFailingTableAnswersTheFailureValue) {
    TemplateFolders folders;
    // The file is made before Init, which then uses it as it is, so the database opens without the
    // KeyValueData table.
    vesko::test::RunSql(folders.data() / "user.bytes", "create table Other(x);");
    HDBObject db;
    db.Init("user.bytes", "dataTest.bytes", folders.folders());
    LogCapture log;
    // The answer is the same as for a missing key; only the log tells that the statement failed.
    EXPECT_EQ(db.GetString("k", "dflt"), "dflt");
    EXPECT_FALSE(db.SetString("k", "v"));
    EXPECT_EQ(db.GetInt("k", 3), 3);
    EXPECT_TRUE(log.Contains("no such table: KeyValueData"));
}

TEST(HDBObjectKeyValueTest, KeysAreStoredAsGivenEscaped) {
    Db d;
    struct Case {
        const char* key;
        const char* stored;
    };
    // Keys without quotes keep the form files have always held.
    const Case cases[] = {
        {"ab", "ab"},
        {"a'b", "a%27b"},
        {"a\"b", "a%22b"},
        {"LAST_LOGIN_ID", "LAST_LOGIN_ID"},
        {"sync date", "sync%20date"},
        {"체온", "%EC%B2%B4%EC%98%A8"},
        {"x'; drop table KeyValueData; --", "x%27%3B%20drop%20table%20KeyValueData%3B%20--"},
    };
    // All keys are written before any is read, so that two keys sharing a row would show. If
    // quotes were dropped, the first three would all be "ab" and the last value would win.
    for (const auto& c : cases) ASSERT_TRUE(d.db.SetString(c.key, std::string("value of ") + c.key)) << c.key;
    for (const auto& c : cases) {
        EXPECT_EQ(d.db.GetString(c.key), std::string("value of ") + c.key) << c.key;
        // The stored form holds no quote character, so it can be put straight into the SQL text.
        EXPECT_EQ(d.Raw(std::string("select count(*) from KeyValueData where Key='") + c.stored + "'"),
                  Texts{"1"})
            << c.key;
    }
    EXPECT_EQ(d.Raw("select count(*) from KeyValueData"), Texts{std::to_string(std::size(cases))});
}

TEST(HDBObjectKeyValueTest, AFileOfTheOldFormReadsBackTheSame) {
    Db d;
    // As earlier versions wrote them: escaped, and a key's quote characters dropped ("it's \"k\"").
    vesko::test::RunSql(d.db.GetDBPath(),
                        "insert into KeyValueData(Key, Value) values ('its%20k', 'old%20value'), "
                        "('DB_VER', '1'), ('sync%20date', '2024-12-31%2023%3A59%3A58'), "
                        "('%EC%B2%B4%EC%98%A8', '37.5');");
    // A key with quotes has no row of its own yet, so the read falls back to the form without
    // them, its%20k. That is also the plain form of "its k", so both keys find the same row.
    EXPECT_EQ(d.db.GetString("it's \"k\""), "old value");
    EXPECT_EQ(d.db.GetString("its k"), "old value");
    EXPECT_EQ(d.db.GetInt("DB_VER"), 1);
    EXPECT_EQ(d.db.GetDateTime("sync date", DateTime(2000, 1, 1)), DateTime(2024, 12, 31, 23, 59, 58));
    EXPECT_EQ(d.db.GetString("체온"), "37.5");

    ASSERT_TRUE(d.db.SetInt("DB_VER", 2));
    EXPECT_EQ(d.Raw("select Value from KeyValueData where Key='DB_VER'"), Texts{"2"}) << "updated in place";
    // This write makes a row under the fully escaped key instead of changing the old one, which is
    // why "its k" still reads the old value afterwards.
    ASSERT_TRUE(d.db.SetString("it's \"k\"", "new value"));
    EXPECT_EQ(d.db.GetString("it's \"k\""), "new value") << "the key's own row wins over the old form";
    EXPECT_EQ(d.db.GetString("its k"), "old value") << "and the key without quotes stays another key";
}

TEST(HDBObjectKeyValueTest, AKeyStoredMoreThanOnceReadsAndWritesItsFirstRow) {
    Db d;
    // Left by concurrent writers of old: every read and write since has used the first row.
    vesko::test::RunSql(d.db.GetDBPath(),
                        "insert into KeyValueData(DataNo, Key, Value) values (4, 'K', 'raced'), "
                        "(3, 'K', 'current'), (5, 'K', 'raced');");
    LogCapture log;
    // The first row is the one with the lowest DataNo, 3, although it was inserted second.
    EXPECT_EQ(d.db.GetString("K"), "current");
    EXPECT_TRUE(d.db.SetString("K", "new"));
    EXPECT_EQ(d.db.GetString("K"), "new");
    EXPECT_EQ(d.Raw("select Value from KeyValueData where DataNo=3"), Texts{"new"});
    // Only one of the three rows may change; the other two keep their text, and the repeated key
    // is not logged as an error.
    EXPECT_EQ(d.Raw("select count(*) from KeyValueData where Value='new'"), Texts{"1"});
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(HDBObjectKeyValueTest, WritersOfNewKeysOnSeveralThreadsLeaveOneRowPerKey) {
    Db d;
    constexpr int kThreads = 8;
    constexpr int kKeys = 100;
    // Every thread writes each new key at once with the others, so that each key is a race of its own.
    std::barrier together(kThreads);
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int k = 0; k < kKeys; ++k) {
                // All eight threads must arrive before any goes on to the key. A failed write is
                // only counted and does not end the loop, since a thread that left early would
                // keep the others waiting for good.
                together.arrive_and_wait();
                if (!d.db.SetString("KEY_" + std::to_string(k), "thread " + std::to_string(t))) ++failed;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failed, 0);
    // The 800 writes must end in 100 rows. Counting distinct keys as well rules out a doubled key
    // hiding a missing one.
    EXPECT_EQ(d.Raw("select count(*) from KeyValueData"), Texts{std::to_string(kKeys)});
    EXPECT_EQ(d.Raw("select count(distinct Key) from KeyValueData"), Texts{std::to_string(kKeys)});
    // Which thread wrote last is left open, so only the start of the value is checked.
    for (int k = 0; k < kKeys; ++k)
        EXPECT_EQ(d.db.GetString("KEY_" + std::to_string(k)).rfind("thread ", 0), 0u) << k;
}
