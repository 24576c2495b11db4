/*
 * Checks the text form in which the two pages of the health questionnaire are stored. Page 1 is a
 * row of comma-separated key=value pieces; page 2 lists the items that are on, each with a flag
 * and, for some kinds, an extra after a colon. Tables of cases parse a text, compare the fields
 * and build the text again, which has to come out unchanged. The other tests cover details that
 * are dropped, malformed input, separators inside typed text, code lists with their summary, and
 * the kind of each item. The tests work on plain values and share no state, so their order does
 * not matter.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "features/vaccine/InputDiseaseRecord.h"

using namespace vesko;
using namespace vesko::input_disease;

namespace {

// Every detail filled in. A key such as 2-1 is the detail of question 2; question 5 has a date
// (5-0), a sub-answer (5-1) and that answer's text (5-1-1). Question 8 holds a code, with typed
// text after the bar.
constexpr const char* kFullPage1 =
    "1=0,2=1,2-1=pollen,3=1,3-1=2021-06-10 08:30:00,4=0,5=1,5-0=2021-05-01 21:05:00,5-1=1,5-1-1=plasma,"
    "6=1,6-1=rash,7=1,7-1=aspirin,8=999|driver";

TEST(InputDiseaseRecordTest, Page1TextsSurviveARoundTripAndReadIntoTheWidgetsState) {
    // The check is a function because each case looks at different fields; the round trip below is
    // the same for all of them.
    struct Case {
        const char* what;
        const char* data;
        std::function<void(const Page1&)> check;
    };
    const Case cases[] = {
        {"every detail on", kFullPage1,
         [](const Page1& p) {
             // The array counts from 0 and the questions from 1: answers[1] is question 2, which
             // Answer(2) would return.
             EXPECT_EQ(p.answers, (std::array<int, 7>{0, 1, 1, 0, 1, 1, 1}));
             EXPECT_EQ(p.text2, "pollen");
             EXPECT_EQ(p.date3, DateTime(2021, 6, 10, 8, 30, 0));
             EXPECT_EQ(p.date5, DateTime(2021, 5, 1, 21, 5, 0));
             EXPECT_EQ(p.answer5Sub, 1);
             EXPECT_EQ(p.text5Sub, "plasma");
             EXPECT_EQ(p.text6, "rash");
             EXPECT_EQ(p.text7, "aspirin");
             EXPECT_EQ(p.occupation, "999|driver");
         }},
        {"the example: all 0 but question 3", "1=0,2=0,3=1,3-1=2021-06-01 10:00:00,4=0,5=0,6=0,7=0,8=3",
         [](const Page1& p) {
             EXPECT_EQ(p.answers, (std::array<int, 7>{0, 0, 1, 0, 0, 0, 0}));
             EXPECT_EQ(p.date3, DateTime(2021, 6, 1, 10, 0, 0));
             EXPECT_FALSE(p.date5);
             EXPECT_EQ(p.occupation, "3");
         }},
        {"question 5 with sub-answer 0", "1=1,2=0,3=0,4=1,5=1,5-0=2021-01-02 03:04:05,5-1=0,6=0,7=0,8=2",
         [](const Page1& p) {
             EXPECT_EQ(p.answer5Sub, 0);
             EXPECT_EQ(p.Answer(1), 1);
         }},
        {"nothing answered", "", [](const Page1& p) { EXPECT_EQ(p, Page1{}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Page1 page = ParseData1(c.data);
        c.check(page);
        // Compared character for character, so the order of the pieces counts as well. The empty
        // text has to give a default page and build to an empty text again.
        EXPECT_EQ(BuildData1(page), c.data);
    }
}

TEST(InputDiseaseRecordTest, AnAnswerTurnedBackToNoDropsItsDetail) {
    Page1 page = ParseData1(kFullPage1);
    // Questions 1 and 4 are already 0 in the full page, so these five are all that is left to turn
    // off. Question 8 is no yes/no question and keeps its value.
    for (int q : {2, 3, 5, 6, 7}) page.SetAnswer(q, 0);
    EXPECT_EQ(BuildData1(page), "1=0,2=0,3=0,4=0,5=0,6=0,7=0,8=999|driver");
    page = ParseData1(kFullPage1);
    // Only the text under the sub-answer goes: 5-1-1=plasma disappears, while the date 5-0 stays
    // because question 5 is still answered 1.
    page.answer5Sub = 0;
    EXPECT_EQ(BuildData1(page),
              "1=0,2=1,2-1=pollen,3=1,3-1=2021-06-10 08:30:00,4=0,5=1,5-0=2021-05-01 21:05:00,"
              "5-1=0,6=1,6-1=rash,7=1,7-1=aspirin,8=999|driver");
    // An empty text is no detail at all.
    page = ParseData1(kFullPage1);
    page.text6.clear();
    EXPECT_EQ(BuildData1(page).find(",6-1="), std::string::npos);
}

TEST(InputDiseaseRecordTest, Page2TextsSurviveARoundTripAndReadIntoTheItems) {
    struct Case {
        const char* what;
        const char* data;
        // Lists only the items expected to be on; the loop below expects a default Item for every
        // other number, so an item switched on by mistake fails too.
        std::map<int, Item> on;
    };
    // In 3=1:1`2`999|other one, 3 is the item, 1 the flag and the rest the extra. A plain item
    // such as 20 has no colon, while list item 4 keeps its colon even without entries.
    const Case cases[] = {
        {"list items, free texts, the date and a plain item",
         "3=1:1`2`999|other one,8=1:2,15=1:dry skin,18=1:27,19=1:2021-06-01,20=1",
         {{3, {true, "1`2`999|other one"}},
          {8, {true, "2"}},
          {15, {true, "dry skin"}},
          {18, {true, "27"}},
          {19, {true, "2021-06-01"}},
          {20, {true, ""}}}},
        {"a cancelled date keeps the data-set label",
         "19=1:Recent surgery",
         {{19, {true, "Recent surgery"}}}},
        {"a list item without entries", "4=1:", {{4, {true, ""}}}},
        {"nothing on", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Page2 page = ParseData2(c.data);
        for (int n = 1; n <= kItemCount; ++n) {
            const auto it = c.on.find(n);
            EXPECT_EQ(page[n], it == c.on.end() ? Item{} : it->second) << "item " << n;
        }
        EXPECT_EQ(BuildData2(page), c.data);
    }
}

TEST(InputDiseaseRecordTest, BadStoredTextsReadWhatTheyCan) {
    // Unknown keys and pieces without a value are skipped and do not stop the parsing: 3=1 is
    // still read after 9=1, a lone = and a bare 2.
    const Page1 p1 = ParseData1("1=x,9=1,=,2,3=1,3-1=not a date,foo=bar,4=1=2,6=,5-1=1,7=-1,8=5");
    EXPECT_EQ(p1.Answer(1), -1) << "no integer";
    EXPECT_EQ(p1.Answer(3), 1);
    EXPECT_FALSE(p1.date3) << "a date that does not parse leaves the detail empty";
    EXPECT_EQ(p1.Answer(4), 1) << "the second piece of a part with two '='";
    EXPECT_EQ(p1.Answer(6), -1);
    EXPECT_EQ(p1.answer5Sub, 1);
    EXPECT_EQ(p1.occupation, "5");
    // The sub-answer needs question 5; the rest is written back in order.
    EXPECT_EQ(BuildData1(p1), "3=1,4=1,8=5");

    // Item numbers run from 1 to 20, so 0 and 21 are ignored along with x. An item is on only with
    // the flag 1: 2, yes and a missing value all leave it off.
    const Page2 p2 = ParseData2("x=1,21=1,0=1,3=2:1,4=1:1:2,15=1,1=yes,2=1,7,10=1:9`77");
    EXPECT_FALSE(p2[3].on) << "the flag is 2";
    EXPECT_EQ(p2[4], (Item{true, ""})) << "three ':' pieces: on, no extra";
    EXPECT_EQ(p2[15], (Item{true, ""}));
    EXPECT_FALSE(p2[1].on);
    EXPECT_TRUE(p2[2].on);
    EXPECT_FALSE(p2[7].on);
    EXPECT_EQ(p2[10], (Item{true, "9`77"})) << "unknown codes are kept";
    // Writing back normalizes the text: items come out in number order, and 4 and 15 get a colon
    // because their kinds carry an extra, while plain item 2 does not.
    EXPECT_EQ(BuildData2(p2), "2=1,4=1:,10=1:9`77,15=1:");
}

TEST(InputDiseaseRecordTest, SeparatorsAreCleanedFromEveryStoredText) {
    // Holds each of the five separators once. Field text loses only the comma and the equals sign,
    // which split page 1; list text also loses the bar, the colon and the backquote.
    const std::string typed = "a,b=c|d:e`f";
    EXPECT_EQ(CleanFieldText(typed), "abc|d:e`f");
    EXPECT_EQ(CleanListText(typed), "abcdef");

    Page1 p1;
    p1.SetAnswer(2, 1);
    p1.text2 = typed;
    EXPECT_EQ(BuildData1(p1), "2=1,2-1=abc|d:e`f");
    EXPECT_EQ(ParseData1(BuildData1(p1)).text2, "abc|d:e`f") << "read back whole";

    Page2 p2;
    p2[15] = {true, typed};
    p2[19] = {true, "label: a, b"};
    // The typed text has to be cleaned before the entries are joined, since the backquote and the
    // bar that JoinCodeList adds must survive: 2`999|abcdef still splits into two entries.
    p2[8] = {true, JoinCodeList({{"2", ""}, {"999", typed}})};
    EXPECT_EQ(BuildData2(p2), "8=1:2`999|abcdef,15=1:abcdef,19=1:label a b");
    EXPECT_EQ(ParseData2(BuildData2(p2))[8].extra, "2`999|abcdef");
}

TEST(InputDiseaseRecordTest, CodeListsAndTheirSummary) {
    // Only the code 999 carries text, so "ignored" is lost on joining, and splitting gives code 5
    // back with an empty text.
    EXPECT_EQ(JoinCodeList({{"2", ""}, {"5", "ignored"}, {"999", "my text"}}), "2`5`999|my text");
    EXPECT_EQ(JoinCodeList({{"3", ""}}), "3");
    EXPECT_EQ(JoinCodeList({}), "");
    EXPECT_EQ(SplitCodeList("2`5`999|my text"),
              (std::vector<CodeEntry>{{"2", ""}, {"5", ""}, {"999", "my text"}}));
    EXPECT_TRUE(SplitCodeList("").empty());

    const auto nameOf = [](const std::string& a_id) {
        return a_id == "1" ? std::string("Asthma") : std::string();
    };
    const std::string tmpl = "[name] and [n] more";
    // The first entry gives the name and [n] counts the rest: three codes give "Asthma and 2
    // more", although code 2 has no name here. A single entry leaves the template out.
    EXPECT_EQ(Summary("1`2`999|other", nameOf, tmpl), "Asthma and 2 more");
    EXPECT_EQ(Summary("1", nameOf, tmpl), "Asthma");
    EXPECT_EQ(Summary("999|typed`1", nameOf, tmpl), "typed and 1 more") << "the other-entry's own text";
    EXPECT_EQ(Summary("7", nameOf, tmpl), "") << "an unknown code has no name";
    EXPECT_EQ(Summary("", nameOf, tmpl), "");
}

TEST(InputDiseaseRecordTest, ItemKinds) {
    // One letter per item, so the position in the string is the item number: the third is l, the
    // fifteenth t, the nineteenth d. A failure shows the whole row at once.
    std::string kinds;
    for (int n = 1; n <= kItemCount; ++n) {
        switch (KindOf(n)) {
            case ItemKind::Plain:
                kinds += 'p';
                break;
            case ItemKind::DiseaseList:
                kinds += 'l';
                break;
            case ItemKind::FreeText:
                kinds += 't';
                break;
            case ItemKind::Date:
                kinds += 'd';
                break;
        }
    }
    EXPECT_EQ(kinds, "ppllllplplpllptlptdp");
}

}  // namespace
