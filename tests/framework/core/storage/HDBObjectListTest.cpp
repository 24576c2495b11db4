/*
 * Exercises the list rows of HDBObject on a fresh test database in each test: items go in through
 * AddListData and come back through GetListData and SearchListData. Raw selects look at the column
 * text as it lies on disk, percent-escaped, while the reads hand back decoded items. Numbers
 * reduces a result to its row numbers, so many expectations are plain number lists that show
 * selection and order at once. Optional results matter throughout: none means the read was refused
 * or failed, an empty list means nothing matched.
 */
#include <gtest/gtest.h>

#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/storage/HDBObject.h"
#include "platform/engine/Log.h"
#include "tests/support/framework/StorageFixtures.h"

using namespace vesko;
using vesko::engine::LogCapture;
using vesko::engine::LogLevel;
using vesko::test::Numbers;
using vesko::test::QueryColumn;
using vesko::test::TemplateFolders;
using Item = HDBObject::ListDataItem;

namespace {

using Db = vesko::test::TestDb;

// The registration time is fixed so that the stored text can be compared with a literal. An empty
// sort order stands for none given.
Item MakeItem(int a_nDataNo, const std::string& a_strList, const std::string& a_strJson,
              const std::string& a_strSortOrder = "") {
    return Item(a_nDataNo, a_strList, a_strSortOrder, DateTime(2024, 3, 1, 9, 30, 5),
                HKeyValueDataNode::CreateFromJsonString(a_strJson));
}

}  // namespace

TEST(HDBObjectListTest, AddStoresEscapedColumnsAndReadsThemBack) {
    Db d;
    ASSERT_TRUE(d.db.AddListData(MakeItem(-1, "req list", R"({"baby":"하늘","temp":"38.5"})")));
    // Hyphens and digits stay as they are; the space becomes %20 and each colon %3A.
    EXPECT_EQ(d.Raw("select RegDt from DataList"), std::vector<std::string>{"2024-03-01%2009%3A30%3A05"});
    EXPECT_EQ(d.Raw("select Category from DataList"), std::vector<std::string>{"req%20list"});
    // MakeItem passed an empty sort order; 5000 is the value filled in for it.
    EXPECT_EQ(d.Raw("select SortOrder from DataList"), std::vector<std::string>{"5000"});

    // The name is given in plain text although the column holds req%20list, so the read has to
    // compare in the escaped form.
    const auto items = d.db.GetListData("", false, "req list");
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1u);
    const Item& item = items->front();
    EXPECT_GT(item.DataNo, 0);
    EXPECT_EQ(item.ListName, "req list");
    EXPECT_EQ(item.SortOrder, "5000");
    EXPECT_EQ(item.RegDt, DateTime(2024, 3, 1, 9, 30, 5));
    ASSERT_TRUE(item.Data);
    EXPECT_EQ((*item.Data)["baby"].Value(), "하늘");
    EXPECT_EQ((*item.Data)["temp"].Value(), "38.5");
}

