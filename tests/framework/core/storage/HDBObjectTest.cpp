/*
 * Covers the general statements of HDBObject: insert, update, delete and select by table name,
 * with rows passed as key-value trees whose keys become column names. Writes escape text unless
 * told otherwise, selects into a tree decode it, and selects into a data table leave it as stored.
 * The later tests pin the failure side: which calls are refused, what each answers then, and what
 * the log may hold, since values must stay out of it. They also fix the behaviour before Init and
 * with a missing template.
 */
#include <gtest/gtest.h>

#include <functional>

#include "framework/core/FrameworkDebug.h"
#include "framework/core/storage/HDBObject.h"
#include "platform/engine/Log.h"
#include "tests/support/TestEngine.h"
#include "tests/support/framework/StorageFixtures.h"

using namespace vesko;
using vesko::engine::LogCapture;
using vesko::engine::LogLevel;
using vesko::test::QueryColumn;
using vesko::test::TemplateFolders;

namespace {

using Db = vesko::test::TestDb;

// The cells are set as text, the number included; a row inserted with "1" is still found by _id=1.
HKeyValueData Record(const char* a_id, const char* a_name, const char* a_memo) {
    HKeyValueData row;
    row["_id"].SetValue(std::string(a_id));
    row["name"].SetValue(std::string(a_name));
    row["memo"].SetValue(std::string(a_memo));
    return row;
}

}  // namespace

TEST(HDBObjectTest, KoreanTextRoundTripsEscapedOnDisk) {
    Db d;
    ASSERT_TRUE(d.db.InsertQuery(Record("1", "김하늘", "열 38.5도, 해열제 '반' 포"), "Record"));
    // Each syllable is three UTF-8 bytes, so the first one turns into %EA%B9%80 and the name into
    // nine escapes.
    EXPECT_EQ(d.Raw("select name from Record"), std::vector<std::string>{"%EA%B9%80%ED%95%98%EB%8A%98"});

    const auto tree = d.db.SelectQuery("*", "where _id=1", "Record");
    ASSERT_TRUE(tree);
    HKeyValueData t = *tree;
    // Without a key column the first row is filed under "0".
    EXPECT_EQ(t["0"]["name"].Value(), "김하늘");
    EXPECT_EQ(t["0"]["memo"].Value(), "열 38.5도, 해열제 '반' 포");
    EXPECT_EQ(t["0"]["_id"].Value(), "1");
    EXPECT_EQ(t["0"]["temp"].Value(), "") << "NULL reads as empty text";

    const auto raw = d.db.SelectQueryRetDataTable("name", "where _id=1", "Record");
    ASSERT_TRUE(raw);
    ASSERT_EQ(raw->Rows.size(), 1u);
    EXPECT_EQ(DataValueText(raw->Rows[0]["name"]), "%EA%B9%80%ED%95%98%EB%8A%98")
        << "the raw table is not unescaped";
}

TEST(HDBObjectTest, SelectIntoATree) {
    Db d;
    // The last argument switches escaping off, so the three characters %41 reach the disk as they
    // are. Selects decode whatever they find, which is why the memo reads as "A" below.
    ASSERT_TRUE(d.db.InsertQuery(Record("5", "a", "%41"), "Record", true, false));
    ASSERT_TRUE(d.db.InsertQuery(Record("9", "b", "it's"), "Record", true, false));
    HKeyValueData temp;
    temp["temp"].SetValue(std::string("36.5"));
    ASSERT_TRUE(d.db.UpdateQuery(temp, "where _id=5", "Record", false));
    // The quote is doubled only inside the statement; the column holds it once.
    EXPECT_EQ(d.Raw("select memo from Record where _id=9"), std::vector<std::string>{"it's"});

    // The fourth argument names the column whose value becomes the row's key, hence "5" and "9"
    // instead of positions.
    HKeyValueData byId = *d.db.SelectQuery("_id, name, temp, memo", "order by _id", "Record", "_id");
    ASSERT_EQ(byId.Count(), 2);
    EXPECT_EQ(byId["5"]["temp"].Value(), "36.5") << "a REAL reads as its number text";
    EXPECT_EQ(byId["5"]["memo"].Value(), "A") << "a stored escape sequence decodes on the way out";
    EXPECT_EQ(byId["9"]["_id"].Value(), "9") << "an INTEGER reads as decimal text";

    // Rows meeting one key merge: the later row's columns replace the earlier ones.
    HKeyValueData merged = *d.db.SelectQuery("1 as k, name", "order by _id", "Record", "k");
    ASSERT_EQ(merged.Count(), 1);
    // The constant k puts both rows under "1"; ordering by _id makes "b" the later one, so it
    // wins.
    EXPECT_EQ(merged["1"]["name"].Value(), "b");

    LogCapture log;
    // Row 5 comes first and has temp 36.5; row 9 was given no temp and so cannot supply a key.
    HKeyValueData nullKey = *d.db.SelectQuery("temp, name", "order by _id", "Record", "temp");
    ASSERT_EQ(nullKey.Count(), 1) << "the second row's key column is NULL: the select ends there";
    EXPECT_EQ(nullKey["36.5"]["name"].Value(), "a") << "and answers the tree filled so far";
    EXPECT_EQ(log.Count(LogLevel::Error, "SelectQuery Record"), 1);

    // An empty column list or table name answers none, unlike a select that merely finds no row.
    EXPECT_FALSE(d.db.SelectQuery("", "", "Record"));
    EXPECT_FALSE(d.db.SelectQueryRetDataTable("*", "", ""));
}

