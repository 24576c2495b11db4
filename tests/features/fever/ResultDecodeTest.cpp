/*
 * Decodes result codes, strings of fields joined by underscores, and compares the level, messages
 * and side texts that come out with fixed expectations. Each decoding test builds an input with
 * Make, changes single members such as the age, position or readings, and passes it to
 * ResultDecode::Decode, a static call that takes what it needs from that input. Texts come back
 * through two callbacks in the input, which read the fixture's small table, so the expected
 * strings are short and show which key was looked up. LevelOf and WaterAdvice are also called
 * directly, without a code.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/core/model/AppData.h"
#include "features/fever/ResultDecode.h"
#include "framework/core/data/HString.h"
#include "tests/app/core/model/AppDataFixture.h"

using namespace vesko;

namespace {

// The model is in place for the formulas; the texts come from the test's own table.
class ResultDecodeTest : public test::AppDataFixture {
protected:
    // Gives a ten-kilogram child in Celsius with no readings and no dose set. The days follow from
    // the years, cut to whole days: 2 years give 730, 13 years give 4745. A test that needs an
    // exact day count has to overwrite both ages, since nothing ties them together afterwards.
    ResultDecode::Input Make(const std::string& a_strCode, double a_dYears = 2) {
        ResultDecode::Input in;
        in.code = a_strCode;
        in.unitName = "C";
        in.ageYears = a_dYears;
        in.ageDays = static_cast<int>(a_dYears * 365);
        in.weight = 10;
        // The callback looks in m_texts at the time of the call, so a test may clear or extend the
        // table before or after Make. It holds the fixture's pointer, so the input must not
        // outlive the test. An unknown key gives an empty string.
        in.text = [this](std::string_view a_key) {
            const auto it = m_texts.find(std::string(a_key));
            return it == m_texts.end() ? std::string() : it->second;
        };
        in.doseText = [](float a_fMl) { return HString::ToFtoa(a_fMl) + "ml"; };
        return in;
    }
    // Builds the JSON object by hand with the keys "1", "2" and so on in the order given. The
    // tests pass the newest reading first, and the temperature line is expected to show that first
    // one.
    static HKeyValueData Readings(std::initializer_list<std::pair<const char*, const char*>> a_rows) {
        std::string json = "{";
        int i = 0;
        for (const auto& [date, value] : a_rows) {
            if (i > 0) json += ",";
            // The counter rises here, after the comma test above, so the first row gets key "1"
            // and no comma in front.
            json += "\"" + std::to_string(++i) + "\":{\"date\":\"" + date + "\",\"data_1\":\"" + value +
                    "\",\"data_2\":\"C\",\"data_4\":\"0\"}";
        }
        return HKeyValueData::FromJsonString(json + "}");
    }

    // The values are deliberately unlike each other, so a wrong key shows up in the failed
    // comparison. Entries with brackets test the placeholders: [X] takes the dose, [unit] the unit
    // name and the [fever_lv_…] and [hypothermia_lv_…] marks a temperature.
    std::map<std::string, std::string> m_texts{
        {"FS_3", "fs3"},
        {"FS_3_n", "fs3 older"},
        {"RDYN_0", "rdyn0"},
        {"RDYN_1", "rdyn1"},
        {"RDK_1", "give [X]"},
        {"MM_2", "mm [fever_lv_2] [unit]"},
        {"NS_1", "ns1"},
        {"CK_2", "ck2"},
        {"CK_5", "ck5"},
        {"CK_7", "ck7"},
        {"DH_1", "dh1"},
        {"WM_1", "wm1"},
        {"ear_fever", "ear"},
        {"armpit_fever", "armpit"},
        {"fever_array_2hour", "mean"},
        {"inject_manual", " inject"},
        {"RDK_INFO_1", "info young"},
        {"RDK_INFO_2", "info"},
        {"tepid_water_info", "tepid C"},
        {"tepid_water_info_F", "tepid F"},
        {"FS_40", "[fever_lv_4]/[hypothermia_lv_3]/[hypothermia_lv_2]/[hypothermia_lv_1]"},
        {"liquid", "syrup"},
        {"acetaminophen_type", "acet"}};
};

// With zeros in every field but the first, only the level text and the RDYN_0 text remain. The
// last two messages stay empty although the table has DH_1 and WM_1.
TEST_F(ResultDecodeTest, APlainResultForAnEarReadingOfATwoYearOld) {
    const ResultDecode r = ResultDecode::Decode(Make("3_0_0_0_0_0_0_0_0"));
    ASSERT_TRUE(r.valid);
    EXPECT_STREQ(r.level.key, "fever_lv_1");
    EXPECT_EQ(r.level.icon, 1);
    EXPECT_EQ(r.messages[0], "fs3");
    EXPECT_EQ(r.messages[1], "rdyn0");
    EXPECT_EQ(r.messages[2], "");
    EXPECT_EQ(r.messages[3], "");
    EXPECT_TRUE(r.showWater);
    EXPECT_EQ(r.posText, "ear");
    EXPECT_EQ(r.reducerInfo, "info");
}

TEST_F(ResultDecodeTest, TheLevelTable) {
    struct Row {
        const char* field;
        const char* key;
        int icon;
        int colour;
    };
    // The rows sit on both sides of each change of level: 5 and 6, 12 and 13, 20 and 21, 28 and
    // 29. Above that, 30, 36 and 41 are single values inside or beside runs of level 0. A field
    // that is not wholly a number, such as "7x", gets level 1 and not the level 2 that 7 lies in.
    const Row rows[] = {
        {"5", "fever_lv_1", 1, 1},  {"6", "fever_lv_2", 2, 2},   {"12", "fever_lv_2", 2, 2},
        {"13", "fever_lv_3", 3, 3}, {"20", "fever_lv_3", 3, 3},  {"21", "fever_lv_4", 4, 4},
        {"28", "fever_lv_4", 4, 4}, {"29", "fever_lv_re", 3, 4}, {"30", "fever_lv_5", 4, 4},
        {"31", "fever_lv_0", 0, 0}, {"35", "fever_lv_0", 0, 0},  {"36", "fever_lv_5", 4, 4},
        {"37", "fever_lv_0", 0, 0}, {"40", "fever_lv_0", 0, 0},  {"41", "fever_lv_5", 4, 4},
        {"x7", "fever_lv_1", 1, 1}, {"7x", "fever_lv_1", 1, 1},  {"", "fever_lv_1", 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        const ResultDecode::Level level = ResultDecode::LevelOf(row.field);
        EXPECT_STREQ(level.key, row.key);
        EXPECT_EQ(level.icon, row.icon);
        EXPECT_EQ(level.colour, row.colour);
    }
}

// Eight fields are one too few. A tenth field is accepted, so code that appends something after
// the ninth does not make the result invalid.
TEST_F(ResultDecodeTest, FewerThanNineFieldsIsNoResult) {
    for (const char* code : {"", "3", "3_0_0_0_0_0_0_0"}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(ResultDecode::Decode(Make(code)).valid);
    }
    EXPECT_TRUE(ResultDecode::Decode(Make("3_0_0_0_0_0_0_0_0_1-CV031")).valid);
}

TEST_F(ResultDecodeTest, TheDosePlaceholderForATenKiloChild) {
    struct Row {
        const char* code;
        const char* message2;
    };
    // The fifth field is 1 in all rows and asks for the dose text. Normally ten kilograms give the
    // range 4ml ~ 5ml; a 13 in the second field narrows it to 5ml. First field 30 appends the
    // inject text. First field 29 drops the RDYN line, even though the fourth field is 1 and the
    // table has RDYN_1.
    const Row rows[] = {
        {"3_13_0_0_1_0_0_0_0", "rdyn0\n\ngive 5ml"},
        {"3_0_0_0_1_0_0_0_0", "rdyn0\n\ngive 4ml ~ 5ml"},
        {"30_0_0_0_1_0_0_0_0", "rdyn0\n\ngive 4ml ~ 5ml inject"},
        {"29_0_0_1_1_0_0_0_0", "give 4ml ~ 5ml"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(ResultDecode::Decode(Make(row.code)).messages[1], row.message2);
    }
}

TEST_F(ResultDecodeTest, AnOlderChildTakesTheOlderFormAndNoWaterAdvice) {
    struct Row {
        const char* code;
        const char* message2;
    };
    // The seventh field picks the CK text. At 13 years the value 5 adds nothing although CK_5 is
    // in the table, while 2 and 7 still add theirs. The ninth field is 1 in each row, so the empty
    // fourth message comes from the age and not from the code.
    const Row rows[] = {
        {"3_0_0_1_0_0_5_0_1", "rdyn1"},
        {"3_0_0_1_0_0_2_0_1", "rdyn1\n\nck2"},
        {"3_0_0_1_0_0_7_0_1", "rdyn1\n\nck7"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const ResultDecode r = ResultDecode::Decode(Make(row.code, 13));
        EXPECT_EQ(r.messages[0], "fs3 older");
        EXPECT_EQ(r.messages[1], row.message2);
        EXPECT_EQ(r.messages[3], "") << "no tepid-water advice";
        EXPECT_FALSE(r.showWater);
    }
    // The same kind of code at two years is the counterpart: CK_5 now appears, the eighth field
    // brings DH_1 and the ninth WM_1.
    const ResultDecode young = ResultDecode::Decode(Make("3_0_0_1_0_0_5_1_1"));
    EXPECT_EQ(young.messages[0], "fs3");
    EXPECT_EQ(young.messages[1], "rdyn1\n\nck5");
    EXPECT_EQ(young.messages[2], "dh1");
    EXPECT_EQ(young.messages[3], "wm1");
}

TEST_F(ResultDecodeTest, TheReducerAdviceByAgeAndARecentDose) {
    struct Row {
        const char* what;
        int days;
        bool dose;
        const char* message2;
    };
    // A dose in the last four hours holds back the advice from 180 days on, but not at 179 days.
    // The same boundary switches the info text from RDK_INFO_1 to RDK_INFO_2.
    const Row rows[] = {
        {"180 days and a dose within 4 hours", 180, true, "rdyn0"},
        {"179 days and a dose", 179, true, "rdyn0\n\ngive 4ml ~ 5ml"},
        {"older without a dose", 400, false, "rdyn0\n\ngive 4ml ~ 5ml"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ResultDecode::Input in = Make("3_0_0_0_1_0_0_0_0");
        in.ageDays = row.days;
        in.ageYears = row.days / 365.0;
        in.doseInLast4h = row.dose;
        const ResultDecode r = ResultDecode::Decode(in);
        EXPECT_EQ(r.messages[1], row.message2);
        EXPECT_EQ(r.reducerInfo, row.days < 180 ? "info young" : "info");
    }
}

TEST_F(ResultDecodeTest, ThreeReadingsInTheTwoHoursAddTheMeanLine) {
    ResultDecode::Input in = Make("3_0_0_0_0_0_0_0_0");
    in.readings2h = Readings({{"2026-12-18 10:00:00", "38.0"}, {"2026-12-18 09:00:00", "39.0"}});
    EXPECT_EQ(ResultDecode::Decode(in).messages[0], "fs3");
    EXPECT_EQ(ResultDecode::Decode(in).tempLine, "38.0℃");
    in.readings2h = Readings(
        {{"2026-12-18 10:00:00", "38.0"}, {"2026-12-18 09:00:00", "39.0"}, {"2026-12-18 08:30:00", "39.0"}});
    EXPECT_EQ(ResultDecode::Decode(in).messages[0], "fs3\n(mean 38.7C)");
}

// In the dose record data_2 is the amount, data_3 the form (1 gives the "liquid" text) and data_4
// the kind (1 gives "acetaminophen_type").
TEST_F(ResultDecodeTest, TheTemperatureLineNamesTheNewestDose) {
    ResultDecode::Input in = Make("3_0_0_0_0_0_0_0_0");
    in.readings2h = Readings({{"2026-12-18 10:00:00", "38.2"}});
    in.dose4h = HKeyValueDataNode::CreateFromJsonString(R"({"data_2":"5","data_3":"1","data_4":"1"})");
    EXPECT_EQ(ResultDecode::Decode(in).tempLine, "38.2℃ / syrup(acet) 5ml");
}

TEST_F(ResultDecodeTest, PlaceholderTemperaturesByPositionInTheUsersUnit) {
    struct Row {
        const char* what;
        int pos;
        int unit;
        const char* code;
        const char* message1;
    };
    // An armpit reading has lower thresholds, and not by one fixed step: 40.0 becomes 39.5, 35.0
    // becomes 34.0 and 38.0 becomes 37.3. Fahrenheit is the converted ear value, for example 35.5
    // × 1.8 + 32 = 95.9.
    const Row rows[] = {
        {"ear, Celsius", 0, 0, "40_0_0_0_0_0_0_0_0", "40.0/35.0/35.5/36.0"},
        {"armpit, Celsius", 1, 0, "40_0_0_0_0_0_0_0_0", "39.5/34.0/34.5/35.0"},
        {"ear, Fahrenheit", 0, 1, "40_0_0_0_0_0_0_0_0", "104.0/95.0/95.9/96.8"},
        {"the advice marks and the unit, ear", 0, 0, "3_2_0_0_0_0_0_0_0", "fs3\n\nmm 38.0 C"},
        {"the advice marks, armpit", 1, 0, "3_2_1_0_0_0_0_0_0", "fs3\n\nmm 37.3 C\n\nns1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ResultDecode::Input in = Make(row.code);
        in.pos = row.pos;
        in.unit = row.unit;
        const ResultDecode r = ResultDecode::Decode(in);
        EXPECT_EQ(r.messages[0], row.message1);
        EXPECT_EQ(r.posText, row.pos == 0 ? "ear" : "armpit");
        EXPECT_EQ(r.massageInfo, row.unit == 1 ? "tepid F" : "tepid C");
    }
}

// The field values have no texts here, so the decoder has to leave out empty parts without leaving
// stray blank lines between them. A null text callback must be tolerated as well.
TEST_F(ResultDecodeTest, MissingKeysGiveEmptyTexts) {
    m_texts.clear();
    ResultDecode::Input in = Make("99_5_5_5_5_5_5_5_5");
    const ResultDecode r = ResultDecode::Decode(in);
    ASSERT_TRUE(r.valid);
    for (const std::string& message : r.messages) EXPECT_EQ(message, "");
    in.text = nullptr;
    EXPECT_TRUE(ResultDecode::Decode(in).valid) << "no table at all";
}

}  // namespace

namespace {

TEST_F(ResultDecodeTest, TheWaterAdvice) {
    struct Row {
        const char* what;
        float weight;
        float meanC;
        int appetite;
        int meal;
        const char* advice;
    };
    m_texts["need_water"] = "drink [n]";
    m_texts["more_water"] = " more";
    // A null advice means that only the ending is compared. The length must be above five, so the
    // " more" suffix alone, without the drink text before it, does not pass.
    const Row rows[] = {
        {"12 kg, 38.6 at the ear, appetite 2, normal food", 12, 38.6f, 2, 2, "drink 312ml"},
        {"a poor appetite and breast feeding passes 30 %", 12, 39.5f, 4, 0, nullptr},
    };
    const ResultDecode::Input in = Make("3_0_0_0_0_0_0_0_0");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string advice =
            ResultDecode::WaterAdvice(row.weight, row.meanC, 0, row.appetite, row.meal, in.text, in.doseText);
        if (row.advice)
            EXPECT_EQ(advice, row.advice);
        else
            EXPECT_TRUE(advice.size() > 5 && advice.substr(advice.size() - 5) == " more") << advice;
    }
}

}  // namespace
