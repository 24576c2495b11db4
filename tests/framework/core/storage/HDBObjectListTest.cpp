#include <gtest/gtest.h>

#include "framework/core/storage/HDBObject.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "platform/engine/Log.h"
#include "tests/support/framework/StorageFixtures.h"

using namespace vesko;
using vesko::engine::LogCapture;
using vesko::test::Numbers;
using vesko::test::QueryColumn;
using vesko::test::TemplateFolders;
using Item = HDBObject::ListDataItem;

namespace {

using Db = vesko::test::TestDb;

Item MakeItem(int a_nDataNo, const std::string& a_strList, const std::string& a_strJson,
              const std::string& a_strSortOrder = "") {
    return Item(a_nDataNo, a_strList, a_strSortOrder, DateTime(2024, 3, 1, 9, 30, 5),
                HKeyValueDataNode::CreateFromJsonString(a_strJson));
}

}  // namespace

TEST(HDBObjectListTest, AddStoresEscapedColumnsAndReadsThemBack) {
    Db d;
    ASSERT_TRUE(d.db.AddListData(MakeItem(-1, "req list", R"({"baby":"하늘","temp":"38.5"})")));
    EXPECT_EQ(d.Raw("select RegDt from DataList"), std::vector<std::string>{"2024-03-01%2009%3A30%3A05"});
    EXPECT_EQ(d.Raw("select Category from DataList"), std::vector<std::string>{"req%20list"});
    EXPECT_EQ(d.Raw("select SortOrder from DataList"), std::vector<std::string>{"5000"});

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
    EXPECT_TRUE(d.db.AddListData(MakeItem(0, "def", R"({"n":"0"})")));
    EXPECT_TRUE(d.db.AddListData(MakeItem(0, "def", R"({"n":"0"})")));
    const auto numbers = Numbers(d.db.GetListData());
    EXPECT_EQ(numbers.size(), 4u) << "DataNo 0 counts as not stored yet: twice gives two more rows";
    for (int n : numbers) EXPECT_GT(n, 0);

    EXPECT_TRUE(d.db.AddListData(MakeItem(7, "def", R"({"n":"first"})")));
    EXPECT_TRUE(d.db.AddListData(MakeItem(7, "def", R"({"n":"second"})", "10")));
    const auto items = d.db.GetListData("DataNo=7");
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1u) << "DataNo 7 twice leaves one row";
    EXPECT_EQ((*items->front().Data)["n"].Value(), "second");
    EXPECT_EQ(items->front().SortOrder, "10");

    LogCapture log;
    EXPECT_FALSE(d.db.AddListData(MakeItem(-1, "", R"({"n":"x"})")))
        << "an item without list name is refused";
    Item noData = MakeItem(-1, "def", "{}");
    noData.Data = nullptr;
    EXPECT_FALSE(d.db.AddListData(noData));
    EXPECT_EQ(d.Raw("select count(*) from DataList"), std::vector<std::string>{"5"});
}

TEST(HDBObjectListTest, ReadsFollowTheListNameWhereTextAndOrder) {
    Db d;
    for (int i = 1; i <= 4; ++i) ASSERT_TRUE(d.db.AddListData(MakeItem(i, "a", "{}")));
    ASSERT_TRUE(d.db.AddListData(MakeItem(10, "b", "{}")));
    ASSERT_TRUE(d.db.AddListData(MakeItem(5, "a", "{}"), "AdList"));

    EXPECT_EQ(Numbers(d.db.GetListData("", false, "a")), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Numbers(d.db.GetListData("", true, "a")), (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(Numbers(d.db.GetListData("DataNo>2", false, "a")), (std::vector<int>{3, 4}));
    EXPECT_EQ(Numbers(d.db.GetListData("   ", true, "a")), (std::vector<int>{4, 3, 2, 1}))
        << "spaces are no where";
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
    ASSERT_TRUE(d.db.AddListData(MakeItem(4, "other", R"({"memo":"해열제 먹음"})")));

    struct Case {
        const char* keyword;
        std::vector<int> expected;
    };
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