TEST(HDBObjectTest, MultiRowInsertWritesOneStatementAndCollapsesIdenticalRows) {
    Db d;
    HKeyValueData rows;
    for (int i = 0; i < 3; ++i) {
        auto& row = rows[std::to_string(i)];
        row.SetChild("Category", "list");
        // Rows 0 and 1 are identical on purpose. The statement joins its rows with UNION, which
        // drops duplicates, so three rows in give two in the table.
        row.SetChild("Value", i < 2 ? "same" : "other");
    }
    ASSERT_TRUE(d.db.InsertMultiRowsQuery(*rows.ToKeyValueDataNode(), "DataList"));
    EXPECT_EQ(d.Raw("select count(*) from DataList"), std::vector<std::string>{"2"});

    HKeyValueData hundred;
    for (int i = 0; i < 100; ++i) {
        auto& row = hundred[std::to_string(i)];
        row.SetChild("Category", "bulk");
        // The number makes each value different, so UNION has nothing to merge and all hundred
        // rows arrive.
        row.SetChild("Value", "{\"n\":\"" + std::to_string(i) + "\"}");
    }
    ASSERT_TRUE(d.db.InsertMultiRowsQuery(*hundred.ToKeyValueDataNode(), "DataList"));
    EXPECT_EQ(d.Raw("select count(*) from DataList where Category='bulk'"), std::vector<std::string>{"100"});
}

TEST(HDBObjectTest, ATreeKeyThatIsSqlIsRefusedAndTheTableStaysAsItWas) {
    Db d;
    ASSERT_TRUE(d.db.InsertQuery(Record("1", "a", "kept"), "Record"));
    LogCapture log;
    // A server reply's keys end up as column names: this one would drop the table.
    HKeyValueData reply =
        HKeyValueData::FromJsonString(R"({"name":"x","memo) values ('y'); drop table Record; --":"z"})");
    EXPECT_FALSE(d.db.InsertQuery(reply, "Record"));
    // Taken as a column name, this key would bring its own condition and comment out the real one,
    // changing rows other than _id 1.
    HKeyValueData update = HKeyValueData::FromJsonString(R"({"memo='owned' where 1=1; --":"z"})");
    EXPECT_FALSE(d.db.UpdateQuery(update, "where _id=1", "Record"));
    HKeyValueData rows;
    // A harmless key comes first, so checking just the first column of the row would not be
    // enough.
    rows["0"].SetChild("name", "x");
    rows["0"].SetChild("memo, _id) select 1, 2, 3; --", "y");
    EXPECT_FALSE(d.db.InsertMultiRowsQuery(*rows.ToKeyValueDataNode(), "Record"));

    EXPECT_EQ(d.Raw("select count(*) from Record"), std::vector<std::string>{"1"});
    EXPECT_EQ(d.Raw("select memo from Record"), std::vector<std::string>{"kept"});
    // One line for each refused call: the insert, the update and the multi-row insert.
    EXPECT_EQ(log.Count(LogLevel::Error, "refused a column name that is not an identifier"), 3);
    EXPECT_FALSE(log.Contains("drop table")) << "the refused key is not logged";
}

