/*
 * Checks that schema scripts make the committed database templates, that new rows get the expected
 * defaults, and that a failing schema leaves an existing template as it was. Each test builds into
 * a temporary folder, so the source tree is only read. Results are examined in two ways: through
 * the tool's own description and through direct queries on the file.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempDir.h"
#include "tests/support/framework/StorageFixtures.h"
#include "tools/db_template/DbTemplate.h"

using vesko::test::QueryColumn;
using vesko::test::TempDir;
using vesko::tools::DbTemplate;

namespace {

const std::filesystem::path kSource = VESKO_SOURCE_DIR;

}  // namespace

// Every packaged template made by the tool, with its schema script.
TEST(DbTemplateTest, TheCommittedTemplatesAreWhatTheirSchemasMake) {
    struct Case {
        const char* schema;
        const char* bytes;
    };
    // A template is compared only when it is listed here; a new schema needs its own line.
    const Case cases[] = {
        {"dataFever.sql", "dataFever.bytes"},
        {"dataLog.sql", "dataLog.bytes"},
        {"dataFeverHospital.sql", "dataFeverHospital.bytes"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::string error;
        // A fatal assertion, because the descriptions below need the file that this call builds.
        ASSERT_TRUE(DbTemplate::Build(kSource / "resources/schema" / c.schema, dir / c.bytes, &error))
            << c.schema << ": " << error;
        const auto rebuilt = DbTemplate::Describe(dir / c.bytes, &error);
        ASSERT_TRUE(rebuilt) << error;
        const auto committed = DbTemplate::Describe(kSource / "resources/assets" / c.bytes, &error);
        ASSERT_TRUE(committed) << c.bytes << ": " << error;
        // The descriptions are compared, not the files' bytes, so a difference that Describe does
        // not report passes.
        EXPECT_EQ(*committed, *rebuilt)
            << c.bytes << " differs from its schema; rebuild it: make_db_template resources/schema/"
            << c.schema << " resources/assets/" << c.bytes;
        EXPECT_NE(rebuilt->find("DB_VER\t"), std::string::npos);
        EXPECT_EQ(QueryColumn(dir / c.bytes, "pragma integrity_check"), std::vector<std::string>{"ok"});
    }
}

TEST(DbTemplateTest, TheDiaryTemplateStartsAtVersionOneWithItsDefaults) {
    TempDir dir;
    ASSERT_TRUE(DbTemplate::Build(kSource / "resources/schema/dataFever.sql", dir / "t.bytes"));
    const auto file = dir / "t.bytes";
    EXPECT_EQ(QueryColumn(file, "select Value from KeyValueData where Key='DB_VER'"),
              std::vector<std::string>{"1"});
    // Only some columns are filled in, so the queries below read what the schema supplies for the
    // rest.
    vesko::test::RunSql(file,
                        "insert into md_data(_id, baby_id, type) values (-1, -2, 1);"
                        "insert into md_baby(_id) values (-2);"
                        "insert into md_alarm(alarm_id) values (7);");
    // The quote call tells an empty string from NULL: the first gives '' and the second would give
    // the word NULL. The expected "0/''" therefore means is_delete 0 and an empty group_id.
    EXPECT_EQ(QueryColumn(file, "select is_delete || '/' || quote(group_id) from md_data"),
              std::vector<std::string>{"0/''"});
    EXPECT_EQ(QueryColumn(file, "select is_delete from md_baby"), std::vector<std::string>{"0"});
    // The row was inserted with alarm_id 7 and no _id, so the 1 shows that _id is numbered by
    // itself and does not follow alarm_id.
    EXPECT_EQ(QueryColumn(file, "select _id || '/' || is_delete from md_alarm"),
              std::vector<std::string>{"1/0"});
}

TEST(DbTemplateTest, ABrokenSchemaLeavesTheOldTemplateAndSaysWhy) {
    TempDir dir;
    const auto good = dir.Write("good.sql",
                                "CREATE TABLE KeyValueData (DataNo INTEGER PRIMARY KEY, Key TEXT, "
                                "Value TEXT); INSERT INTO KeyValueData(Key, Value) VALUES ('DB_VER', '3');");
    // The first statement is valid and the second is not, so the build fails after part of the
    // schema could already have run.
    const auto bad =
        dir.Write("bad.sql", "CREATE TABLE KeyValueData (DataNo INTEGER PRIMARY KEY);\nCREATE TABL oops;");
    ASSERT_TRUE(DbTemplate::Build(good, dir / "t.bytes"));
    std::string error;
    EXPECT_FALSE(DbTemplate::Build(bad, dir / "t.bytes", &error));
    EXPECT_NE(error.find("bad.sql"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "t.bytes.tmp"));
    // Still the 3 that the good schema stored, so the failed build did not replace the file.
    EXPECT_EQ(QueryColumn(dir / "t.bytes", "select Value from KeyValueData"), std::vector<std::string>{"3"});
    EXPECT_FALSE(DbTemplate::Build(dir / "missing.sql", dir / "u.bytes", &error));
    EXPECT_FALSE(DbTemplate::Describe(dir / "missing.bytes", &error));
    EXPECT_FALSE(DbTemplate::Describe(good, &error)) << "a text file is no template";
}