TEST(HDBObjectListTest, RowNumbersDecideBetweenAddingAndReplacing) {
    Db d;
    EXPECT_TRUE(d.db.AddListData(MakeItem(-1, "def", R"({"n":"1"})")));
    EXPECT_TRUE(d.db.AddListData(MakeItem(-1, "def", R"({"n":"1"})")));
    EXPECT_EQ(Numbers(d.db.GetListData()).size(), 2u) << "DataNo -1 twice gives two rows";
    // Were 0 stored as a real row number, the second add would replace the first and the table
    // would hold three rows instead of four.
    EXPECT_TRUE(d.db.AddListData(MakeItem(0, "def", R"({"n":"0"})")));
    EXPECT_TRUE(d.db.AddListData(MakeItem(0, "def", R"({"n":"0"})")));
    const auto numbers = Numbers(d.db.GetListData());
    EXPECT_EQ(numbers.size(), 4u) << "DataNo 0 counts as not stored yet: twice gives two more rows";
    for (int n : numbers) EXPECT_GT(n, 0);

    EXPECT_TRUE(d.db.AddListData(MakeItem(7, "def", R"({"n":"first"})")));
    // A positive number names its row, so the second add takes the place of the first, sort order
    // included.
    EXPECT_TRUE(d.db.AddListData(MakeItem(7, "def", R"({"n":"second"})", "10")));
    const auto items = d.db.GetListData("DataNo=7");
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1u) << "DataNo 7 twice leaves one row";
    EXPECT_EQ((*items->front().Data)["n"].Value(), "second");
    EXPECT_EQ(items->front().SortOrder, "10");

    LogCapture log;
    EXPECT_FALSE(d.db.AddListData(MakeItem(-1, "", R"({"n":"x"})")))
        << "an item without list name is refused";
    // Valid list name and JSON first, then the data is taken away, so the missing data alone
    // causes the refusal.
    Item noData = MakeItem(-1, "def", "{}");
    noData.Data = nullptr;
    EXPECT_FALSE(d.db.AddListData(noData));
    // Four numbered by the database plus row 7; the two refused items left nothing behind.
    EXPECT_EQ(d.Raw("select count(*) from DataList"), std::vector<std::string>{"5"});
}

TEST(HDBObjectListTest, ReadsFollowTheListNameWhereTextAndOrder) {
    Db d;
    for (int i = 1; i <= 4; ++i) ASSERT_TRUE(d.db.AddListData(MakeItem(i, "a", "{}")));
    ASSERT_TRUE(d.db.AddListData(MakeItem(10, "b", "{}")));
    // Same list name as rows 1 to 4 but another table, so row 5 would show up below if the table
    // argument were ignored.
    ASSERT_TRUE(d.db.AddListData(MakeItem(5, "a", "{}"), "AdList"));

    // These rows share one sort order, which leaves the row number to decide; the second argument
    // reverses it.
    EXPECT_EQ(Numbers(d.db.GetListData("", false, "a")), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Numbers(d.db.GetListData("", true, "a")), (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(Numbers(d.db.GetListData("DataNo>2", false, "a")), (std::vector<int>{3, 4}));
    EXPECT_EQ(Numbers(d.db.GetListData("   ", true, "a")), (std::vector<int>{4, 3, 2, 1}))
        << "spaces are no where";
    // DataNo>100 fits no row, so getting all five back shows that the condition was dropped. The
    // result is sorted here because this form promises no order.
    auto all = Numbers(d.db.GetListData("DataNo>100", true, ""));
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int>{1, 2, 3, 4, 10})) << "no list name: every row, where and order ignored";
    EXPECT_EQ(Numbers(d.db.GetListData("", false, "a", "AdList")), (std::vector<int>{5}));
    EXPECT_FALSE(d.db.GetListData("", false, "a", ""));
    LogCapture log;
    EXPECT_FALSE(d.db.GetListData("no such column", false, "a")) << "a failed select answers none";
}