TEST(HDBObjectTest, BoundWhereFormsKeepOutsideValuesOutOfTheStatement) {
    Db d;
    ASSERT_TRUE(d.db.InsertQuery(Record("1", "a", "m1"), "Record"));
    ASSERT_TRUE(d.db.InsertQuery(Record("2", "b", "m2"), "Record"));
    // Pasted between quotes this would read name='a' or '1'='1' and match both rows. Bound to the
    // placeholder it is compared as one text, which no name equals.
    const std::string outside = "a' or '1'='1";
    const auto none = d.db.SelectQuery("*", SqlWhere("where name=?", {DataValue{outside}}), "Record");
    // The select itself succeeded, so there is a tree, only without rows.
    ASSERT_TRUE(none);
    EXPECT_EQ(HKeyValueData(*none).Count(), 0);
    HKeyValueData memo;
    memo["memo"].SetValue(std::string("changed"));
    // True means that the statement ran, not that a row changed.
    EXPECT_TRUE(d.db.UpdateQuery(memo, SqlWhere("where name=?", {DataValue{outside}}), "Record"));
    // The where text for a delete leaves out the word "where", because the statement adds it;
    // select and update expect it in the text.
    EXPECT_TRUE(d.db.DeleteQuery(SqlWhere("name=?", {DataValue{outside}}), "Record"));
    EXPECT_EQ(d.Raw("select group_concat(memo) from Record"), std::vector<std::string>{"m1,m2"});
    // The same form with a fitting value does delete, so the calls above spared the rows because
    // of the value.
    EXPECT_TRUE(d.db.DeleteQuery(SqlWhere("name=?", {DataValue{std::string("b")}}), "Record"));
    EXPECT_EQ(d.Raw("select count(*) from Record"), std::vector<std::string>{"1"});
}

TEST(HDBObjectTest, FailuresAnswerTheFailureValueAndLogTheTableNotTheValues) {
    Db d;
    LogCapture log;
    // The false asks for a plain insert. With replace, the second call would overwrite row 1
    // instead of failing on its key.
    ASSERT_TRUE(d.db.InsertQuery(Record("1", "secret-name", "secret-memo"), "Record", false));
    EXPECT_FALSE(d.db.InsertQuery(Record("1", "secret-name", "secret-memo"), "Record", false));
    EXPECT_EQ(log.Count(LogLevel::Error, "InsertQuery Record => "), 1);
    EXPECT_TRUE(log.Contains("UNIQUE constraint failed"));
    // Name and memo both contain this word, so one search covers the two values.
    EXPECT_FALSE(log.Contains("secret"));

    HKeyValueData memo;
    memo["memo"].SetValue(std::string("x"));
    EXPECT_FALSE(d.db.UpdateQuery(memo, "", "Record")) << "an update without where runs nothing";
    EXPECT_EQ(d.Raw("select memo from Record"), std::vector<std::string>{"secret-memo"});
    // An empty condition is refused here too, since the delete would otherwise clear the table.
    EXPECT_FALSE(d.db.DeleteQuery("", "Record"));
    EXPECT_FALSE(d.db.InsertQuery(HKeyValueData(), "Record"));
    // The table name has a valid form, so it passes the name check and the failure comes from
    // SQLite, whose message is logged.
    EXPECT_FALSE(d.db.InsertQuery(memo, "Nowhere"));
    EXPECT_TRUE(log.Contains("no such table: Nowhere"));
}

TEST(HDBObjectTest, AMissingTemplateRefusesEveryWriteWithOneErrorLine) {
    TemplateFolders folders;
    HDBObject db;
    db.Init("user.bytes", "absent.bytes", folders.folders());
    // Init counts as done even though the template is absent; it is the statements that fail
    // afterwards.
    ASSERT_TRUE(db.IsInit());
    LogCapture log;
    struct Case {
        const char* name;
        std::function<bool()> write;
    };
    const Case cases[] = {
        {"insert", [&] { return db.InsertQuery(Record("1", "a", "b"), "Record"); }},
        {"multi-row insert",
         [&] {
             HKeyValueData rows;
             rows["0"].SetChild("name", "a");
             return db.InsertMultiRowsQuery(*rows.ToKeyValueDataNode(), "Record");
         }},
        {"update", [&] { return db.UpdateQuery(Record("1", "a", "b"), "where _id=1", "Record"); }},
        {"delete", [&] { return db.DeleteQuery("_id=1", "Record"); }},
        {"list item", [&] { return db.AddListData(HDBObject::ListDataItem()); }},
    };
    for (const auto& c : cases) {
        // Cleared per case, so the count of one belongs to a single write.
        log.Clear();
        EXPECT_FALSE(c.write()) << c.name;
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << c.name;
    }
    const auto tree = db.SelectQuery("*", "", "Record");
    // The two reads differ here: the tree form answers an empty tree, the data table form answers
    // none. Callers of the tree form cannot tell this state from an empty table.
    ASSERT_TRUE(tree);
    EXPECT_EQ(HKeyValueData(*tree).Count(), 0);
    EXPECT_FALSE(db.SelectQueryRetDataTable("*", "", "Record"));
}

