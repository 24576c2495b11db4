/*
 * Checks the functions behind the questionnaire without opening a screen: rows of the symptom and
 * country lists go in, and labels, texts, numbers and an order come out. Tests of parsing and
 * formatting run through tables of inputs, while those on countries and caches put lists into the
 * current AppData. The language is a global setting and the caches fill once, so a case that
 * depends on either sets the language or empties the cache before it reads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/model/AppData.h"
#include "features/fever/CovidQuestionnaire.h"
#include "framework/core/text/Language.h"
#include "tests/app/core/model/AppDataFixture.h"

using namespace vesko;

namespace {

using Q = CovidQuestionnaire;

class CovidQuestionnaireTest : public test::AppDataFixture {
protected:
    static HKeyValueDataNode::Ptr Row(const std::string& a_strJson) {
        return HKeyValueDataNode::CreateFromJsonString(a_strJson);
    }
};

TEST_F(CovidQuestionnaireTest, LevelListsRunDownFor301AndUpForTheOthersWithoutNull) {
    struct Case {
        const char* what;
        int language;  // 0 Korean, 1 English
        const char* row;
        std::vector<std::string> labels;
    };
    // For 301 the label is number, colon and text; for the others the text goes on a second line.
    // The Korean case has only L1_KO, so level 1 uses it and level 2 falls back to L2_EN. "null"
    // is cut out wherever it stands and the rest is not trimmed, hence the space at the end of "2
    // : y ".
    const Case cases[] = {
        {"301 from the highest down",
         1,
         R"({"ID":"301","LMAX":"3","L1_EN":"a","L2_EN":"b","L3_EN":"c"})",
         {"3 : c", "2 : b", "1 : a"}},
        {"others from 1 up on two lines",
         1,
         R"({"ID":"205","LMAX":"2","L1_EN":"a","L2_EN":"b"})",
         {"1\na", "2\nb"}},
        {"the language's text first, English otherwise",
         0,
         R"({"ID":"205","LMAX":"2","L1_KO":"가","L1_EN":"a","L2_EN":"b"})",
         {"1\n가", "2\nb"}},
        {"null removed",
         1,
         R"({"ID":"301","LMAX":"2","L1_EN":"nullx","L2_EN":"y null"})",
         {"2 : y ", "1 : x"}},
        {"a count that does not read gives none", 1, R"({"ID":"205","LMAX":"many","L1_EN":"a"})", {}},
    };
    for (const Case& c : cases) {
        // The language is shared by the whole process, so each case sets its own and does not
        // inherit the last one.
        Language::SetLANGUAGE_TYPE(c.language);
        std::vector<std::string> labels;
        for (const Q::Level& level : Q::Levels(*Row(c.row))) labels.push_back(level.label);
        EXPECT_EQ(labels, c.labels) << c.what;
    }
}

TEST_F(CovidQuestionnaireTest, TheDegreeShowsForSeveralLevelsAndTheTwoNumberedSymptoms) {
    // 101 and 108 show the degree even with a single level. 206, also with one level, does not,
    // and a row without LMAX does not count as having several.
    const std::pair<const char*, bool> cases[] = {
        {R"({"ID":"101","LMAX":"1"})", true}, {R"({"ID":"108","LMAX":"1"})", true},
        {R"({"ID":"205","LMAX":"2"})", true}, {R"({"ID":"206","LMAX":"1"})", false},
        {R"({"ID":"207"})", false},
    };
    for (const auto& [row, shows] : cases) EXPECT_EQ(Q::ShowsDegree(*Row(row)), shows) << row;
}

TEST_F(CovidQuestionnaireTest, SymptomTextsGoBothWays) {
    // An empty extra takes its dash with it, so 301 with degree 2 is written "301-2".
    EXPECT_EQ(Q::SymptomsText({{"101", 3, "Y"}, {"301", 2, ""}}), "101-3-Y,301-2");
    EXPECT_EQ(Q::SymptomsText({}), "");
    struct Case {
        const char* text;
        std::vector<std::string> read;  // id:degree:extra
    };
    // A degree that does not read becomes 0, as in "108-x". In ",-2,205" the first entry is empty
    // and the second has no id, so both are dropped and only 205 stays, with degree 0.
    const Case cases[] = {
        {"101-3-Y,301-2", {"101:3:Y", "301:2:"}},
        {"", {}},
        {"108-x", {"108:0:"}},
        {",-2,205", {"205:0:"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> read;
        for (const Q::Symptom& s : Q::ParseSymptoms(c.text))
            read.push_back(s.id + ":" + std::to_string(s.degree) + ":" + s.extra);
        EXPECT_EQ(read, c.read) << c.text;
    }
    EXPECT_EQ(Q::ParseCountries("3,,7"), (std::vector<std::string>{"3", "7"}));
}

TEST_F(CovidQuestionnaireTest, TypedNumbersAndStoredAnswersThatDoNotReadCountAsNothing) {
    const std::pair<const char*, int> typed[] = {{"3", 3}, {" 12 ", 12}, {"abc", 0}, {"", 0}};
    for (const auto& [text, number] : typed) EXPECT_EQ(Q::TypedNumber(text), number) << text;
    // Unlike a typed number, an unreadable answer gives -1, because 0 is an answer of its own. The
    // whole text has to be an integer: "1.5" is not cut down to 1.
    const std::pair<const char*, int> answers[] = {{"1", 1},  {"0", 0}, {"10", 10}, {"-1", -1},
                                                   {"x", -1}, {"", -1}, {"1.5", -1}};
    for (const auto& [text, answer] : answers) EXPECT_EQ(Q::ReadAnswer(text), answer) << text;
}

TEST_F(CovidQuestionnaireTest, DailyDatesCountTheDaysOnlyForAHeldRecordAndAPastDate) {
    const DateTime now(2026, 12, 18, 10, 5);
    struct Case {
        DateTime date;
        bool held;
        const char* text;
    };
    // Whole days are counted and the 10:05 of the clock adds nothing: 12-01 to 12-18 gives 17 and
    // the same day gives 0. A date after today, or a record that is not held, shows the date
    // alone.
    const Case cases[] = {
        {DateTime(2026, 12, 17), true, "2026-12-17  (D + 1)"},
        {DateTime(2026, 12, 18), true, "2026-12-18  (D + 0)"},
        {DateTime(2026, 12, 1), true, "2026-12-01  (D + 17)"},
        {DateTime(2026, 12, 17), false, "2026-12-17"},
        {DateTime(2026, 12, 19), true, "2026-12-19"},
    };
    for (const Case& c : cases) EXPECT_EQ(Q::DailyDateText(c.date, now, c.held), c.text) << c.text;
    EXPECT_EQ(Q::ReadDay("2026-03-04"), DateTime(2026, 3, 4));
    // The time of day is dropped, so a date stored with or without one reads as the same day.
    EXPECT_EQ(Q::ReadDay("2026-03-04 10:00:00"), DateTime(2026, 3, 4));
    EXPECT_FALSE(Q::ReadDay("soon").has_value());
}

TEST_F(CovidQuestionnaireTest, CountriesSortByTheLanguagesNameWhenTheFirstRowHasIt) {
    struct Case {
        const char* what;
        int language;
        const char* list;
        std::vector<std::string> ids;
        std::vector<std::string> labels;
    };
    // The first row decides the sort key for the whole list, but each label is chosen row by row.
    // In the second case row 1 has no Korean name, so the order is Alpha, Beta, Gamma, although id
    // 2 is then shown by its Korean name.
    const Case cases[] = {
        {"by the Korean name",
         0,
         R"([{"ID":"1","NAME_EN":"Alpha","NAME_KO":"다"},{"ID":"2","NAME_EN":"Beta","NAME_KO":"가"},
             {"ID":"3","NAME_EN":"Gamma","NAME_KO":"나"}])",
         {"2", "3", "1"},
         {"가", "나", "다"}},
        {"by the English name when the first row has no Korean one",
         0,
         R"([{"ID":"1","NAME_EN":"Gamma"},{"ID":"2","NAME_EN":"Alpha","NAME_KO":"하"},{"ID":"3","NAME_EN":"Beta"}])",
         {"2", "3", "1"},
         {"하", "Beta", "Gamma"}},
        {"in English",
         1,
         R"([{"ID":"1","NAME_EN":"Gamma","NAME_KO":"가"},{"ID":"2","NAME_EN":"Alpha","NAME_KO":"나"}])",
         {"2", "1"},
         {"Alpha", "Gamma"}},
    };
    for (const Case& c : cases) {
        Language::SetLANGUAGE_TYPE(c.language);
        AppData& model = AppData::current();
        // Without this the second case would still get the countries of the first.
        model.DataCache.Set(Q::COUNTRY_CACHE, HKeyValueData());
        model.Data.Set("MAIN", HKeyValueData::FromJsonString(std::string(R"({"COUNTRY":)") + c.list + "}"));
        std::vector<std::string> ids, labels;
        for (const Q::Country& country : Q::SortedCountries(Q::CountryCache(model))) {
            ids.push_back(country.id);
            labels.push_back(country.label);
        }
        EXPECT_EQ(ids, c.ids) << c.what;
        EXPECT_EQ(labels, c.labels) << c.what;
    }
}

TEST_F(CovidQuestionnaireTest, TheCachesFillOnceAndStayEmptyForAListThatIsMissingOrNoList) {
    AppData& model = AppData::current();
    model.Data.Set("COVID19", HKeyValueData::FromJsonString(
                                  R"({"SYMPTOM_LIST":[{"ID":"101","LMAX":"1"},{"ID":"301","LMAX":"3"}]})"));
    model.Data.Set(
        "MAIN", HKeyValueData::FromJsonString(R"({"COUNTRY":[{"ID":"1","LOCALE":"kr","NAME_EN":"Korea"}]})"));
    HKeyValueData& symptoms = Q::SymptomCache(model);
    ASSERT_EQ(symptoms.Count(), 2);
    EXPECT_TRUE(symptoms.ContainsKey("301"));
    EXPECT_EQ(Q::CountryCache(model).Count(), 1);
    // CountryCache has run by now, and the same rows can be found by LOCALE in this second cache.
    EXPECT_TRUE(model.DataCache[Q::COUNTRY_LOCALE_CACHE].ContainsKey("kr"));

    // A new list has no effect while the cache holds rows; to read it the cache must first be
    // emptied, as the loop below does.
    model.Data.Set("COVID19", HKeyValueData::FromJsonString(R"({"SYMPTOM_LIST":[{"ID":"999"}]})"));
    EXPECT_EQ(Q::SymptomCache(model).Count(), 2) << "filled once";
    EXPECT_FALSE(Q::SymptomCache(model).ContainsKey("999"));

    struct Case {
        const char* what;
        const char* set;
    };
    const Case broken[] = {
        {"no list", R"({"OTHER":[]})"},
        {"a text instead of a list", R"({"SYMPTOM_LIST":"[oops"})"},
        {"an empty list", R"({"SYMPTOM_LIST":[]})"},
    };
    for (const Case& c : broken) {
        // The two symptoms cached above would otherwise hide the broken list and the count would
        // stay 2.
        model.DataCache.Set(Q::SYMPTOM_CACHE, HKeyValueData());
        model.Data.Set("COVID19", HKeyValueData::FromJsonString(c.set));
        EXPECT_EQ(Q::SymptomCache(model).Count(), 0) << c.what;
    }
}

}  // namespace
