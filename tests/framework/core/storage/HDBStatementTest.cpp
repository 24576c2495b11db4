/*
 * Pins the SQL text that HDBStatement builds, without opening a database. Each builder takes a row
 * tree or where text plus a table name and answers a Text holding the statement and a trace for
 * the log, or none when no valid statement can be made. The tables of cases fix the exact wording,
 * quoting and null handling, then the refusals, and the last test checks that the trace carries no
 * values.
 */
#include <gtest/gtest.h>

#include <functional>

#include "framework/core/data/HKeyValueData.h"
#include "framework/core/storage/HDBStatement.h"

using namespace vesko;

namespace {

// Columns appear in the statements in the order of these cells, so the expected texts depend on
// it.
HKeyValueData Row(std::initializer_list<std::pair<const char*, const char*>> a_cells) {
    HKeyValueData row;
    for (const auto& [key, value] : a_cells) row[key].SetValue(std::string(value));
    return row;
}

}  // namespace

TEST(HDBStatementTest, StatementTexts) {
    struct Case {
        const char* name;
        std::function<std::optional<HDBStatement::Text>()> build;
        const char* sql;
    };
    const Case cases[] = {
        {"insert or replace, null in any case unquoted",
         [] {
             // An insert recognises the word null in any case and writes it unquoted with its
             // spelling kept, so SQLite stores NULL; "x" is quoted as text.
             auto r = Row({{"a", "NULL"}, {"b", "Null"}, {"c", "x"}});
             // The two flags after the table name choose "or replace" and escaping, in that order.
             return HDBStatement::Insert(*r.ToKeyValueDataNode(), "T", true, true);
         },
         "insert or replace into T(a, b, c) values (NULL, Null, 'x');"},
        {"plain insert",
         [] {
             auto r = Row({{"a", "1"}});
             return HDBStatement::Insert(*r.ToKeyValueDataNode(), "T", false, true);
         },
         "insert  into T(a) values ('1');"},
        {"quote escaped as %27",
         [] {
             auto r = Row({{"a", "it's"}});
             return HDBStatement::Insert(*r.ToKeyValueDataNode(), "T", false, true);
         },
         "insert  into T(a) values ('it%27s');"},
        {"quote doubled without escaping",
         [] {
             // With escaping off the quote has to be doubled, or it would end the text after "it".
             auto r = Row({{"a", "it's"}});
             return HDBStatement::Insert(*r.ToKeyValueDataNode(), "T", false, false);
         },
         "insert  into T(a) values ('it''s');"},
        {"empty key passed over",
         [] {
             // The skipped cell stands first, which also shows that no stray comma is left in
             // front of the columns or values.
             auto r = Row({{"", "skip"}, {"a", "1"}, {"b", "2"}});
             return HDBStatement::Insert(*r.ToKeyValueDataNode(), "T", false, true);
         },
         "insert  into T(a, b) values ('1', '2');"},
        {"update keeps null as text",
         [] {
             // Unlike an insert, an update quotes the word null, so the column receives four
             // letters and not NULL.
             auto r = Row({{"a", "null"}, {"b", "it's"}});
             return HDBStatement::Update(*r.ToKeyValueDataNode(), "where _id=3", "T", true);
         },
         "update T set a='null', b='it%27s' where _id=3;"},
        {"update without escaping",
         [] {
             auto r = Row({{"a", "it's"}});
             return HDBStatement::Update(*r.ToKeyValueDataNode(), "where _id=3", "T", false);
         },
         "update T set a='it''s' where _id=3;"},
        {"multi-row insert: first row's columns, missing cells empty",
         [] {
             HKeyValueData rows;
             rows["0"].SetChild("a", "1");
             rows["0"].SetChild("b", "null");
             // This row has no "a". The columns come from the first row, so an empty text fills
             // the gap and keeps both selects equally wide, as UNION requires.
             rows["1"].SetChild("b", "y");
             return HDBStatement::InsertMultiRows(*rows.ToKeyValueDataNode(), "T", true, true);
         },
         "insert or replace into T(a,b)  SELECT '1', null UNION SELECT '', 'y'"},
        {"delete", [] { return HDBStatement::Delete("alarm_id=4", "Alarm"); },
         "delete from Alarm where alarm_id=4;"},
        {"select", [] { return HDBStatement::Select("*", "where x=1 order by y", "T"); },
         "select * from T where x=1 order by y;"},
        {"select without where", [] { return HDBStatement::Select("a, b", "", "T"); },
         "select a, b from T ;"},
    };
    for (const auto& c : cases) {
        const auto text = c.build();
        // Stops before the dereference below when a builder answered none.
        ASSERT_TRUE(text) << c.name;
        EXPECT_EQ(text->sql, c.sql) << c.name;
    }
}