TEST(HDBObjectListTest, SearchMatchesTheTextNotItsEscapes) {
    Db d;
    ASSERT_TRUE(d.db.AddListData(MakeItem(1, "검색 목록", R"({"memo":"해열제 먹음"})")));
    ASSERT_TRUE(d.db.AddListData(MakeItem(2, "검색 목록", R"({"memo":"Fever at night"})")));
    ASSERT_TRUE(d.db.AddListData(MakeItem(3, "검색 목록", R"({"memo":"100% done_ok"})")));
    // Same memo as row 1 in another list: a search that forgot the list name would answer 1 and 4.
    ASSERT_TRUE(d.db.AddListData(MakeItem(4, "other", R"({"memo":"해열제 먹음"})")));

    struct Case {
        const char* keyword;
        std::vector<int> expected;
    };
    // As a wildcard, d_n would match the "don" of "done_ok", so its empty result shows that the
    // underscore is taken literally. An empty keyword matches the whole list, still without row 4.
    const Case cases[] = {
        {"해열제 먹", {1}},  // Hangul and a space
        {"fever AT", {2}},   // ASCII letters in any case
        {"%", {3}},          // LIKE's wildcards match themselves
        {"_", {3}},         {"0%", {3}},
        {"d_n", {}},        {"ED", {}},  // the digits of an escape are no text: 해 is stored as %ED%95%B4
        {"95", {}},         {"", {1, 2, 3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Numbers(d.db.SearchListData(c.keyword, false, "검색 목록")), c.expected) << c.keyword;
    EXPECT_EQ(Numbers(d.db.SearchListData("먹음", true, "검색 목록")), (std::vector<int>{1}));
}

TEST(HDBObjectListTest, ReadsRefuseATableNameThatIsNoIdentifier) {
    Db d;
    ASSERT_TRUE(d.db.AddListData(MakeItem(1, "a", R"({"memo":"x"})")));
    ASSERT_TRUE(d.db.AddListData(MakeItem(2, "b", R"({"memo":"x"})")));
    // Gives the settings table a row, so a select diverted to KeyValueData would have something to
    // return.
    ASSERT_TRUE(d.db.SetString("TOKEN", "x"));
    LogCapture log;
    // Each would end or widen the statement before the list's condition: every list's rows, or the settings.
    for (const char* table : {"DataList--", "KeyValueData--", "DataList where 1=1 --", "DataList;",
                              "Data List", "DataList\n", "1DataList"}) {
        log.Clear();
        EXPECT_FALSE(d.db.GetListData("", false, "a", table)) << table;
        EXPECT_FALSE(d.db.SearchListData("x", false, "a", table)) << table;
        // One error line from each of the two reads; the log is cleared per name so that counts do
        // not add up. The name with a trailing newline catches a check that stops at the line end.
        EXPECT_EQ(log.Count(LogLevel::Error, "refused a table name that is not an identifier"), 2) << table;
    }
    EXPECT_EQ(Numbers(d.db.GetListData("", false, "a", "DataList")), (std::vector<int>{1}));
    EXPECT_EQ(Numbers(d.db.SearchListData("x", false, "a", "DataList")), (std::vector<int>{1}));
}

TEST(HDBObjectListTest, SearchTakesKeywordsOfAnyLength) {
    Db d;
    const std::string ascii(60000, 'x');
    std::string hangul;
    // Each syllable is three UTF-8 bytes and each byte becomes three characters: 20,000 * 3 * 3 =
    // 180,000.
    for (int i = 0; i < 20000; ++i) hangul += "열";  // 60,000 bytes, stored as 180,000
    ASSERT_TRUE(d.db.AddListData(MakeItem(1, "memo", R"({"memo":")" + ascii + R"(END"})")));
    ASSERT_TRUE(d.db.AddListData(MakeItem(2, "memo", R"({"memo":")" + hangul + R"("})")));
    struct Case {
        const char* name;
        std::string keyword;
        std::vector<int> expected;
    };
    // SQLite's LIKE refuses patterns of 50,000 bytes and more.
    const Case cases[] = {
        {"just below the pattern limit", std::string(49990, 'x'), {1}},
        {"at the pattern limit", std::string(50000, 'X'), {1}},
        {"the whole text", ascii + "end", {1}},
        {"longer than any text", std::string(60001, 'x'), {}},
        {"escaped three times over", hangul, {2}},
    };
    for (const auto& c : cases) {
        const auto items = d.db.SearchListData(c.keyword, false, "memo");
        // Separates a refused search from one without hits: 60,001 letters against a run of 60,000
        // must give an empty list, not none.
        ASSERT_TRUE(items) << c.name;
        EXPECT_EQ(Numbers(items), c.expected) << c.name;
    }
}
