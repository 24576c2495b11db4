#include <gtest/gtest.h>

#include "framework/core/storage/HDBObject.h"
#include "platform/engine/Log.h"
#include "tests/support/framework/StorageFixtures.h"

using namespace vesko;
using vesko::engine::LogCapture;
using vesko::test::QueryColumn;
using vesko::test::TemplateFolders;

namespace {

using Db = vesko::test::TestDb;

}  // namespace

TEST(HDBObjectKeyValueTest, TextsRoundTripAndOneRowPerKey) {
    Db d;
    const std::string json = R"({"fav":["a'b","c\"d"],"이름":"값"})";
    EXPECT_TRUE(d.db.SetString("favorites", json));
    EXPECT_EQ(d.db.GetString("favorites"), json);
    EXPECT_TRUE(d.db.SetString("favorites", "second"));
    EXPECT_EQ(d.db.GetString("favorites"), "second");
    EXPECT_EQ(d.Raw("select count(*) from KeyValueData"), std::vector<std::string>{"1"});

    // Quote characters of a key are dropped before it is stored.
    EXPECT_TRUE(d.db.SetString("it's \"k\"", "v"));
    EXPECT_EQ(d.Raw("select Key from KeyValueData where DataNo=2"), std::vector<std::string>{"its%20k"});
    EXPECT_EQ(d.db.GetString("its k"), "v");
    EXPECT_EQ(d.db.GetString("'; drop table KeyValueData; --", "safe"), "safe");
    EXPECT_EQ(d.Raw("select count(*) from KeyValueData"), std::vector<std::string>{"2"});

    EXPECT_FALSE(d.db.SetString("", "v"));
    EXPECT_EQ(d.db.GetString("missing", "dflt"), "dflt");
    EXPECT_EQ(d.db.GetString(""), "");
}

TEST(HDBObjectKeyValueTest, NumbersAndDates) {
    Db d;
    EXPECT_EQ(d.db.GetInt("missing", 42), 42);
    EXPECT_TRUE(d.db.SetInt("version", -7));
    EXPECT_EQ(d.db.GetInt("version", 42), -7);
    EXPECT_TRUE(d.db.SetString("word", "abc"));
    EXPECT_EQ(d.db.GetInt("word", 42), 0) << "a stored text that is no integer gives 0";

    const DateTime fallback(2000, 1, 1);
    EXPECT_EQ(d.db.GetDateTime("sync", fallback), fallback);
    EXPECT_TRUE(d.db.SetDateTime("sync", DateTime(2024, 12, 31, 23, 59, 58)));
    EXPECT_EQ(d.Raw("select Value from KeyValueData where Key='sync'"),
              std::vector<std::string>{"2024-12-31%2023%3A59%3A58"});
    EXPECT_EQ(d.db.GetDateTime("sync", fallback), DateTime(2024, 12, 31, 23, 59, 58));
    LogCapture log;
    EXPECT_EQ(d.db.GetDateTime("word", fallback), fallback) << "unreadable text gives the default";
}

TEST(HDBObjectKeyValueTest, AFailingTableAnswersTheFailureValue) {
    TemplateFolders folders;
    vesko::test::RunSql(folders.data() / "user.bytes", "create table Other(x);");
    HDBObject db;
    db.Init("user.bytes", "dataTest.bytes", folders.folders());
    LogCapture log;
    EXPECT_EQ(db.GetString("k", "dflt"), "dflt");
    EXPECT_FALSE(db.SetString("k", "v"));
    EXPECT_EQ(db.GetInt("k", 3), 3);
    EXPECT_TRUE(log.Contains("no such table: KeyValueData"));
}
