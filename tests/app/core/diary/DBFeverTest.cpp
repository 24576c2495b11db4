/*
 * Covers the diary from opening its file to the rows and settings kept in it: file naming, upgrade
 * and replacement, local ids, new records, text encoding, reads, reminders and lists. A file's
 * name comes from a text held in the DataManager settings, which the fixture empties around each
 * test, and stamps come from its fixed clock, so both can be compared exactly. Most tests open a
 * diary, write through it and read back through it. Where the stored form matters they query the
 * file directly, which shows percent-encoded texts and SQL NULL.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <set>

#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/resources/HUtil.h"
#include "platform/engine/Log.h"
#include "tests/app/core/diary/DBFeverFixture.h"
#include "tests/support/TempDir.h"

using namespace vesko;
using vesko::engine::LogCapture;
using vesko::engine::LogLevel;
using vesko::test::QueryColumn;
using vesko::test::RunSql;

namespace {

using DBFeverTest = vesko::test::DBFeverFixture;

// Gives the keys in result order. Record reads are keyed by record id, while children and
// reminders are keyed by position.
std::vector<std::string> Keys(HKeyValueData a_tree) {
    std::vector<std::string> keys;
    for (int i = 0; i < a_tree.Count(); ++i) keys.push_back(a_tree[i]->Key());
    return keys;
}

// The index operator needs a node that is not const, hence the cast; nothing is changed through
// it.
std::vector<std::string> ChildKeys(const HKeyValueDataNode& a_node) {
    std::vector<std::string> keys;
    for (int i = 0; i < a_node.Count(); ++i) keys.push_back(const_cast<HKeyValueDataNode&>(a_node)[i]->Key());
    return keys;
}

}  // namespace

// The settings stamp decides which file a user gets. Init creates it when there is none and
// otherwise keeps it, so a login a day later finds the same diary. Emptying it makes the next Init
// take a new stamp and with it a new file.
TEST_F(DBFeverTest, AServerUsersFileIsNamedByItsStampCreatedOnceAndANewStampGivesANewFile) {
    EXPECT_EQ(db.GetDBPath(12), "") << "no database is open";
    db.Init(12);
    EXPECT_EQ(DataManager::GetString("USER_DB_DATE_12"), "20261218101500");
    const std::string first = db.GetDBPath();
    // For user 12 at 10:15:00 the hashed text is "12_20261218101500", and the file is that hash
    // with .bytes added.
    EXPECT_EQ(first, (dataFolder() / (HUtil::MD5("12_20261218101500") + ".bytes")).string());
    EXPECT_EQ(db.GetDBPath(12), first);
    EXPECT_EQ(Raw("select Value from KeyValueData where Key='DB_VER'"), std::vector<std::string>{"1"});
    ASSERT_TRUE(db.FromMDDataString(RecordJson(-1, 7, "2026-12-18 10:15:00"), false));

    At(DateTime(2026, 12, 19, 8, 0, 0));
    db.Init(12);
    EXPECT_EQ(db.GetDBPath(), first) << "the stamp is kept, so the next login opens the same file";
    EXPECT_EQ(db.GetMDDataItems(0, 7).Count(), 1);

    DataManager::SetString("USER_DB_DATE_12", "");  // what a logout does
    db.Init(12);
    EXPECT_EQ(DataManager::GetString("USER_DB_DATE_12"), "20261219080000");
    EXPECT_NE(db.GetDBPath(), first);
    EXPECT_EQ(Raw("select count(*) from md_data"), std::vector<std::string>{"0"}) << "a fresh template copy";
    EXPECT_EQ(Raw("select Value from KeyValueData where Key='DB_VER'"), std::vector<std::string>{"1"});
    // Read by its path, because the diary now has the other file open.
    EXPECT_EQ(QueryColumn(first, "select count(*) from md_data"), std::vector<std::string>{"1"})
        << "the old diary stays on disk";
}

// Under the key "-1" the whole text "-1_20261218101500" is stored and hashed. A server user's
// setting holds the stamp alone, and the number is put in front of it for hashing.
TEST_F(DBFeverTest, TheLocalGuestsNameComesFromTheTextStoredUnderItsNumber) {
    struct Case {
        const char* name;
        const char* stored;  // nullptr: no text yet
        std::string hashed;
    };
    const Case cases[] = {
        {"first use creates the text", nullptr, "-1_20261218101500"},
        {"a stored text is used as it is", "-1_20200101000000", "-1_20200101000000"},
    };
    for (const auto& c : cases) {
        // The case before has written this key, so it must go for "no text yet" to be true.
        DataManager::DeleteKey("-1");
        if (c.stored) DataManager::SetString("-1", c.stored);
        EXPECT_EQ(DBFever::GetDBFileName(-1), HUtil::MD5(c.hashed)) << c.name;
        EXPECT_EQ(DataManager::GetString("-1"), c.hashed) << c.name << ": written back";
        // The clock moves on 45 minutes to show that the name follows the stored text and not the
        // time. It is set back so that the next case starts at 10:15:00.
        At(DateTime(2026, 12, 18, 11, 0, 0));
        EXPECT_EQ(DBFever::GetDBFileName(-1), HUtil::MD5(c.hashed)) << c.name << ": always the same file";
        At(DateTime(2026, 12, 18, 10, 15, 0));
    }
}

TEST_F(DBFeverTest, TheNameRuleLogsTheStampWithTheDebugSwitchOn) {
    LogCapture log;
    DBFever::GetDBFileName(5);
    EXPECT_FALSE(log.Contains("USER_DB_DATE : "));
    // The switch is static and outlives the test, so it is turned off again right after the call.
    // The stamp logged is the one the first call stored.
    HDBObject::DEBUG_MODE = true;
    DBFever::GetDBFileName(5);
    HDBObject::DEBUG_MODE = false;
    EXPECT_EQ(log.Count("USER_DB_DATE : 20261218101500"), 1);
}

// The file made here has no group_id or highrisks column, no index and no DB_VER entry. Opening it
// has to add them and keep row 5.
TEST_F(DBFeverTest, AnOldFileIsUpgradedOnceAndKeepsItsRows) {
    const auto file = dataFolder() / "old.bytes";
    RunSql(
        file,
        "CREATE TABLE md_baby (_id INTEGER PRIMARY KEY, name TEXT, is_modified TEXT, is_delete INTEGER, "
        "last_update_de TEXT);"
        "CREATE TABLE md_data (_id INTEGER PRIMARY KEY, baby_id INTEGER, type INTEGER, date TEXT, memo TEXT, "
        "is_modified TEXT, is_delete INTEGER DEFAULT 0, last_update_de TEXT);"
        "CREATE TABLE KeyValueData (DataNo INTEGER PRIMARY KEY AUTOINCREMENT, Key TEXT, Value TEXT);"
        "INSERT INTO md_data(_id, baby_id, type, memo) VALUES (5, 7, 1, 'kept');");
    OpenFile("old.bytes");
    EXPECT_EQ(Raw("select count(*) from pragma_table_info('md_baby') where name='highrisks'"),
              std::vector<std::string>{"1"});
    // quote() tells an empty text from NULL: a NULL group_id would give "NULLkept".
    EXPECT_EQ(Raw("select quote(group_id) || memo from md_data"), std::vector<std::string>{"''kept"})
        << "old rows read as in no group";
    EXPECT_EQ(Raw("select Value from KeyValueData where Key='DB_VER'"), std::vector<std::string>{"1"});
    // The old tables came without an index, as an INTEGER PRIMARY KEY makes none, so the three
    // were created at the open.
    EXPECT_EQ(Raw("select count(*) from sqlite_schema where type='index' and tbl_name='md_data'"),
              std::vector<std::string>{"3"});

    // At version 1 the upgrade does not run again: a column dropped since stays dropped.
    RunSql(file, "ALTER TABLE md_baby DROP COLUMN highrisks;");
    OpenFile("old.bytes");
    EXPECT_EQ(Raw("select count(*) from pragma_table_info('md_baby') where name='highrisks'"),
              std::vector<std::string>{"0"});
    // KeyValueData has no unique rule on Key, so a version added instead of updated would show as
    // a second row.
    EXPECT_EQ(Raw("select count(*) from KeyValueData where Key='DB_VER'"), std::vector<std::string>{"1"});
    // Back at version 0 the upgrade runs again. Only highrisks is gone by now, so it must cope
    // with finding its other columns in place.
    RunSql(file, "UPDATE KeyValueData SET Value='0' WHERE Key='DB_VER';");
    OpenFile("old.bytes");
    EXPECT_EQ(Raw("select count(*) from pragma_table_info('md_baby') where name='highrisks'"),
              std::vector<std::string>{"1"});
}

// A diary made before the test records had their index gets it at its next open, with its rows, though the
// version stays 1.
TEST_F(DBFeverTest, AVersionOneFileWithoutTheTestRecordIndexGetsItAtOpen) {
    OpenFile("v1.bytes");
    ASSERT_TRUE(db.FromMDDataString(R"({"_id":"5","baby_id":"7","type":"101","data_1":"1","data_2":"0",)"
                                    R"("data_3":"2026-12-10","date":"2026-12-10 09:00:00",)"
                                    R"("last_update_de":"2026-12-10 09:00:00"})",
                                    false));
    const std::string index = "select count(*) from sqlite_schema where name='md_data_test_result'";
    EXPECT_EQ(Raw(index), std::vector<std::string>{"1"}) << "the template has it";
    RunSql(db.GetDBPath(), "DROP INDEX md_data_test_result;");
    OpenFile("v1.bytes");
    EXPECT_EQ(Raw(index), std::vector<std::string>{"1"});
    // With "indexed by" SQLite reports an error when the index cannot serve the query. Getting row
    // 5 shows that the index fits this condition and that the row is in it.
    EXPECT_EQ(Raw("select _id from md_data indexed by md_data_test_result where baby_id=7 and type=101 and "
                  "data_1='1' and data_2='0'"),
              std::vector<std::string>{"5"});
    EXPECT_EQ(Raw("select Value from KeyValueData where Key='DB_VER'"), std::vector<std::string>{"1"});
}

// Both files are moved aside byte for byte, and a new diary opens under the old path. The first is
// no database at all; the second has an md_baby table and could pass for a diary if only that were
// looked at.
TEST_F(DBFeverTest, AFileThatIsNoDiaryIsKeptAsideUntouchedAndANewDiaryTakesItsPlace) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
    };
    const Case cases[] = {
        {"not a database",
         [](const auto& a_file) { std::ofstream(a_file, std::ios::binary) << std::string(5000, 'x'); }},
        // Another program's database: without the diary's key/value table nothing of it is altered.
        {"a foreign database",
         [](const auto& a_file) {
             RunSql(a_file, "CREATE TABLE md_baby (_id INTEGER PRIMARY KEY, name TEXT);");
         }},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.name) + ".bytes";
        const auto file = dataFolder() / name;
        c.make(file);
        const std::string before = vesko::test::TempDir::Read(file);
        LogCapture log;
        OpenFile(name);
        EXPECT_TRUE(log.Contains("is damaged")) << c.name;
        ASSERT_FALSE(db.openCheck().setAside.empty()) << c.name;
        // Compared inside EXPECT_TRUE, so a mismatch does not print the whole file.
        EXPECT_TRUE(vesko::test::TempDir::Read(db.openCheck().setAside) == before)
            << c.name << ": the file changed";
        EXPECT_EQ(db.TakeOpenNotice(), DBFever::OpenNotice::RenewedEmpty) << c.name;
        EXPECT_EQ(db.GetDBPath(), file.string());
        // The new diary's counter starts afresh, so its first id is -1.
        EXPECT_EQ(db.GetNextLocalIndex(), -1) << c.name << ": the new diary works";
        EXPECT_EQ(db.GetMDDataItems(0, 7).Count(), 0) << c.name;
    }
}

// The assets folder is empty, so there is nothing to copy a diary from. The later calls must fail
// quietly, each with its own empty answer: 0, false or an empty tree. The message count stays at
// one, so none of them logs the missing template again.
TEST_F(DBFeverTest, AMissingTemplateIsLoggedOnceAndTheDiaryStaysUnusable) {
    vesko::test::TempDir emptyAssets;
    LogCapture log;
    db.OpenDiaryFile("lost.bytes", {dataFolder(), emptyAssets.Path()});
    EXPECT_EQ(log.Count("dataFever.bytes"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "the missing template, and no upgrade tried on nothing";
    EXPECT_EQ(db.GetNextLocalIndex(), 0);
    EXPECT_FALSE(db.FromBabyDataString(R"({"_id":"-1","last_update_de":"2026-12-18 10:15:00"})", false));
    EXPECT_FALSE(
        Await(db.InsertAlarmItemAsync(HKeyValueData::FromJsonString(R"({"alarm_id":"7","baby_id":"7"})"))));
    EXPECT_EQ(Await(db.GetAlarmItemsAsync()).Count(), 0);
    EXPECT_EQ(log.Count("dataFever.bytes"), 1);
    // SQLite can create an empty file when it opens a missing one. That must not happen here, or
    // the next open would find a file without tables.
    EXPECT_FALSE(std::filesystem::exists(dataFolder() / "lost.bytes"));
}

// The counter goes down from -1. NewMDDataItem draws its id when the record is built, so a record
// that is never saved still uses one up.
TEST_F(DBFeverTest, ChildrenAndRecordsDrawLocalIdsFromOneCounter) {
    OpenFile();
    EXPECT_EQ(db.NewMDDataItem(1)->Key(), "-1");
    EXPECT_EQ((*db.NewMDDataItem(4))["_id"].Value(), "-2");
    EXPECT_EQ(Await(db.GetNextLocalIndexAsync()), -3) << "a new child's id";
    EXPECT_EQ(db.GetString("LOCAL_AI_INDEX"), "-3");
}

// Read loosely, "-4x" would pass for -4 and the next id would be -5. The counter is refused
// instead and left as it is. The 0 handed out is no valid id, so a record built with it fails to
// save.
TEST_F(DBFeverTest, ACounterThatHoldsNoIntegerHandsOutNoId) {
    OpenFile();
    ASSERT_TRUE(db.SetString("LOCAL_AI_INDEX", "-4x"));
    LogCapture log;
    EXPECT_EQ(db.GetNextLocalIndex(), 0);
    EXPECT_TRUE(log.Contains("LOCAL_AI_INDEX holds no integer"));
    EXPECT_EQ(db.GetString("LOCAL_AI_INDEX"), "-4x") << "never restarted at -1, where ids are taken";
    // A record without a usable id is never saved.
    EXPECT_FALSE(db.UpdateMDDataItem(*db.NewMDDataItem(1)));
}

TEST_F(DBFeverTest, FourWorkersDrawingIdsAtOnceNeverCollide) {
    OpenFile();
    // Every draw is a committed write: a few hundred in all interleave plenty and stay quick on a busy
    // disk.
    constexpr int kPerWorker = 50;
    // One list for each worker, so they need no lock among themselves. The atomic count tells the
    // test when the lists are complete.
    std::vector<std::vector<int64_t>> drawn(HProcManager::MAX_THREAD_COUNT);
    std::atomic<int> done{0};
    for (int w = 0; w < HProcManager::MAX_THREAD_COUNT; ++w) {
        HProcManager::RunInThread(
            [this, &drawn, &done, w] {
                for (int i = 0; i < kPerWorker; ++i) drawn[w].push_back(db.GetNextLocalIndex());
                ++done;
            },
            0, 0, "ids", w);
    }
    ASSERT_TRUE(de.StepUntil([&] { return done == HProcManager::MAX_THREAD_COUNT; }));
    std::set<int64_t> all;
    for (const auto& ids : drawn) all.insert(ids.begin(), ids.end());
    const auto total = static_cast<size_t>(HProcManager::MAX_THREAD_COUNT * kPerWorker);
    // With four workers there are 200 draws. 200 different values between -200 and -1 leave room
    // for neither a gap nor a repeat.
    EXPECT_EQ(all.size(), total);
    EXPECT_EQ(*all.begin(), -static_cast<int64_t>(total));
    EXPECT_EQ(*all.rbegin(), -1);
    EXPECT_EQ(db.GetString("LOCAL_AI_INDEX"), std::to_string(-static_cast<int64_t>(total)));
}

// Everything but the type comes from the context and the clock. The members are compared in order,
// and an optional one is left out rather than written empty.
TEST_F(DBFeverTest, ANewRecordTakesTheContextsChildWeightPositionAndTestMode) {
    OpenFile();
    struct Case {
        const char* name;
        float weight;
        double lat, lng;
        bool testMode;
        std::vector<std::string> keys;
        const char* weightText;
    };
    const std::vector<std::string> plain = {"_id",    "baby_id", "app_code",      "type",
                                            "weight", "date",    "last_update_de"};
    // Latitude and longitude go in only when both are other than zero, so 37.5 with 0 adds
    // neither. A weight of 0 is still written. Weights carry no trailing zeros: 9 becomes "9" and
    // 12.5 stays "12.5".
    const Case cases[] = {
        {"no position, test mode off", 12.5f, 0, 0, false, plain, "12.5"},
        {"one coordinate zero is no position", 9.f, 37.5, 0, false, plain, "9"},
        {"a child without weight", 0.f, 0, 127.0, false, plain, "0"},
        {"position and test mode",
         12.5f,
         37.56,
         126.97,
         true,
         {"_id", "baby_id", "app_code", "type", "weight", "lat", "lng", "is_test", "date", "last_update_de"},
         "12.5"},
    };
    for (const auto& c : cases) {
        context.fake().weight = c.weight;
        context.fake().latitude = c.lat;
        context.fake().longitude = c.lng;
        context.fake().testMode = c.testMode;
        auto item = db.NewMDDataItem(2);
        EXPECT_EQ(ChildKeys(*item), c.keys) << c.name;
        EXPECT_EQ((*item)["baby_id"].Value(), "7") << c.name;
        EXPECT_EQ((*item)["app_code"].Value(), "100") << c.name;
        EXPECT_EQ((*item)["type"].Value(), "2") << c.name;
        EXPECT_EQ((*item)["weight"].Value(), c.weightText) << c.name;
        EXPECT_EQ((*item)["date"].Value(), "2026-12-18 10:15:00") << c.name;
        EXPECT_EQ((*item)["last_update_de"].Value(), "2026-12-18 10:15:00") << c.name;
        if (c.testMode) {
            EXPECT_EQ((*item)["lat"].Value(), "37.56") << c.name;
            EXPECT_EQ((*item)["is_test"].Value(), "1") << c.name;
        }
    }
    EXPECT_EQ(db.GetMDDataItems(0, 7).Count(), 0) << "nothing is saved";
}

// Texts are stored percent-encoded as UTF-8, and the word null in any mix of capitals is stored as
// SQL NULL, which reads back as an empty text.
TEST_F(DBFeverTest, TextsAreStoredEncodedAndReadBackAsTheyWere) {
    OpenFile();
    struct Case {
        const char* memo;
        const char* read;
        const char* stored;  // the raw column: quote() of the stored value
    };
    // The percent sign is encoded too, so "a%20b" is stored as "a%2520b" and comes back unchanged;
    // left alone it would come back as "a b". Only the bare word counts as null, so "null value"
    // remains a text.
    const Case cases[] = {
        {"it's", "it's", "'it%27s'"},
        {"NULL", "", "NULL"},
        {"null", "", "NULL"},
        {"nUlL", "", "NULL"},
        {"null value", "null value", "'null%20value'"},
        {"체온 38.5도", "체온 38.5도", "'%EC%B2%B4%EC%98%A8%2038.5%EB%8F%84'"},
        {"100%", "100%", "'100%25'"},
        {"a%20b", "a%20b", "'a%2520b'"},
    };
    int64_t id = 0;
    for (const auto& c : cases) {
        auto item = db.NewMDDataItem(4);
        id = *DBFever::ParseId((*item)["_id"].Value());
        (*item)["memo"].SetValue(std::string(c.memo));
        ASSERT_TRUE(Await(db.UpdateMDDataItemAsync(item))) << c.memo;
        HKeyValueData rows = db.GetMemoDataItems(7, DBFever::Where("_id=?", {id}));
        ASSERT_EQ(rows.Count(), 1) << c.memo;
        EXPECT_EQ(rows[0]->FindChild("memo")->Value(), c.read) << c.memo;
        // quote() prints a real NULL without quotes, which sets it apart from a stored text.
        EXPECT_EQ(Raw("select quote(memo) from md_data where _id=" + std::to_string(id)),
                  std::vector<std::string>{c.stored})
            << c.memo;
    }
}

// The column holds "2026-12-18%2009%3A00%3A00", so a bound has to be encoded alike. A plain
// "2026-12-18 10:00:00" would let the 09:00 row through, since the percent sign sorts after a
// space. Encoded dates still sort by time, as their digits keep fixed places.
TEST_F(DBFeverTest, ADateBoundComparesInItsStoredForm) {
    OpenFile();
    for (const char* date : {"2026-12-17 23:30:00", "2026-12-18 09:00:00", "2026-12-18 22:00:00"}) {
        auto item = db.NewMDDataItem(1);
        (*item)["date"].SetValue(std::string(date));
        ASSERT_TRUE(db.UpdateMDDataItem(*item));
    }
    struct Case {
        const char* bound;
        std::vector<std::string> dates;
    };
    // Rows come newest first by default, and the last case shows that a row equal to the bound is
    // included.
    const Case cases[] = {
        {"2026-12-18 00:00:00", {"2026-12-18 22:00:00", "2026-12-18 09:00:00"}},
        {"2026-12-18 10:00:00", {"2026-12-18 22:00:00"}},
        {"2026-12-17 23:30:00", {"2026-12-18 22:00:00", "2026-12-18 09:00:00", "2026-12-17 23:30:00"}},
    };
    for (const auto& c : cases) {
        HKeyValueData rows =
            db.GetFeverDataItems(7, DBFever::Where("date>=?", {DBFever::StoredText(c.bound)}));
        std::vector<std::string> dates;
        for (int i = 0; i < rows.Count(); ++i) dates.push_back(rows[i]->FindChild("date")->Value());
        EXPECT_EQ(dates, c.dates) << c.bound;
    }
}

// Type 0 stands for records of any type. Rows 5 and 6 are live records of child 7, row 8 is
// deleted and row 9 belongs to child 8, so each wrong row has one reason to be left out.
TEST_F(DBFeverTest, RecordQueriesKeepToTheChildTypeAndLiveRowsWhateverTheCondition) {
    OpenFile();
    const std::string t = "2026-12-18 10:15:00";
    ASSERT_TRUE(db.FromMDDataString(RecordJson(5, 7, t), false));
    ASSERT_TRUE(db.FromMDDataString(RecordJson(6, 7, t, R"("type":"4")"), false));
    ASSERT_TRUE(db.FromMDDataString(RecordJson(8, 7, t, R"("is_delete":"1")"), false));
    ASSERT_TRUE(db.FromMDDataString(RecordJson(9, 8, t), false));

    EXPECT_EQ(Keys(db.GetMDDataItems(0, 7, {}, "order by _id")), (std::vector<std::string>{"5", "6"}));
    EXPECT_EQ(Keys(db.GetMDDataItems(0, 7, {}, "order by _id", true)),
              (std::vector<std::string>{"5", "6", "8"}));
    EXPECT_EQ(Keys(db.GetFeverDataItems(7)), std::vector<std::string>{"5"});
    EXPECT_EQ(Keys(db.GetMemoDataItems(7)), std::vector<std::string>{"6"});
    // An "or" in the caller's condition stays inside the child's live rows.
    EXPECT_EQ(Keys(db.GetMDDataItems(0, 7, "_id=9 or _id=8 or _id=5", "order by _id")),
              std::vector<std::string>{"5"});
    // The order text goes in as written, so it may carry a limit and a closing semicolon.
    EXPECT_EQ(Keys(db.GetMDDataItems(0, 7, {}, "order by _id desc limit 0, 1;")),
              std::vector<std::string>{"6"});
    EXPECT_EQ(Keys(Await(db.GetMDDataItemsAsync(1, 8))), std::vector<std::string>{"9"});
    EXPECT_EQ(Await(db.GetResultDataItemsAsync(7)).Count(), 0);
    EXPECT_EQ(db.GetMDDataItems(0, 7, "no_such_column=1").Count(), 0)
        << "a failed select answers an empty tree";
}

TEST_F(DBFeverTest, EachTypeAccessorReadsItsOwnType) {
    OpenFile();
    using Accessor = HKeyValueData (DBFever::*)(int64_t, const DBFever::Where&, const std::string&, bool);
    const std::pair<int, Accessor> cases[] = {
        {1, &DBFever::GetFeverDataItems},         {2, &DBFever::GetReducerDataItems},
        {3, &DBFever::GetResultDataItems},        {4, &DBFever::GetMemoDataItems},
        {5, &DBFever::GetReportDataItems},        {7, &DBFever::GetWhenFeverDataItems},
        {101, &DBFever::GetCovidRecordDataItems}, {102, &DBFever::GetCovidSymptomDataItems},
    };
    // One row of each type is saved before any read, so an accessor that ignored its type would
    // return eight rows instead of one.
    for (const auto& [type, accessor] : cases) {
        auto item = db.NewMDDataItem(type);
        ASSERT_TRUE(db.UpdateMDDataItem(*item));
    }
    for (const auto& [type, accessor] : cases) {
        // Default arguments do not apply through a member pointer, so all four are given.
        HKeyValueData rows = (db.*accessor)(7, {}, "order by date desc", false);
        ASSERT_EQ(rows.Count(), 1) << type;
        EXPECT_EQ(rows[0]->FindChild("type")->Value(), std::to_string(type));
    }
}

// In id order the live children are -3 and 4, whatever the order of insertion, and they get the
// keys "0" and "1".
TEST_F(DBFeverTest, ChildrenAreReadInIdOrderLiveOnesByDefault) {
    OpenFile();
    const std::string t = "2026-12-18 10:15:00";
    for (const char* row :
         {R"({"_id":"4","name":"하늘","last_update_de":"2026-12-18 10:15:00"})",
          R"({"_id":"-3","name":"it's","last_update_de":"2026-12-18 10:15:00"})",
          R"({"_id":"2","name":"gone","is_delete":"1","last_update_de":"2026-12-18 10:15:00"})"})
        ASSERT_TRUE(db.FromBabyDataString(row));
    HKeyValueData live = db.GetBabyItems();
    EXPECT_EQ(Keys(live), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(live["0"]["name"].Value(), "it's");
    EXPECT_EQ(live["1"]["name"].Value(), "하늘");
    EXPECT_EQ(live["1"]["is_modified"].Value(), "N");
    // The empty condition takes the place of the default one that leaves out deleted children, so
    // child 2 is counted as well.
    EXPECT_EQ(Await(db.GetBabyItemsAsync("")).Count(), 3);
    // Names are stored encoded, so the bound value has to be encoded as well or nothing would
    // match.
    EXPECT_EQ(db.GetBabyItems(DBFever::Where("name=?", {DBFever::StoredText("하늘")})).Count(), 1);
}

// Reminder 5007 has the earliest date but stands second, so the read is not sorted by date.
TEST_F(DBFeverTest, ReminderRowsAreWrittenReadInOrderAndDeletedById) {
    OpenFile();
    const std::pair<int, const char*> rows[] = {
        {7, "2026-12-18 11:00:00"}, {5007, "2026-12-18 09:00:00"}, {80007, "2026-12-19 09:00:00"}};
    for (const auto& [alarm, date] : rows) {
        HKeyValueData row;
        row["alarm_id"].SetValue(std::to_string(alarm));
        row["baby_id"].SetValue(std::string("7"));
        row["type"].SetValue(std::string("0"));
        row["message"].SetValue(std::string("열을 다시 재 주세요 '지금'"));
        row["date"].SetValue(std::string(date));
        ASSERT_TRUE(Await(db.InsertAlarmItemAsync(row)));
    }
    HKeyValueData all = Await(db.GetAlarmItemsAsync());
    ASSERT_EQ(Keys(all), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(all["1"]["alarm_id"].Value(), "5007");
    EXPECT_EQ(all["0"]["message"].Value(), "열을 다시 재 주세요 '지금'");
    // The row was inserted without is_delete, so the 0 comes from the insert or the table.
    EXPECT_EQ(all["0"]["is_delete"].Value(), "0");

    // The notice screen's read: reminders still ahead, of one kind.
    HKeyValueData ahead = Await(db.GetAlarmItemsAsync(
        DBFever::Where("date>=? and type =0 and is_delete=0", {DBFever::StoredText("2026-12-18 10:15:00")})));
    // At 10:15:00 the 09:00 reminder is past. The two that remain are numbered anew, which puts
    // 80007 at "1".
    ASSERT_EQ(ahead.Count(), 2);
    EXPECT_EQ(ahead["1"]["alarm_id"].Value(), "80007");

    EXPECT_TRUE(Await(db.DeleteAlarmItemAsync(5007)));
    EXPECT_EQ(Raw("select alarm_id from md_alarm order by _id"), (std::vector<std::string>{"7", "80007"}));
    EXPECT_TRUE(Await(db.DeleteAlarmItemAsync(123))) << "nothing to delete is no failure";

    HKeyValueData bad;
    // Pasted into SQL this condition would match each row, so the id must be a plain integer
    // before it is used.
    bad["alarm_id"].SetValue(std::string("7 or 1=1"));
    bad["baby_id"].SetValue(std::string("7"));
    LogCapture log;
    EXPECT_FALSE(Await(db.InsertAlarmItemAsync(bad)));
    EXPECT_TRUE(log.Contains("without an integer alarm_id"));
}

// The diary also serves as a store for single values and named lists. The lists are filled, read
// and emptied one after another under names with and without a child's id.
TEST_F(DBFeverTest, TheBaseKeyValueAndListOperationsWorkOnTheDiary) {
    OpenFile();
    EXPECT_TRUE(db.SetString("LATEST_DATA_DATE_-3", "2026-12-18 10:15:00"));
    EXPECT_EQ(db.GetString("LATEST_DATA_DATE_-3"), "2026-12-18 10:15:00");
    EXPECT_TRUE(Await(db.SetIntAsync("HOSPITAL_FAVORITE", 3)));
    EXPECT_EQ(db.GetInt("HOSPITAL_FAVORITE"), 3);
    for (const char* list : {"DiagnosisQueue_-3", "AdDataQueue", "REPORT_STATISTICS"}) {
        EXPECT_TRUE(Await(db.AddListDataAsync(HKeyValueData::FromJsonString(R"({"n":"1"})"), list))) << list;
        const auto items = Await(db.GetListDataAsync("", false, list));
        ASSERT_TRUE(items) << list;
        ASSERT_EQ(items->size(), 1u) << list;
        EXPECT_EQ((*items->front().Data)["n"].Value(), "1");
        EXPECT_TRUE(Await(db.ClearListDataAsync(list)));
        // A cleared list still answers with a list, of size 0, so it can be read without a check
        // for a missing answer.
        EXPECT_EQ(Await(db.GetListDataAsync("", false, list))->size(), 0u) << list;
    }
}
