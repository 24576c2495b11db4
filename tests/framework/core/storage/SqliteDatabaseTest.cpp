/*
 * Runs SqliteDatabase against real files in temporary folders and checks how it installs a file
 * from a template, converts column values, reports failures and behaves beside a second
 * connection. Most results are read back through QueryColumn, which takes the file's path and not
 * the object under test, so a wrong write cannot be hidden by an equally wrong read. Two kinds of
 * failure are kept apart: a database that could not be set up refuses statements with false or an
 * empty optional and a log line, while a statement that SQLite rejects raises SqliteException.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/storage/SqliteDatabase.h"
#include "platform/engine/Log.h"
#include "tests/support/framework/StorageFixtures.h"

using namespace vesko;
using vesko::engine::LogCapture;
using vesko::engine::LogLevel;
using vesko::test::QueryColumn;
using vesko::test::RunSql;
using vesko::test::TempDir;
using vesko::test::TemplateFolders;

namespace {

// std::get throws std::bad_variant_access when the value holds another type, so reading through
// this helper checks the stored type as well as the content.
template <class T>
const T& As(const DataValue& a_value) {
    return std::get<T>(a_value);
}

}  // namespace

TEST(SqliteDatabaseTest, InstallsTheTemplateOnlyWhenNoDatabaseExists) {
    {
        SCOPED_TRACE("missing file: copied from the template");
        TemplateFolders f;
        SqliteDatabase db("user1.bytes", "dataTest.bytes", f.folders());
        EXPECT_TRUE(db.CanExQuery());
        EXPECT_EQ(db.GetDBPath(), (f.data() / "user1.bytes").string());
        EXPECT_TRUE(std::filesystem::exists(f.data() / "user1.bytes"));
        // This write has to land in the copy; the count of 0 in the template further down proves
        // that the two files are separate.
        EXPECT_TRUE(db.ExecuteNonQuery("insert into KeyValueData(Key, Value) values ('a', 'b');"));
        EXPECT_FALSE(std::filesystem::exists(f.assets() / "user1.bytes"));
        EXPECT_EQ(QueryColumn(f.assets() / "dataTest.bytes", "select count(*) from KeyValueData"),
                  std::vector<std::string>{"0"})
            << "the template itself stays untouched";
    }
    {
        SCOPED_TRACE("existing file: left as it is, even when the template is newer");
        TemplateFolders f;
        // The file is made before SqliteDatabase sees it and lacks the template's DataList table.
        // The count of 0 below therefore shows that nothing was copied over it or merged into it.
        RunSql(f.data() / "user1.bytes", "create table Old(x); insert into Old values (7);");
        SqliteDatabase db("user1.bytes", "dataTest.bytes", f.folders());
        EXPECT_TRUE(db.CanExQuery());
        EXPECT_EQ(QueryColumn(f.data() / "user1.bytes", "select x from Old"), std::vector<std::string>{"7"});
        EXPECT_EQ(
            QueryColumn(f.data() / "user1.bytes", "select count(*) from sqlite_master where name='DataList'"),
            std::vector<std::string>{"0"});
    }
    {
        SCOPED_TRACE("missing template: every statement refused with a log line");
        TemplateFolders f;
        LogCapture log;
        SqliteDatabase db("user1.bytes", "absent.bytes", f.folders());
        EXPECT_FALSE(db.CanExQuery());
        EXPECT_EQ(log.Count(LogLevel::Error, "ERROR: the file DB named absent.bytes"), 1);
        // Clearing the log parts the constructor's single line from the two that follow, one for
        // each refused statement.
        log.Clear();
        EXPECT_FALSE(db.ExecuteNonQuery("create table T(x);"));
        EXPECT_FALSE(db.ExecuteQuery("select 1;").has_value());
        EXPECT_EQ(log.Count(LogLevel::Error, "ERROR: Can't execute the query, verify DB origin file"), 2);
        EXPECT_FALSE(std::filesystem::exists(f.data() / "user1.bytes")) << "no empty database is created";
    }
    {
        SCOPED_TRACE("names with a folder part are refused");
        TemplateFolders f;
        LogCapture log;
        SqliteDatabase up("../escape.bytes", "dataTest.bytes", f.folders());
        // Here the database name is plain and the template name carries the folder part, so the
        // two objects together cover both parameters.
        SqliteDatabase down("dataTest.bytes", "../dataTest.bytes", f.folders());
        EXPECT_FALSE(up.CanExQuery());
        EXPECT_FALSE(down.CanExQuery());
        EXPECT_FALSE(std::filesystem::exists(f.data().parent_path() / "escape.bytes"));

        SqliteDatabase parent("..", "dataTest.bytes", f.folders());
        EXPECT_FALSE(parent.CanExQuery()) << "\"..\" names the folder above the data folder";
        EXPECT_FALSE(SqliteDatabase::IsPlainFileName(".."));
        EXPECT_FALSE(SqliteDatabase::IsPlainFileName("."));
        // Two leading dots alone do not make a name a folder: only the whole names "." and ".."
        // are refused here, so a prefix test would be too strict.
        EXPECT_TRUE(SqliteDatabase::IsPlainFileName("..bytes"));
    }
}

TEST(SqliteDatabaseTest, ReadsEachColumnByItsStorageType) {
    TemplateFolders f;
    SqliteDatabase db("types.bytes", "dataTest.bytes", f.folders());
    // A column declared without a type has no affinity that converts values, so SQLite keeps each
    // literal below in the storage class it was written in.
    ASSERT_TRUE(db.ExecuteNonQuery("create table T(v);"));
    struct Case {
        const char* literal;
        DataValue expected;
    };
    // -2147483649 lies one below the 32-bit minimum and 9223372036854775807 is the 64-bit maximum,
    // so narrowing an integer on the way would show. The empty text and the empty blob must each
    // keep their type and not turn into a null.
    const Case cases[] = {
        {"NULL", DataValue{}},
        {"5", DataValue{int64_t{5}}},
        {"-2147483649", DataValue{int64_t{-2147483649LL}}},
        {"9223372036854775807", DataValue{int64_t{9223372036854775807LL}}},
        {"36.5", DataValue{36.5}},
        {"'한글 텍스트'", DataValue{std::string("한글 텍스트")}},
        {"''", DataValue{std::string()}},
        {"x''", DataValue{std::vector<uint8_t>{}}},
        {"x'00FF'", DataValue{std::vector<uint8_t>{0x00, 0xFF}}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(db.ExecuteNonQuery("delete from T;"));
        ASSERT_TRUE(db.ExecuteNonQuery(std::string("insert into T values (") + c.literal + ");"));
        const auto table = db.ExecuteQuery("select v from T;");
        ASSERT_TRUE(table) << c.literal;
        ASSERT_EQ(table->Columns, std::vector<std::string>{"v"});
        ASSERT_EQ(table->Rows.size(), 1u) << c.literal;
        EXPECT_EQ(table->Rows[0]["v"], c.expected) << c.literal;
        EXPECT_EQ(table->Rows[0]["v"].index(), c.expected.index()) << c.literal;
    }
    EXPECT_EQ(DataValueText(DataValue{int64_t{5}}), "5");
    EXPECT_EQ(DataValueText(DataValue{36.5}), "36.5");
    EXPECT_EQ(DataValueText(DataValue{}), "");
}

TEST(SqliteDatabaseTest, RunsOnlyTheFirstStatementOfATextAndRecoversFromFailures) {
    TemplateFolders f;
    SqliteDatabase db("t.bytes", "dataTest.bytes", f.folders());
    // Only the create runs. The insert behind the first semicolon is dropped without an error and
    // the call still returns true, which is why the table is found empty.
    ASSERT_TRUE(db.ExecuteNonQuery("create table T(x); insert into T values (1);"));
    EXPECT_EQ(QueryColumn(db.GetDBPath(), "select count(*) from T"), std::vector<std::string>{"0"});
    ASSERT_TRUE(db.ExecuteNonQuery("insert into T values (1); insert into T values (2);"));
    EXPECT_EQ(QueryColumn(db.GetDBPath(), "select group_concat(x) from T"), std::vector<std::string>{"1"});

    try {
        db.ExecuteQuery("selec nothing;");
        ADD_FAILURE() << "a statement that does not compile must raise";
    } catch (const SqliteException& e) {
        EXPECT_NE(std::string(e.what()).find("syntax error"), std::string::npos) << e.what();
    }
    // The connection is expected to be closed after the throw as well, so the select that follows
    // cannot depend on what the failed statement left behind.
    EXPECT_FALSE(db.IsConnectionOpen());
    const auto after = db.ExecuteQuery("select x from T;");
    ASSERT_TRUE(after) << "the next statement runs normally";
    // The one row comes from the two-insert text above, of which only the first insert ran.
    EXPECT_EQ(after->Rows.size(), 1u);

    try {
        db.ExecuteNonQuery("select x from T;");
        ADD_FAILURE() << "a non-query that returns a row must raise";
    } catch (const SqliteException& e) {
        EXPECT_STREQ(e.what(), "Could not execute SQL statement.");
    }
    try {
        db.ExecuteNonQuery("insert into Missing values (1);");
        ADD_FAILURE();
    } catch (const SqliteException& e) {
        // SQLite's own reason is looked for in FullText(), which a caller should log when the
        // cause matters.
        EXPECT_NE(e.FullText().find("no such table"), std::string::npos) << e.FullText();
    }
    // A statement without result columns is accepted by ExecuteQuery too. It gives a table with no
    // columns and no rows, which differs from the empty optional of a refused statement.
    const auto alter = db.ExecuteQuery("alter table T add column y;");
    ASSERT_TRUE(alter);
    EXPECT_TRUE(alter->Columns.empty());
    EXPECT_TRUE(alter->Rows.empty());
    EXPECT_FALSE(db.IsConnectionOpen());
}

TEST(SqliteDatabaseTest, HangulAndBoundValuesReachTheLibraryWhole) {
    TemplateFolders f;
    SqliteDatabase db("t.bytes", "dataTest.bytes", f.folders());
    ASSERT_TRUE(db.ExecuteNonQuery("insert into KeyValueData(Key, Value) values ('체온', '삼십칠 도');"));
    const auto table = db.ExecuteQuery("select Value from KeyValueData where Key='체온';");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->Rows.size(), 1u);
    EXPECT_EQ(As<std::string>(table->Rows[0]["Value"]), "삼십칠 도");

    // Pasted between quotes into the SQL, this text would end the literal and start a second
    // statement. Bound to a placeholder it is plain data, and the select with the same bound value
    // must find the row again.
    const std::string hostile = "x'); drop table KeyValueData; --";
    ASSERT_TRUE(db.ExecuteNonQuery("insert into KeyValueData(Key, Value) values (?, ?);",
                                   {DataValue{hostile}, DataValue{int64_t{3}}}));
    const auto bound = db.ExecuteQuery("select Value from KeyValueData where Key=?;", {DataValue{hostile}});
    ASSERT_TRUE(bound);
    ASSERT_EQ(bound->Rows.size(), 1u);
    EXPECT_EQ(As<std::string>(bound->Rows[0]["Value"]), "3") << "the column's text affinity applies";
    EXPECT_THROW(db.ExecuteQuery("select ?;", {}), SqliteException) << "placeholders without values";
}

TEST(SqliteDatabaseTest, RowsMapColumnsByNameAndRefuseAWrongLength) {
    DataTable table;
    table.Columns = {"a", "b", "a"};
    EXPECT_TRUE(table.AddRow({DataValue{int64_t{1}}, DataValue{std::string("x")}, DataValue{int64_t{3}}}));
    ASSERT_EQ(table.Rows.size(), 1u);
    EXPECT_EQ(table.Rows[0]["a"], DataValue{int64_t{3}}) << "the later column of a name wins";
    // A name that is no column reads as null instead of raising, so a caller cannot tell it from a
    // stored null by the value alone.
    EXPECT_TRUE(IsNull(table.Rows[0]["missing"]));
    LogCapture log;
    // One value for three columns: the row is refused as a whole, leaving the single earlier row
    // in place.
    EXPECT_FALSE(table.AddRow({DataValue{}}));
    EXPECT_EQ(table.Rows.size(), 1u);
    EXPECT_TRUE(log.Contains("The number of values in the row must match the number of column"));
}

// A worker's write through a handle of its own holds the file's lock for a moment: a statement of another
// connection waits for it instead of failing at once.
TEST(SqliteDatabaseTest, AStatementWaitsForAnotherConnectionsWrite) {
    TemplateFolders f;
    SqliteDatabase first("user1.bytes", "dataTest.bytes", f.folders());
    SqliteDatabase second("user1.bytes", "dataTest.bytes", f.folders());
    // Both handles are set up before the worker starts: the first installs the file from the
    // template and the second finds it in place, so the threads compete only over the write.
    ASSERT_TRUE(first.CanExQuery() && second.CanExQuery());
    // Set by the worker once its insert has run inside the open transaction. The main thread spins
    // on it, so its own insert cannot start before the lock is held.
    std::atomic<bool> writing{false};
    std::thread worker([&] {
        SqliteDatabase::Transaction write(first);
        first.ExecuteNonQuery("insert into KeyValueData(Key, Value) values ('worker', '1');");
        writing = true;
        // The lock stays held for these 300 ms while the main thread tries to insert. Without a
        // wait inside SqliteDatabase, SQLite would report the file as busy and that insert would
        // fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        write.Commit();
    });
    while (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(second.ExecuteNonQuery("insert into KeyValueData(Key, Value) values ('main', '2');"));
    // The worker has to be joined before the count, and before the objects it refers to go out of
    // scope.
    worker.join();
    // Sorting by key makes the result independent of which insert was committed first.
    EXPECT_EQ(QueryColumn(f.data() / "user1.bytes", "select Key from KeyValueData order by Key"),
              (std::vector<std::string>{"main", "worker"}));
}
