/*
 * Checks the functions that turn a facility row into finder options, flags, times, department
 * names and distances, and then the framework behaviour under them. The row helpers read server
 * text that may be missing, "null" or malformed, so most cases pin the fallback value. The second
 * group covers tag parsing, JSON reading, sorting and the distance formula without opening a
 * screen, so a failure there points below the finders.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "features/maps/hospital/HospitalRow.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HValue.h"
#include "framework/core/resources/HUtil.h"

using namespace vesko;

namespace {

HKeyValueDataNode::Ptr RowOf(const char* a_szJson) {
    return HKeyValueDataNode::CreateFromJsonString(a_szJson);
}

}  // namespace

TEST(HospitalRowTest, OptionsOfEachTabFilterAndSort) {
    // The same favourites are passed for every tab, yet they show up only in the options of tab 3.
    // Their ids are joined in the order they were added.
    HKeyValueData twoFavorites;
    twoFavorites.SetChild("A", "에이병원");
    twoFavorites.SetChild("B", "비병원");
    struct Case {
        const char* name;
        int tab, filter;
        const char* code;
        int sort;
        const char* options;
    };
    // Filter 0 adds no second flag group; filter 1 adds one holding the given code. Sort 0 gives
    // "distance" and 1 gives "dutyName". A tab outside the range is not refused: it just sends no
    // filter, which leaves the sort alone.
    const Case cases[] = {
        {"tab 0", 0, 0, "ALL", 0, R"({"flagGroups":{"flags01":{"Tel":"3","Dep":"Y"}},"sort":"distance"})"},
        {"tab 0 with 내과 by name", 0, 1, "D001", 1,
         R"({"flagGroups":{"flags01":{"Tel":"3","Dep":"Y"},"flags02":{"D001":"Y"}},"sort":"dutyName"})"},
        {"tab 1", 1, 0, "ALL", 0, R"({"flagGroups":{"flags01":{"Rel":"Y"}},"sort":"distance"})"},
        {"tab 2 with 검체채취 가능 by name", 2, 1, "Col", 1,
         R"({"flagGroups":{"flags01":{"Sel":"Y","Drive":"Y"},"flags02":{"Col":"Y"}},"sort":"dutyName"})"},
        {"favourites A then B", 3, 0, "ALL", 0, R"({"hpids":"A,B","sort":"distance"})"},
        {"tab 4", 4, 0, "ALL", 1, R"({"flagGroups":{"flags01":{"Report":"Y"}},"sort":"dutyName"})"},
        {"a tab outside 0-4", 7, 0, "ALL", 0, R"({"sort":"distance"})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hospital::FinderOptions(c.tab, c.filter, c.code, c.sort, &twoFavorites), c.options)
            << c.name;
}

TEST(HospitalRowTest, FlagsAreExactYAndNullIsRemovedWhereRead) {
    // One row holds a field for each rule. A flag must be exactly "Y", "null" is cut out wherever
    // it stands, so "anullb" reads "ab", and a position needs both numbers: the good longitude
    // reads 0 here because the latitude is missing.
    auto row = RowOf(
        R"({"flagCheck":"Y","flagCol":"y","flagDrive":"Yes","flagTel":"3","wgs84Lat":"null","wgs84Lon":"126.9",)"
        R"("dutyTime1s":"900","dutyTime1c":"1800","dutyTime2s":"null","dutyTime3s":"12","memo":"anullb"})");
    EXPECT_TRUE(hospital::IsFlag(*row, "flagCheck"));
    EXPECT_FALSE(hospital::IsFlag(*row, "flagCol")) << "lower-case y";
    EXPECT_FALSE(hospital::IsFlag(*row, "flagDrive"));
    EXPECT_FALSE(hospital::IsFlag(*row, "flagResv")) << "missing";
    EXPECT_EQ(hospital::Latitude(*row), 0) << "\"null\" reads as no position";
    EXPECT_EQ(hospital::Longitude(*row), 0) << "one number alone places nothing";
    EXPECT_EQ(hospital::CleanField(*row, "memo"), "ab");
    EXPECT_EQ(hospital::OpeningTime(*row, 1), "0900") << "three characters get the leading zero";
    EXPECT_EQ(hospital::ClosingTime(*row, 1), "1800");
    EXPECT_EQ(hospital::OpeningTime(*row, 2), "") << "\"null\"";
    EXPECT_EQ(hospital::OpeningTime(*row, 3), "") << "shorter than three";

    struct Tel {
        const char* text;
        int level;
    };
    // The level has to be a whole number. "3.5" gives 0 and not 3, so a malformed level can't pass
    // for a real one.
    for (const Tel& t : {Tel{"4", 4}, Tel{"3", 3}, Tel{"2", 2}, Tel{"", 0}, Tel{"3.5", 0}, Tel{"x", 0}}) {
        auto r = RowOf((std::string(R"({"flagTel":")") + t.text + "\"}").c_str());
        EXPECT_EQ(hospital::FlagTel(*r), t.level) << t.text;
    }
}

TEST(HospitalRowTest, DepartmentsFollowTheTableAndIgnoreUnknownCodes) {
    EXPECT_EQ(hospital::kDepartments.size(), 25u);
    EXPECT_STREQ(hospital::kDepartments.back().code, "D034");
    // Four flags are "Y" but two names come out, because codes the table doesn't hold are passed
    // over. D001 is skipped for its "N". Names are joined with "|".
    auto row = RowOf(R"({"flagD013":"Y","flagD015":"Y","flagD002":"Y","flagD001":"N","flagD030":"Y"})");
    EXPECT_EQ(hospital::DepartmentNames(*row), "소아청소년과|이비인후과");
}

TEST(HospitalRowTest, DistanceTextIsOneDecimalOfKilometres) {
    struct Case {
        double metres;
        const char* text;
    };
    // Metres are divided by 1000 and rounded: 1234 becomes 1.2, and 12345678 becomes 12345.7,
    // without a thousands separator.
    for (const Case& c :
         {Case{1234, "1.2km"}, Case{0, "0.0km"}, Case{49.9, "0.1km"}, Case{12345678, "12345.7km"}})
        EXPECT_EQ(hospital::DistanceText(c.metres), c.text) << c.metres;
    // One coordinate is empty and the other isn't a number; either way the result is an empty text
    // and not a distance.
    auto nowhere = RowOf(R"({"wgs84Lat":"","wgs84Lon":"abc"})");
    EXPECT_EQ(hospital::DistanceText(37.529808, 126.96474, *nowhere), "")
        << "a row without position is not measured from 0, 0";
}

// The framework behaviour the finders rely on.
TEST(FacilityFrameworkContractTest, ParsingXmlBoundsAndWrappedJson) {
    struct Case {
        const char* name;
        const char* text;
        int start, end;
        const char* expected;
    };
    // An end of -1 searches to the end of the text. In "<TAB>3</TAB>" the closing tag starts at
    // index 6, so an end of 5 cuts it off and the default "D" comes back. An empty element gives
    // the default as well, not an empty text.
    const Case cases[] = {
        {"negative start is 0", "<TAB>3</TAB>", -5, -1, "3"},
        {"end past the text is the end", "<TAB>3</TAB>", 0, 1000, "3"},
        {"closing tag past the end", "<TAB>3</TAB>", 0, 5, "D"},
        {"missing closing tag", "<TAB>3", 0, -1, "D"},
        {"empty element", "<TAB></TAB>", 0, -1, "D"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HString::ParsingXml(c.text, "TAB", c.start, c.end, "D").ToString(), c.expected) << c.name;
    // A missing tag yields the empty default, and the number conversion then falls back to 0; this
    // is how parameters without a TAB end up on the first tab.
    EXPECT_EQ(HString::ToAtoi(HString::ParsingXml("<X>1</X>", "TAB", 0, -1, "").ToString(), 0), 0);

    HKeyValueData wrapped = HKeyValueData::FromJsonString(R"(<response>{"rc":"1","data":[]}</response>)");
    EXPECT_EQ(wrapped["rc"].ValueInt(), 1) << "text around the outermost object is skipped";
    // Text without any object gives an empty tree, not an error, so callers have to check for the
    // fields they need.
    EXPECT_EQ(HKeyValueData::FromJsonString("not json").Count(), 0);
    HKeyValueData empty = HKeyValueData::FromJsonString(R"({"rc":"1","data":[]})");
    // The node must exist even with no rows in it, since that is what separates an empty page from
    // a reply without data.
    const HKeyValueDataNode* data = empty.FindChild("data");
    ASSERT_NE(data, nullptr) << "an empty row array is kept (as an empty node, not typed as an array)";
    EXPECT_EQ(data->Count(), 0);
    // Decimals and exponents aren't cut down to their whole part; the value becomes 0.
    EXPECT_EQ(HValue("2.5").ValueInt(), 0);
    EXPECT_EQ(HValue("1e3").ValueInt(), 0);
}

TEST(FacilityFrameworkContractTest, AddChildKeysAndStableDecimalSort) {
    HKeyValueData tree;
    for (const char* v : {"2", "1", "2", "3"}) {
        auto child = HKeyValueDataNode::Create();
        child->SetChild("n", v);
        // Count is read before the child is added, so the ids run 0 to 3 in the order of
        // insertion, like the keys.
        child->SetChild("id", std::to_string(tree.Count()));
        tree.AddChild(child);
    }
    EXPECT_TRUE(tree.ContainsKey("0") && tree.ContainsKey("3"));
    ASSERT_TRUE(tree.SortAsDecimal("n", true));
    std::string order;
    for (int i = 0; i < tree.Count(); ++i) order += (*tree[i])["id"].Value();
    // The sort is descending: 3 (id 3), then the two 2s in their first order (ids 0 and 2), then 1
    // (id 1).
    EXPECT_EQ(order, "3021") << "equal values keep their order";
}

TEST(FacilityFrameworkContractTest, DistanceIsOnePassVincentyWithoutDivisionByZero) {
    // Computed once with the one-pass formula and kept.
    struct Case {
        const char* name;
        double lat1, lon1, lat2, lon2, metres;
    };
    const Case cases[] = {
        {"Seoul to Busan", 37.5665, 126.978, 35.1796, 129.0756, 324678.2353},
        {"default to 1 km north", 37.529808, 126.96474, 37.538808, 126.96474, 998.8891},
        {"default to 0, 0", 37.529808, 126.96474, 0, 0, 13162092.6512},
    };
    // The tolerance is one millionth of the distance, about 0.3 m for Seoul to Busan and 13 m for
    // the longest case.
    for (const Case& c : cases)
        EXPECT_NEAR(HUtil::distance(c.lat1, c.lon1, c.lat2, c.lon2), c.metres, c.metres * 1e-6) << c.name;
    // Identical and opposite points are where the formula's divisors can reach zero. Identical
    // ones must give exactly 0; for opposite ones only a finite result is required.
    EXPECT_EQ(HUtil::distance(0, 0, 0, 0), 0);
    EXPECT_EQ(HUtil::distance(37.5, 127, 37.5, 127), 0);
    EXPECT_TRUE(std::isfinite(HUtil::distance(0, 0, 0, 180))) << "antipodes";
    EXPECT_TRUE(std::isfinite(HUtil::distance(10, 20, -10, -160))) << "antipodes off the equator";
    // The differences are 3 and 4, so the plane distance is 5.
    EXPECT_FLOAT_EQ(HUtil::GetDistance(1, 2, 4, 6), 5.f) << "degrees in, the plane distance out";
}