TEST(HDBStatementTest, RefusesWhatCannotBecomeAStatement) {
    struct Case {
        const char* name;
        std::function<std::optional<HDBStatement::Text>()> build;
    };
    const Case cases[] = {
        {"insert without children",
         [] {
             HKeyValueData r;
             return HDBStatement::Insert(*r.ToKeyValueDataNode(), "T", true, true);
         }},
        {"insert with only empty keys",
         [] {
             // Empty keys are passed over, so this row ends up with no columns, just like the one
             // without children.
             auto r = Row({{"", "x"}});
             return HDBStatement::Insert(*r.ToKeyValueDataNode(), "T", true, true);
         }},
        {"insert into an empty table name",
         [] {
             auto r = Row({{"a", "x"}});
             return HDBStatement::Insert(*r.ToKeyValueDataNode(), "", true, true);
         }},
        {"insert with a key that is SQL",
         [] {
             // The key would close the column list and append a statement of its own.
             auto r = Row({{"a) values (1); drop table T; --", "x"}});
             return HDBStatement::Insert(*r.ToKeyValueDataNode(), "T", true, true);
         }},
        {"insert into a table name that is SQL",
         [] {
             auto r = Row({{"a", "x"}});
             return HDBStatement::Insert(*r.ToKeyValueDataNode(), "T; drop table T", true, true);
         }},
        {"multi-row insert with a hostile key in the first row",
         [] {
             HKeyValueData rows;
             // The column list is taken from the first row, so that is where a bad key would enter
             // the statement.
             rows["0"].SetChild("a=1 --", "1");
             return HDBStatement::InsertMultiRows(*rows.ToKeyValueDataNode(), "T", true, true);
         }},
        {"multi-row insert without rows",
         [] {
             HKeyValueData rows;
             return HDBStatement::InsertMultiRows(*rows.ToKeyValueDataNode(), "T", true, true);
         }},
        {"update with a hostile key",
         [] {
             auto r = Row({{"a='x' where 1=1; --", "x"}});
             return HDBStatement::Update(*r.ToKeyValueDataNode(), "where _id=1", "T", true);
         }},
        {"update with an empty where text",
         [] {
             // Without a condition the update would reach each row of the table, so an empty where
             // text is refused rather than left out.
             auto r = Row({{"a", "x"}});
             return HDBStatement::Update(*r.ToKeyValueDataNode(), "", "T", true);
         }},
        {"delete with an empty where text", [] { return HDBStatement::Delete("", "T"); }},
        {"delete from a hostile table name", [] { return HDBStatement::Delete("1=1", "T where 1=1; --"); }},
        {"select without a from-clause", [] { return HDBStatement::Select("*", "", ""); }},
    };
    for (const auto& c : cases) EXPECT_FALSE(c.build()) << c.name;
    struct Name {
        const char* name;
        bool ok;
    };
    // A letter or underscore must come first, digits may follow, and letters outside ASCII do not
    // count: "a1" passes, "1a" and the Korean word do not.
    const Name names[] = {{"DataNo", true}, {"_id", true}, {"data_1", true}, {"a1", true},
                          {"", false},      {"1a", false}, {"a b", false},   {"a-b", false},
                          {"체온", false},  {"a\"", false}};
    for (const auto& n : names) EXPECT_EQ(HDBStatement::IsIdentifier(n.name), n.ok) << n.name;
}

TEST(HDBStatementTest, TheTraceHoldsNoValue) {
    // Escaping is off in both calls below, so a value that slipped into the trace would appear in
    // plain text and be found by the searches.
    auto r = Row({{"memo", "아이가 열이 남"}, {"temp", "38.5"}});
    const auto insert = HDBStatement::Insert(*r.ToKeyValueDataNode(), "Record", true, false);
    const auto update = HDBStatement::Update(*r.ToKeyValueDataNode(), "where _id=1", "Record", false);
    ASSERT_TRUE(insert && update);
    for (const auto* trace : {&insert->trace, &update->trace}) {
        EXPECT_EQ(trace->find("38.5"), std::string::npos) << *trace;
        EXPECT_EQ(trace->find("아이가"), std::string::npos) << *trace;
        // The table name has to be there, so an empty trace would not pass.
        EXPECT_NE(trace->find("Record"), std::string::npos) << *trace;
    }
    // The row has only memo and temp, so _id could come from nowhere but the where text.
    EXPECT_EQ(update->trace.find("_id"), std::string::npos) << "no where text: " << update->trace;
}