TEST(HDBObjectTest, BeforeInitEveryStatementFails) {
    HDBObject db;
    EXPECT_FALSE(db.IsInit());
    EXPECT_EQ(db.GetDBPath(), "");
    EXPECT_EQ(db.GetDBPath("x.bytes"), "");
    // Closing must also work when nothing was opened.
    db.CloseDB();
    LogCapture log;
    EXPECT_FALSE(db.InsertQuery(Record("1", "a", "b"), "Record"));
    EXPECT_FALSE(db.DeleteQuery("_id=1", "Record"));
    // Dereferenced without a check because the tree form answers an empty tree in this state, not
    // none.
    EXPECT_EQ(HKeyValueData(*db.SelectQuery("*", "", "Record")).Count(), 0);
    EXPECT_FALSE(db.SelectQueryRetDataTable("*", "", "Record"));
    EXPECT_EQ(db.GetString("k", "dflt"), "dflt");
    EXPECT_FALSE(db.SetString("k", "v"));
    // Insert, delete, the two selects, GetString and SetString log one line each, so a default
    // value returned before Init still leaves a trace.
    EXPECT_EQ(log.Count(LogLevel::Error, "not initialised"), 6);
}

TEST(HDBObjectTest, InitUsesTheRunningEnginesFolders) {
    // Must exist before Init, which takes its folders from the running engine when none are
    // passed.
    vesko::test::TestEngine engine;
    HDBObject db;
    LogCapture log;
    db.Init("user.bytes", "noSuchTemplate.bytes");
    EXPECT_EQ(db.GetDBPath(), (engine.dataFolder() / "user.bytes").string());
    // A name that was not given to Init is simply placed in the same data folder.
    EXPECT_EQ(db.GetDBPath("other.bytes"), (engine.dataFolder() / "other.bytes").string());
    EXPECT_TRUE(log.Contains("ERROR: the file DB named noSuchTemplate.bytes"))
        << "templates come from the packaged assets folder";
    EXPECT_FALSE(db.dbItem()->CanExQuery());
}

TEST(HDBObjectTest, TheDebugTraceNamesTheStatementAndTableNeverValuesOrWhereTexts) {
    Db d;
    LogCapture log;
    // Switched on after the database was set up, so the captured lines come from the statements
    // below.
    SetFrameworkDebugMode(true);
    EXPECT_TRUE(HDBObject::DEBUG_MODE);
    EXPECT_TRUE(d.db.InsertQuery(Record("3", "이름", "비밀 메모"), "Record"));
    HKeyValueData memo;
    memo["memo"].SetValue(std::string("새 메모"));
    EXPECT_TRUE(d.db.UpdateQuery(memo, "where _id=3", "Record"));
    EXPECT_TRUE(d.db.SelectQuery("*", "where name='hidden-name'", "Record"));
    EXPECT_TRUE(d.db.DeleteQuery("memo='hidden-memo'", "Record"));
    EXPECT_TRUE(d.db.AddListData(
        HDBObject::ListDataItem(-1, "private list", "", DateTime(2024, 1, 2), HKeyValueDataNode::Create())));
    EXPECT_TRUE(d.db.GetListData("DataNo>0", false, "private list"));
    EXPECT_TRUE(d.db.SearchListData("fever word", false, "private list"));
    EXPECT_TRUE(d.db.SetString("secret key", "secret value"));
    EXPECT_EQ(d.db.GetString("secret key"), "secret value");
    // The mode is shared by the whole process, so it goes off again before the checks and does not
    // reach other tests.
    SetFrameworkDebugMode(false);
    EXPECT_FALSE(HDBObject::DEBUG_MODE);

    // The double space in "insert  into" is the empty place of "or replace": an item numbered -1
    // is added by a plain insert.
    for (const char* line :
         {"HDBObject: insert or replace into Record(_id, name, memo)", "HDBObject: update Record set memo",
          "HDBObject: select from Record", "HDBObject: delete from Record",
          "HDBObject: insert  into DataList(", "HDBObject: select from DataList",
          "HDBObject: insert or replace into KeyValueData", "HDBObject: select from KeyValueData"})
        EXPECT_TRUE(log.Contains(line)) << line;
    // The percent sign catches values in their escaped form, which a search for the plain Korean
    // words would miss.
    for (const char* hidden : {"where", "_id=3", "hidden", "DataNo>0", "private", "fever", "secret", "%",
                               "비밀", "새 메모", "이름"})
        EXPECT_FALSE(log.Contains(hidden)) << hidden;

    log.Clear();
    EXPECT_TRUE(d.db.SetString("k", "v"));
    EXPECT_EQ(log.Count("HDBObject"), 0) << "switched off with the framework's other traces";
}
