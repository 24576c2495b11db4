/*
 * Checks the helpers that turn vaccine review data into request texts, label keys, photo lists and
 * display texts, and that read the server's replies. A row is built from a JSON literal by RowOf,
 * handed to one helper, and the result is compared with an exact expected value; most tests loop
 * over a table whose entry is printed on failure. Two things carry state: a row keeps its parsed
 * photo list between calls, and InfoText depends on the vaccine table put into the shared AppData
 * beforehand. The age, date and info texts run in a fixture with its own language texts, since
 * their wording is looked up.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/core/model/AppData.h"
#include "features/vaccine/review/VaccineReviewData.h"
#include "framework/core/text/Language.h"
#include "tests/app/core/model/AppDataFixture.h"
#include "tests/support/framework/StorageFixtures.h"

using namespace vesko;
using namespace vesko::review;

namespace {

// The tree is local and ends with this call, so the returned pointer is what keeps the row usable
// for the test.
RowPtr RowOf(const std::string& a_strJson) {
    HKeyValueData tree = HKeyValueData::FromJsonString(a_strJson);
    return tree.ToKeyValueDataNode();
}

// Joins each entry as "(url thumb)", so one comparison covers count, order and both addresses. No
// photos give "", and an empty thumb still leaves its space, as in "(u2 )". The call goes through
// PhotosOf, so it can leave a parsed list in the row.
std::string Photos(HKeyValueDataNode& a_row) {
    std::string out;
    for (const Photo& p : PhotosOf(a_row)) out += "(" + p.url + " " + p.thumb + ")";
    return out;
}

// Filters are zero-based positions, while the text carries values: age index i becomes (i + 1) *
// 10 and vaccine index i becomes i + 1. So ages {0, 2} give "10,30" and vaccine {1} gives "2". A
// filter with nothing chosen, or a missing user, leaves its member out instead of sending an empty
// one.
TEST(VaccineReviewDataTest, ListOptionsText) {
    struct Case {
        const char* name;
        std::vector<int> ages;
        std::vector<int> vaccines;
        std::optional<int> user;
        const char* options;
    };
    const Case cases[] = {
        {"no filter", {}, {}, std::nullopt, "{}"},
        {"first and third age groups, second vaccine",
         {0, 2},
         {1},
         std::nullopt,
         R"({"ages":"10,30","vaccines":"2"})"},
        {"the last of each", {8}, {3}, std::nullopt, R"({"ages":"90","vaccines":"4"})"},
        {"vaccines only", {}, {0, 3}, std::nullopt, R"({"vaccines":"1,4"})"},
        {"my reviews", {}, {}, 77, R"({"user_sn":"77"})"},
    };
    for (const Case& c : cases) {
        // The empty braces start the flags at false, so just the indexes listed in the case are
        // chosen.
        AgeFilter ages{};
        VaccineFilter vaccines{};
        for (int i : c.ages) ages[static_cast<size_t>(i)] = true;
        for (int i : c.vaccines) vaccines[static_cast<size_t>(i)] = true;
        EXPECT_EQ(ListOptionsText(ages, vaccines, c.user), c.options) << c.name;
    }
}

// Each key is a fixed start plus the index, padded to two digits: age chips start at 03, vaccine
// chips at 13, pain labels at 10 in a series of their own. Age indexes 6 and 7 straddle the step
// from 09 to 10, where the padding zero has to go.
TEST(VaccineReviewDataTest, VocabularyKeys) {
    EXPECT_EQ(AgeChipKey(0), "POPUP_VACCINE_REVIEW_FILTER_TEXT03");
    EXPECT_EQ(AgeChipKey(6), "POPUP_VACCINE_REVIEW_FILTER_TEXT09");
    EXPECT_EQ(AgeChipKey(7), "POPUP_VACCINE_REVIEW_FILTER_TEXT10");
    EXPECT_EQ(AgeChipKey(8), "POPUP_VACCINE_REVIEW_FILTER_TEXT11");
    EXPECT_EQ(VaccineChipKey(0), "POPUP_VACCINE_REVIEW_FILTER_TEXT13");
    EXPECT_EQ(VaccineChipKey(3), "POPUP_VACCINE_REVIEW_FILTER_TEXT16");
    EXPECT_EQ(PainLabelKey(0), "POPUP_VACCINE_REVIEW_TEXT10");
    EXPECT_EQ(PainLabelKey(4), "POPUP_VACCINE_REVIEW_TEXT14");
}

// The comparison is on the raw text, so member order and spacing count too. An empty list is
// written as "[]", not as an empty text.
TEST(VaccineReviewDataTest, PhotoListTextPutsUrlBeforeThumbAndEscapes) {
    EXPECT_EQ(PhotoListText({}), "[]");
    EXPECT_EQ(
        PhotoListText({{"http://h/a.jpg", "http://h/a_t.jpg"}, {"http://h/b\"c.jpg", "t"}}),
        R"([{"url":"http://h/a.jpg","thumb":"http://h/a_t.jpg"},{"url":"http://h/b\"c.jpg","thumb":"t"}])");
}

TEST(VaccineReviewDataTest, PhotosOfReadsTheArrayOnceAndKeepsIt) {
    struct Case {
        const char* name;
        const char* photoData;
        const char* photos;
    };
    // The photo list is a JSON text inside a JSON string, hence the escaped quotes: parsing the
    // row removes the backslashes and PhotosOf then parses what is left. The "nullify" address
    // shows that the word null empties the list just when it is the whole text, not when it occurs
    // inside an address.
    const Case cases[] = {
        {"missing", nullptr, ""},
        {"empty", "", ""},
        {"null", "null", ""},
        {"empty array", "[]", ""},
        {"not an array", R"({\"url\":\"u\"})", ""},
        {"not JSON", "[{", ""},
        {"two entries",
         R"([{\"url\":\"http://h/1\",\"thumb\":\"http://h/1t\"},{\"url\":\"u2\",\"thumb\":\"\"}])",
         "(http://h/1 http://h/1t)(u2 )"},
        {"an address holding null", R"([{\"url\":\"http://h/nullify.jpg\",\"thumb\":\"t\"}])",
         "(http://h/nullify.jpg t)"},
    };
    for (const Case& c : cases) {
        // A nullptr leaves the member out altogether, which is a different input from a member
        // holding an empty text.
        const std::string member = c.photoData ? std::string(R"(,"photo_data":")") + c.photoData + "\"" : "";
        RowPtr row = RowOf(R"({"_id":"4")" + member + "}");
        EXPECT_EQ(Photos(*row), c.photos) << c.name;
    }
    // Once parsed, the row's own list is reused: a changed text is not read again until the list is removed.
    RowPtr row = RowOf(R"({"photo_data":"[{\"url\":\"a\",\"thumb\":\"b\"}]"})");
    EXPECT_EQ(Photos(*row), "(a b)");
    ASSERT_TRUE(row->ContainsKey("photo_data_obj"));
    // SetChild takes the value as it is, with no surrounding JSON string to parse, so the quotes
    // are not escaped here.
    row->SetChild("photo_data", R"([{"url":"c","thumb":"d"}])");
    EXPECT_EQ(Photos(*row), "(a b)");
    row->RemoveKey("photo_data_obj");
    EXPECT_EQ(Photos(*row), "(c d)");
}

// Asks whether user 12 is in the list. Ids are compared whole, so "120" and 1 do not match, and 12
// is found in any position and as text or number. A bare 12 is no array and counts as no like, the
// same as broken or empty input.
TEST(VaccineReviewDataTest, OwnLikeReadsTextsAndNumbers) {
    struct Case {
        const char* likeData;
        bool own;
    };
    const Case cases[] = {
        {"", false},    {"null", false},  {"[]", false},           {R"([\"12\"])", true},
        {"[12]", true}, {"[3,12]", true}, {R"([\"120\"])", false}, {"[1]", false},
        {"12", false},  {"[{", false},    {R"([\"x\"])", false},   {R"([\"\"])", false},
    };
    for (const Case& c : cases) {
        RowPtr row = RowOf(std::string(R"({"like_data":")") + c.likeData + "\"}");
        EXPECT_EQ(IsOwnLike(*row, 12), c.own) << c.likeData;
    }
}

// A reply is JSON inside a response element, and a value comes back just for rc 1, given as text
// or as number. Plain error texts, broken JSON and a missing rc all end in the same empty result.
TEST(VaccineReviewDataTest, SuccessReplyNeedsRcOne) {
    struct Case {
        const char* name;
        const char* reply;
        bool success;
    };
    const Case cases[] = {
        {"empty", "", false},
        {"error text", "Error : timeout", false},
        {"not JSON", "<response>{oops</response>", false},
        {"rc 0", R"(<response>{"rc":"0"}</response>)", false},
        {"rc missing", R"(<response>{"data":[]}</response>)", false},
        {"rc 1", R"(<response>{"rc":"1","data":[]}</response>)", true},
        {"rc 1 as number", R"(<response>{"rc":1}</response>)", true},
    };
    for (const Case& c : cases) EXPECT_EQ(SuccessReply(c.reply).has_value(), c.success) << c.name;
}

// Members of the reply overwrite those of the row, and a member the reply lacks, here memo, keeps
// its old value.
TEST(VaccineReviewDataTest, CopyMembersCopiesEveryMemberOfTheReply) {
    RowPtr row = RowOf(R"({"_id":"4","like_cnt":"1","like_data":"[]","memo":"m"})");
    RowPtr data = RowOf(R"({"like_cnt":"2","like_data":"[\"77\"]","best":"Y"})");
    CopyMembers(*row, *data);
    EXPECT_EQ(Text(*row, "like_cnt"), "2");
    EXPECT_EQ(Text(*row, "like_data"), R"(["77"])");
    EXPECT_EQ(Text(*row, "best"), "Y") << "a member the row lacked is created";
    EXPECT_EQ(Text(*row, "memo"), "m");
}

// Unreadable, empty and missing numbers share the fallback 0, so a caller cannot tell them from a
// real 0. A missing id reads as an empty text.
TEST(VaccineReviewDataTest, NumbersThatAreNotNumbersReadZero) {
    RowPtr row = RowOf(R"({"age":"old","pain":"","vaccine_id":"2"})");
    EXPECT_EQ(Int(*row, "age"), 0);
    EXPECT_EQ(Int(*row, "pain"), 0);
    EXPECT_EQ(Int(*row, "missing"), 0);
    EXPECT_EQ(IdOf(*row), "");
}

// The expected words of these tests, such as UNDER10 or 1MIN, come from the review_texts folder,
// which m_texts puts in place for the life of each test.
class VaccineReviewTextsTest : public test::AppDataFixture {
protected:
    test::ScopedFixtureTexts m_texts{test::FixtureFolder("review_texts")};
};

// Ages round down to their decade, so 19 gives AGE10 and 35 gives AGE30; below ten there is one
// shared text.
TEST_F(VaccineReviewTextsTest, AgeTextIsTheDecade) {
    struct Case {
        int age;
        const char* text;
    };
    const Case cases[] = {{0, "UNDER10"}, {9, "UNDER10"}, {10, "AGE10"},
                          {19, "AGE10"},  {35, "AGE30"},  {90, "AGE90"}};
    for (const Case& c : cases) EXPECT_EQ(AgeText(c.age), c.text) << c.age;
}

// The current time is an argument, so the limits can be hit to the second. Units are cut, not
// rounded: 09:29:01 is 59 s ago and still NOW, 09:29:00 is 60 s and 1MIN. At exactly 24 hours the
// text turns into the date without its time.
TEST_F(VaccineReviewTextsTest, DateTextIsRelativeForADay) {
    const DateTime now(2026, 12, 18, 9, 30, 0);
    struct Case {
        const char* regTime;
        const char* text;
    };
    const Case cases[] = {
        {"2026-12-18 09:29:01", "NOW"},
        {"2026-12-18 09:40:00", "NOW"},  // the future counts as just now
        {"2026-12-18 09:29:00", "1MIN"},
        {"2026-12-18 08:30:01", "59MIN"},  // 59 min 59 s
        {"2026-12-18 08:30:00", "1H"},
        {"2026-12-17 09:31:00", "23H"},  // 23 h 59 min
        {"2026-12-17 09:30:00", "2026-12-17"},
        {"2025-01-02 03:04:05", "2025-01-02"},
    };
    for (const Case& c : cases) EXPECT_EQ(DateText(c.regTime, now), c.text) << c.regTime;
}

TEST_F(VaccineReviewTextsTest, InfoTextReplacesNameAgeAndVaccineInOrder) {
    // The table has to be in AppData before VaccinesByID runs, because the lookup is built from
    // it.
    AppData::current().Data.Set(
        "VACCINE",
        HKeyValueData::FromJsonString(R"({"COVID_VACCINE":[{"ID":"2","NAME_KO":"ko B","NAME_EN":"en B"}]})"));
    const HKeyValueData byID = VaccinesByID();
    RowPtr row = RowOf(R"({"name":"[AGE]Lee","age":"35","vaccine_id":"2"})");
    // The vaccine name follows the language the test runs in, so the expected one is chosen by the
    // same prefix.
    const std::string prefix = Language::LANGUAGE_PREFIX();
    const std::string name = prefix == "ko" ? "ko B" : "en B";
    // The name is replaced first, so a name holding "[AGE]" has it replaced as well.
    EXPECT_EQ(InfoText(*row, byID), "AGE30Lee|AGE30|" + name);
    RowPtr unknown = RowOf(R"({"name":"Kim","age":"5","vaccine_id":"9"})");
    EXPECT_EQ(InfoText(*unknown, byID), "Kim|UNDER10|") << "an id without a row gives an empty name";
}

}  // namespace
