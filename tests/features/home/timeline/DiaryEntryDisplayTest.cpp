/*
 * Fills packaged diary rows from small hand-built records and checks the date, time, icon,
 * category, text, colour and sub-row they end up with. A test builds a bound row with MakeRow,
 * passes a Record to DiaryEntryDisplay::UpdateListItem, then reads the row's objects back through
 * TextOf, IconOf and SubRows. Expected wording is mostly looked up by key in the packaged texts,
 * so a reworded text does not break a test while a wrong key does. The tests share the phone
 * model, the clinic's AppDataH, the locale and the language, so one that depends on a setting sets
 * it before filling the row. The last test works on plain result codes and needs neither a row nor
 * the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/clinic/AppDataH.h"
#include "app/core/model/AppData.h"
#include "features/home/timeline/DiaryEntryDisplay.h"
#include "framework/core/text/Colors.h"
#include "framework/ui/lists/HScrollRect.h"
#include "platform/engine/ui/Text.h"
#include "tests/features/home/timeline/TimelineFixture.h"

using namespace vesko;

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// The row template's text colour, #222222.
constexpr engine::Color kRowText{0x22 / 255.0f, 0x22 / 255.0f, 0x22 / 255.0f, 1};

// Adds the companion record builders and the expected-text helpers. The helpers are static and
// read the live options and language, so they must be called after a test has changed those
// settings.
class DiaryEntryDisplayTest : public test::TimelineFixture {
protected:
    // The list skips ID 2 and gives ID 3 no Korean name. That lets tests tell a lookup by ID from
    // one by position, and see the English name stand in where the Korean one is absent.
    DiaryEntryDisplayTest() {
        model().Data.Set("COVID19",
                         HKeyValueData::FromJsonString(
                             R"({"SYMPTOM_LIST":[{"ID":"1","NAME_EN":"Cough A","NAME_KO":"Kcough A"},)"
                             R"({"ID":"3","NAME_EN":"Fever C"}]})"));
    }
    // One test writes a symptom list and a temperature unit into the clinic's shared data. The
    // reset keeps them from reaching the next test.
    ~DiaryEntryDisplayTest() override { AppDataH::ResetForTests(); }

    // Formats the expected amount with the model's own formatter, so it follows the dose unit set
    // at the moment of the call.
    static std::string Dose(float a_fCC) { return model().option.CreateDoseStringFromCC(a_fCC, true); }
    // Builds the question and answer line of a companion record: the question without its bullets,
    // " : ", the answer, and a newline. The newline belongs to the expectation even when nothing
    // follows, and in a sub-row it separates this line from the symptom line.
    static std::string Answer(const char* a_szKey) {
        std::string q = L("covid_q2");
        const std::string dot = "· ";
        // Searches from the start again after each erase until no bullet is left. The size is in
        // bytes, so the multi-byte dot goes as a whole together with its space.
        for (size_t at = q.find(dot); at != std::string::npos; at = q.find(dot)) q.erase(at, dot.size());
        return q + " : " + L(a_szKey) + "\n";
    }
    // A type 101 record. With data_1 "1" the second question's answer is shown, picked by data_2;
    // with data_1 "0" a sub-row leaves the answer line out.
    static HKeyValueDataNode::Ptr Companion(const char* a_szData1, const char* a_szData2) {
        return Record({{"type", "101"}, {"data_1", a_szData1}, {"data_2", a_szData2}});
    }
    // A type 102 record whose data_6 lists symptoms as ID-degree pairs split by commas: "1-2,3-1"
    // means ID 1 at degree 2 and ID 3 at degree 1.
    static HKeyValueDataNode::Ptr Symptoms(const char* a_szData6) {
        return Record({{"type", "102"}, {"data_6", a_szData6}});
    }
    // Replaces the first match and leaves the text unchanged when there is none. It works on its
    // own copy, so the caller's string is not touched.
    static std::string Replace(std::string a_text, const std::string& a_from, const std::string& a_to) {
        const size_t at = a_text.find(a_from);
        if (at != std::string::npos) a_text.replace(at, a_from.size(), a_to);
        return a_text;
    }
};

// Expected text of a reading shown in Celsius. The value is compared as printed, so a converted or
// unreadable reading must be given with its decimal, such as "37.5" or "0.0".
std::string Reading(const std::string& a_strValue, const char* a_szPosition) {
    return a_strValue + "℃ (" + Language::GetString(a_szPosition) + ")";
}

// Runs one table over the record kinds, each on a fresh row, so no text can be left over from an
// earlier case. The table also fixes the borders between kinds: a type, medicine or memo code
// outside the known ones gives icon 0, category 0 and an empty text.
TEST_F(DiaryEntryDisplayTest, EachRecordKindGetsItsIconCategoryTextAndColour) {
    const std::string acet = "(" + L("acetaminophen_type") + ") ";
    // One record with the row it must produce. The name is printed on failure, since the loop goes
    // on after a failed EXPECT.
    struct Case {
        const char* name;
        // The record's fields without a date, which the loop adds to every case.
        Fields fields;
        // The user's temperature unit, 0 for Celsius and 1 for Fahrenheit. It is separate from the
        // record's own unit in data_2: 37.0 stored as C reads 98.6℉ at unit 1, and 99.5 stored as
        // F reads 37.5℃ at unit 0.
        int unit;
        // Index of the sprite chosen on the entry line.
        int icon;
        // The value stored in the row's "Type" parameter. It is not always the icon: a type 101
        // record has icon 9 but category 8, and types 104 to 106 have icon 10 but category 9.
        int category;
        // For a fever reducer this is form, reducer kind and amount. Syrup shows the volume alone;
        // the other forms put it in brackets after the converted amount, so 5 ml of acetaminophen
        // powder reads 160mg and the same volume of ibuprofen powder 100mg.
        std::string text;
        const char* colour;  // "" leaves the colour unchecked
    };
    // The level depends on where the reading was taken: 37.4 is level 1 at the ear (data_4 "0")
    // but level 3 at the armpit (data_4 "1"), and 35.9 is level 0 at the ear but 1 at the armpit.
    // A patch reading ("nfc") is labelled armpit yet still coloured by data_4. For a type 3 result
    // the part before the first underscore decides, so "29_0" counts as 29 and "x_1" as 0. Text
    // and colour can differ in level: results 30, 36 and 41 use the level 5 text with the level 4
    // colour.
    const Case cases[] = {
        {"37.4 at the ear",
         {{"type", "1"}, {"data_1", "37.4"}, {"data_2", "C"}, {"data_4", "0"}},
         0,
         0,
         0,
         Reading("37.4", "ear"),
         "fever_Lv_1"},
        {"37.4 at the armpit",
         {{"type", "1"}, {"data_1", "37.4"}, {"data_2", "C"}, {"data_4", "1"}},
         0,
         0,
         0,
         Reading("37.4", "armpit"),
         "fever_Lv_3"},
        {"38.5 at the armpit",
         {{"type", "1"}, {"data_1", "38.5"}, {"data_2", "C"}, {"data_4", "1"}},
         0,
         0,
         0,
         Reading("38.5", "armpit"),
         "fever_Lv_4"},
        {"38.5 at the ear",
         {{"type", "1"}, {"data_1", "38.5"}, {"data_2", "C"}, {"data_4", "0"}},
         0,
         0,
         0,
         Reading("38.5", "ear"),
         "fever_Lv_3"},
        {"37.7 at the ear",
         {{"type", "1"}, {"data_1", "37.7"}, {"data_2", "C"}, {"data_4", "0"}},
         0,
         0,
         0,
         Reading("37.7", "ear"),
         "fever_Lv_2"},
        {"39.0 at the ear",
         {{"type", "1"}, {"data_1", "39.0"}, {"data_2", "C"}, {"data_4", "0"}},
         0,
         0,
         0,
         Reading("39.0", "ear"),
         "fever_Lv_4"},
        {"35.9 at the ear",
         {{"type", "1"}, {"data_1", "35.9"}, {"data_2", "C"}, {"data_4", "0"}},
         0,
         0,
         0,
         Reading("35.9", "ear"),
         "fever_Lv_0"},
        {"35.9 at the armpit",
         {{"type", "1"}, {"data_1", "35.9"}, {"data_2", "C"}, {"data_4", "1"}},
         0,
         0,
         0,
         Reading("35.9", "armpit"),
         "fever_Lv_1"},
        {"34.9 at the armpit",
         {{"type", "1"}, {"data_1", "34.9"}, {"data_2", "C"}, {"data_4", "1"}},
         0,
         0,
         0,
         Reading("34.9", "armpit"),
         "fever_Lv_0"},
        {"99.5 F for a Celsius user",
         {{"type", "1"}, {"data_1", "99.5"}, {"data_2", "F"}, {"data_4", "0"}},
         0,
         0,
         0,
         Reading("37.5", "ear"),
         ""},
        {"any unit but C is Fahrenheit",
         {{"type", "1"}, {"data_1", "99.5"}, {"data_4", "0"}},
         0,
         0,
         0,
         Reading("37.5", "ear"),
         ""},
        {"a Fahrenheit user",
         {{"type", "1"}, {"data_1", "37.0"}, {"data_2", "C"}, {"data_4", "0"}},
         1,
         0,
         0,
         "98.6℉ (" + L("ear") + ")",
         "fever_Lv_1"},
        {"the patch is the armpit, coloured by data_4",
         {{"type", "1"}, {"data_1", "37.4"}, {"data_2", "C"}, {"data_3", "nfc"}, {"data_4", "0"}},
         0,
         0,
         0,
         Reading("37.4", "armpit"),
         "fever_Lv_1"},
        {"a reading that is no number reads 0",
         {{"type", "1"}, {"data_1", "hot"}, {"data_2", "C"}},
         0,
         0,
         0,
         Reading("0.0", "ear"),
         "fever_Lv_0"},
        {"syrup",
         {{"type", "2"}, {"data_1", "0"}, {"data_2", "5"}, {"data_3", "1"}, {"data_4", "1"}},
         0,
         1,
         1,
         L("liquid") + acet + Dose(5),
         ""},
        {"powder in mg",
         {{"type", "2"}, {"data_1", "0"}, {"data_2", "5"}, {"data_3", "2"}, {"data_4", "1"}},
         0,
         1,
         1,
         L("powdered") + acet + "160mg (" + Dose(5) + ")",
         ""},
        {"tablet with a note",
         {{"type", "2"},
          {"data_1", "0"},
          {"data_2", "5"},
          {"data_3", "3"},
          {"data_4", "1"},
          {"data_5", "Brand"}},
         0,
         1,
         1,
         L("tablet") + acet + "160mg (" + Dose(5) + ")\n * Brand",
         ""},
        {"suppository count",
         {{"type", "2"}, {"data_1", "0"}, {"data_2", "5"}, {"data_3", "4"}, {"data_4", "1"}},
         0,
         1,
         1,
         L("suppository") + acet + "1.28" + L("pill") + " (" + Dose(5) + ")",
         ""},
        {"ibuprofen powder",
         {{"type", "2"}, {"data_1", "0"}, {"data_2", "5"}, {"data_3", "2"}, {"data_4", "2"}},
         0,
         1,
         1,
         L("powdered") + "(" + L("ibuprofen_type") + ") 100mg (" + Dose(5) + ")",
         ""},
        {"dexibuprofen syrup",
         {{"type", "2"}, {"data_1", "0"}, {"data_2", "2.5"}, {"data_3", "1"}, {"data_4", "3"}},
         0,
         1,
         1,
         L("liquid") + "(" + L("decsybuprofen_type") + ") " + Dose(2.5f),
         ""},
        {"a form outside 1 to 4 empties form and amount",
         {{"type", "2"}, {"data_1", "0"}, {"data_2", "5"}, {"data_3", "5"}, {"data_4", "1"}, {"data_5", "N"}},
         0,
         1,
         1,
         acet + "\n * N",
         ""},
        {"other medicine", {{"type", "2"}, {"data_1", "1"}}, 0, 2, 2, L("msg_etc_remedy"), ""},
        {"result 5",
         {{"type", "3"}, {"data_1", "5_1_2"}, {"subtype", "3"}},
         0,
         8,
         8,
         L("fever_lv_1"),
         "fever_Lv_1"},
        {"result -3",
         {{"type", "3"}, {"data_1", "-3"}, {"subtype", "3"}},
         0,
         8,
         8,
         L("fever_lv_1"),
         "fever_Lv_1"},
        {"result 12",
         {{"type", "3"}, {"data_1", "12"}, {"subtype", "3"}},
         0,
         8,
         8,
         L("fever_lv_2"),
         "fever_Lv_2"},
        {"result 13",
         {{"type", "3"}, {"data_1", "13"}, {"subtype", "3"}},
         0,
         8,
         8,
         L("fever_lv_3"),
         "fever_Lv_3"},
        {"result 28",
         {{"type", "3"}, {"data_1", "28"}, {"subtype", "3"}},
         0,
         8,
         8,
         L("fever_lv_4"),
         "fever_Lv_4"},
        {"result 29",
         {{"type", "3"}, {"data_1", "29_0"}, {"subtype", "3"}},
         0,
         8,
         8,
         L("fever_lv_re"),
         "fever_Lv_1"},
        {"result 30",
         {{"type", "3"}, {"data_1", "30"}, {"subtype", "3"}},
         0,
         8,
         8,
         L("fever_lv_5"),
         "fever_Lv_4"},
        {"result 31",
         {{"type", "3"}, {"data_1", "31"}, {"subtype", "3"}},
         0,
         8,
         8,
         L("fever_lv_0"),
         "fever_Lv_0"},
        {"result 36",
         {{"type", "3"}, {"data_1", "36"}, {"subtype", "3"}},
         0,
         8,
         8,
         L("fever_lv_5"),
         "fever_Lv_4"},
        {"result 40",
         {{"type", "3"}, {"data_1", "40"}, {"subtype", "3"}},
         0,
         8,
         8,
         L("fever_lv_0"),
         "fever_Lv_0"},
        {"result 41",
         {{"type", "3"}, {"data_1", "41"}, {"subtype", "3"}},
         0,
         8,
         8,
         L("fever_lv_5"),
         "fever_Lv_4"},
        {"result x counts as 0",
         {{"type", "3"}, {"data_1", "x_1"}, {"subtype", "3"}},
         0,
         8,
         8,
         L("fever_lv_1"),
         "fever_Lv_1"},
        {"a companion result too short to read",
         {{"type", "3"}, {"data_1", "5_1_CV"}, {"subtype", "100"}},
         0,
         8,
         8,
         "NumberFormatException_history",
         "fever_Lv_4"},
        {"symptoms in the array's order",
         {{"type", "4"}, {"data_1", "1"}, {"data_2", "3_1"}},
         0,
         4,
         4,
         Name("symptom_1") + ", " + Name("symptom_3"),
         ""},
        {"symptoms that match nothing", {{"type", "4"}, {"data_1", "1"}, {"data_2", "99"}}, 0, 4, 4, "", ""},
        {"antibiotic", {{"type", "4"}, {"data_1", "2"}}, 0, 3, 3, L("antibiotic"), ""},
        {"diagnosis 3", {{"type", "4"}, {"data_1", "3"}, {"data_2", "3"}}, 0, 5, 5, Name("diagnosis_3"), ""},
        {"diagnosis 10 shows 9",
         {{"type", "4"}, {"data_1", "3"}, {"data_2", "10"}},
         0,
         5,
         5,
         Name("diagnosis_9"),
         ""},
        {"diagnosis 11 shows 9",
         {{"type", "4"}, {"data_1", "3"}, {"data_2", "11"}},
         0,
         5,
         5,
         Name("diagnosis_9"),
         ""},
        {"daily note", {{"type", "4"}, {"data_1", "4"}, {"data_2", "2"}}, 0, 7, 7, Name("memo_2"), ""},
        {"vaccination outside Korea",
         {{"type", "4"}, {"data_1", "5"}, {"data_2", "BCG"}},
         0,
         6,
         6,
         L("vaccinated"),
         ""},
        {"companion answer with the second question",
         {{"type", "101"}, {"data_1", "1"}, {"data_2", "10"}},
         0,
         9,
         8,
         Answer("covid_text41"),
         ""},
        {"companion answer yes",
         {{"type", "101"}, {"data_1", "1"}, {"data_2", "1"}},
         0,
         9,
         8,
         Answer("covid_q2_a2"),
         ""},
        {"companion answer no",
         {{"type", "101"}, {"data_1", "1"}, {"data_2", "0"}},
         0,
         9,
         8,
         Answer("covid_q2_a1"),
         ""},
        {"companion answer without it", {{"type", "101"}, {"data_1", "0"}}, 0, 9, 8, L("covid_text2"), ""},
        {"COVID-19 dose",
         {{"type", "104"}, {"data_3", "2"}},
         0,
         10,
         9,
         Replace(L("VIEW_TIMELINE_VACCINE_TEXT01"), "[n]", "2"),
         ""},
        {"COVID-19 local reaction", {{"type", "105"}}, 0, 10, 9, L("VIEW_TIMELINE_VACCINE_TEXT02"), ""},
        {"COVID-19 reaction", {{"type", "106"}}, 0, 10, 9, L("VIEW_TIMELINE_VACCINE_TEXT03"), ""},
        {"a type of no row kind", {{"type", "7"}, {"data_1", "37"}}, 0, 0, 0, "", ""},
        {"a medicine of no row kind", {{"type", "2"}, {"data_1", "4"}}, 0, 0, 0, "", ""},
        {"a memo of no row kind", {{"type", "4"}, {"data_1", "6"}, {"data_2", "1"}}, 0, 0, 0, "", ""},
    };
    // A failed ASSERT leaves the whole test, so it is kept for rows and objects that later lines
    // dereference. Wrong values use EXPECT and let the remaining cases run.
    for (const Case& c : cases) {
        HScrollItem* row = MakeRow();
        ASSERT_NE(row, nullptr);
        // The table is const, so the date is added to a copy. The same date in every case lets its
        // two halves be checked apart: the day on the date line and 08:30 on the entry line.
        Fields fields = c.fields;
        fields.emplace_back("date", "2026-12-17 08:30:00");
        // Held in a variable because the record is examined again after the row has been filled.
        HKeyValueDataNode::Ptr record = Record(fields);
        DiaryEntryDisplay::UpdateListItem(*record, *row, c.unit);
        EXPECT_EQ(TextOf(*row, "Date", "TextDate"), "2026-12-17") << c.name;
        EXPECT_EQ(TextOf(*row, "History", "TextTime"), "08:30") << c.name;
        EXPECT_EQ(IconOf(*row), c.icon) << c.name;
        EXPECT_EQ(row->Params.GetInt("Type"), c.category) << c.name;
        EXPECT_EQ(TextOf(*row, "History", "TextData"), c.text) << c.name;
        // The level is the dot's colour beside a text that stays dark on the white row.
        engine::Text* mark = LineText(*row, "History", "LevelMark");
        ASSERT_NE(mark, nullptr);
        // Looks at the first character, so an empty colour name skips both the dot's visibility
        // and its colour.
        if (*c.colour) {
            EXPECT_TRUE(mark->object().activeSelf()) << c.name;
            EXPECT_EQ(mark->color(), Colors::GetColor(c.colour)) << c.name;
        }
        EXPECT_EQ(LineText(*row, "History", "TextData")->color(), kRowText) << c.name;
        // None of these records carries both companion records or a full ten-field result, so no
        // sub-row may appear.
        EXPECT_EQ(SubRows(*row), 0) << c.name;
        // No case sets data_6, so finding it here would mean that filling the row had added a
        // field to the record.
        EXPECT_EQ(record->FindChild("data_6"), nullptr) << c.name << ": reading leaves the record as it was";
    }
}

// Looks at a row straight from MakeRow, which binds it but fills in no record. What is checked is
// therefore the state that UpdateListItem starts from.
TEST_F(DiaryEntryDisplayTest, BindingFindsTheRowsObjectsAndShowsOnlyTheEntryLine) {
    HScrollItem* row = MakeRow();
    ASSERT_NE(row, nullptr);
    // These keys are stored by the binding, and a missing one is reported by name.
    for (const char* key : {"tranDate", "TextDate", "TranHistory", "SelIcon"})
        EXPECT_TRUE(row->Params.ContainKey(key)) << key;
    EXPECT_FALSE(row->object().FindChild("Date")->activeSelf());
    EXPECT_TRUE(row->object().FindChild("History")->activeSelf());
    const auto& sprites =
        row->object().Find("History/ImgIcon")->GetComponent<HSpriteSelector>()->SourceSprites;
    // The icons expected in the tests run from 0 to 10, so eleven sprites cover each index. Adding
    // a row kind with its own icon means changing this count too.
    EXPECT_EQ(sprites.size(), 11u) << "one icon per row kind";
}

// A date that cannot be parsed must not stop the rest of the fill: the antibiotic text still
// appears. TextOf answers "none" for a missing text object, so the empty strings also show that
// both objects exist.
TEST_F(DiaryEntryDisplayTest, AnUnreadableDateLeavesTheDateAndTimeEmpty) {
    HScrollItem* row = MakeRow();
    ASSERT_NE(row, nullptr);
    HKeyValueDataNode::Ptr record = Record({{"type", "4"}, {"data_1", "2"}, {"date", "yesterday"}});
    DiaryEntryDisplay::UpdateListItem(*record, *row, 0);
    EXPECT_EQ(TextOf(*row, "Date", "TextDate"), "");
    EXPECT_EQ(TextOf(*row, "History", "TextTime"), "");
    EXPECT_EQ(TextOf(*row, "History", "TextData"), L("antibiotic"));
}

// Rows are filled again and again, so it matters what a record without a text of its own leaves
// behind. In these cases the icon changes but the text of the previous fill stays.
TEST_F(DiaryEntryDisplayTest, AKindThatWritesNothingKeepsThePreviousFill) {
    struct Case {
        const char* name;
        Fields second;
        int icon;
    };
    // Each record reaches a known kind and then fails on a detail: reducer kind 4, an ID of 42
    // that matches no element, or subtype 7.
    const Case cases[] = {
        {"a reducer kind outside 1 to 3",
         {{"type", "2"}, {"data_1", "0"}, {"data_2", "5"}, {"data_3", "1"}, {"data_4", "4"}},
         1},
        {"a diagnosis id of no element", {{"type", "4"}, {"data_1", "3"}, {"data_2", "42"}}, 5},
        {"a daily note id of no element", {{"type", "4"}, {"data_1", "4"}, {"data_2", "42"}}, 7},
        {"a result of another subtype", {{"type", "3"}, {"data_1", "5"}, {"subtype", "7"}}, 8},
    };
    for (const Case& c : cases) {
        HScrollItem* row = MakeRow();
        ASSERT_NE(row, nullptr);
        // Fills the row with a fever reading first, giving it icon 0 and a text to keep. The
        // temporary record lives until the end of the full statement, which covers the call.
        DiaryEntryDisplay::UpdateListItem(*Record({{"type", "1"}, {"data_1", "38.5"}, {"data_2", "C"}}), *row,
                                          0);
        const std::string before = TextOf(*row, "History", "TextData");
        DiaryEntryDisplay::UpdateListItem(*Record(c.second), *row, 0);
        // The changed icon proves that the second fill ran, so the unchanged text below is not
        // simply a call that did nothing.
        EXPECT_EQ(IconOf(*row), c.icon) << c.name;
        EXPECT_EQ(TextOf(*row, "History", "TextData"), before) << c.name;
    }
}

// The memo field goes on a new line behind " * " when the kind wrote a category text. When it
// wrote none, the memo stands alone, without the line break and star.
TEST_F(DiaryEntryDisplayTest, AMemoShowsTheParentsOwnWordsUnderItsCategory) {
    struct Case {
        const char* name;
        Fields fields;
        // False where the ID matches no element, so there is no category text for the memo to
        // follow.
        bool categoryWritten;
    };
    const Case cases[] = {
        {"symptoms", {{"type", "4"}, {"data_1", "1"}, {"data_2", "3_7"}}, true},
        {"antibiotic", {{"type", "4"}, {"data_1", "2"}, {"data_2", ""}}, true},
        {"a daily note id of no element", {{"type", "4"}, {"data_1", "4"}, {"data_2", "42"}}, false},
        {"vaccination", {{"type", "4"}, {"data_1", "5"}, {"data_2", "1"}}, true},
    };
    for (const Case& c : cases) {
        HScrollItem* row = MakeRow();
        ASSERT_NE(row, nullptr);
        // The first fill, without a memo, supplies the expected category text. The second uses the
        // same row, so the memo must be added to newly written text and not to what the row
        // already shows.
        DiaryEntryDisplay::UpdateListItem(*Record(c.fields), *row, 0);
        const std::string category = TextOf(*row, "History", "TextData");
        Fields withNote = c.fields;
        withNote.emplace_back("memo", "Slept badly");
        DiaryEntryDisplay::UpdateListItem(*Record(withNote), *row, 0);
        EXPECT_EQ(TextOf(*row, "History", "TextData"),
                  c.categoryWritten ? category + "\n * Slept badly" : "Slept badly")
            << c.name;
    }
}

// Follows one reading through three fills of the same row: with one companion record, with both,
// and with both replaced. The sub-row needs both records and is created a single time.
TEST_F(DiaryEntryDisplayTest, AReadingWithBothCompanionRecordsGetsItsSubRowOnce) {
    // Language type 0 shows the Korean symptom names, which the expected "Kcough A" relies on.
    Language::SetLANGUAGE_TYPE(0);
    HScrollItem* row = MakeRow();
    ASSERT_NE(row, nullptr);
    HKeyValueDataNode::Ptr reading = Record({{"type", "1"}, {"data_1", "37.0"}, {"data_2", "C"}});
    DiaryEntryDisplay::AttachCompanion(*reading, DiaryEntryDisplay::COVID_RECORD, Companion("1", "1"));
    DiaryEntryDisplay::UpdateListItem(*reading, *row, 0);
    EXPECT_EQ(SubRows(*row), 0) << "one companion record is not enough";

    // The list mixes good and bad entries. "bad" is no pair and is dropped, while 9-4 is a pair
    // whose ID is not in the list, so it keeps its degree under an empty name and gives " (4)".
    DiaryEntryDisplay::AttachCompanion(*reading, DiaryEntryDisplay::COVID_SYMPTOM,
                                       Symptoms("1-2,bad,9-4,3-1"));
    DiaryEntryDisplay::UpdateListItem(*reading, *row, 0);
    // Stops here if the sub-row is missing, since the sibling index check below dereferences it.
    ASSERT_EQ(SubRows(*row), 1);
    const std::string expected = "<color=#252525>" + Answer("covid_q2_a2") + L("filter_symptom") +
                                 " : Kcough A(2), (4), Fever C(1)</color>";
    EXPECT_EQ(TextOf(*row, "HistorySub", "TextData"), expected);
    // The sub-row belongs to the reading above it and shows no time of its own.
    EXPECT_EQ(TextOf(*row, "HistorySub", "TextTime"), "");
    EXPECT_EQ(IconOf(*row, "HistorySub"), 9);
    EXPECT_TRUE(row->object().Find("HistorySub/ImgIcon/ImgLine")->activeSelf())
        << "joined to the entry above";
    EXPECT_EQ(row->object().FindChild("HistorySub")->GetSiblingIndex(),
              row->object().FindChild("History")->GetSiblingIndex() + 1)
        << "laid out under the entry line";
    EXPECT_EQ(IconOf(*row), 0) << "the entry line keeps its own icon";

    // An edit fills the same row again: the sub-row is reused, with the new text.
    DiaryEntryDisplay::AttachCompanion(*reading, DiaryEntryDisplay::COVID_RECORD, Companion("0", "0"));
    // Attaching under the same key replaces the earlier record. The answer line then disappears
    // because data_1 is "0", and the empty symptom list reads as the "none" text.
    DiaryEntryDisplay::AttachCompanion(*reading, DiaryEntryDisplay::COVID_SYMPTOM, Symptoms(""));
    DiaryEntryDisplay::UpdateListItem(*reading, *row, 0);
    // Still one: a second "HistorySub" child would mean that refilling a row adds a line every
    // time.
    EXPECT_EQ(SubRows(*row), 1);
    EXPECT_EQ(TextOf(*row, "HistorySub", "TextData"),
              "<color=#252525>" + L("filter_symptom") + " : " + L("none") + "</color>");
}

// Sets the companions as ordinary children under the same two keys instead of calling
// AttachCompanion. Both ways must lead to the same sub-row.
TEST_F(DiaryEntryDisplayTest, CompanionRecordsAreFoundAsChildNodesToo) {
    HScrollItem* row = MakeRow();
    ASSERT_NE(row, nullptr);
    HKeyValueDataNode::Ptr reading = Record({{"type", "1"}, {"data_1", "37.0"}, {"data_2", "C"}});
    reading->SetChild(DiaryEntryDisplay::COVID_RECORD, Companion("0", "0"));
    // ID 3 has just an English name, so the expected text needs no language to be set first.
    reading->SetChild(DiaryEntryDisplay::COVID_SYMPTOM, Symptoms("3-2"));
    DiaryEntryDisplay::UpdateListItem(*reading, *row, 0);
    ASSERT_EQ(SubRows(*row), 1);
    EXPECT_EQ(TextOf(*row, "HistorySub", "TextData"),
              "<color=#252525>" + L("filter_symptom") + " : Fever C(2)</color>");
}

// Two details depend on the locale: the level line under a companion result and the names of the
// vaccines. They appear for "kr", or in another locale when bEveryLocale is set; otherwise the
// level line is left out and the memo reads just "vaccinated".
TEST_F(DiaryEntryDisplayTest, TheCompanionLevelLineAndVaccinationNamesFollowTheLocaleOrTheSwitch) {
    // Ten fields split by underscores. The first, 5, gives the entry line its fever_lv_1 text; the
    // tenth, "1-CV003", starts with level 1, which is the medium one.
    const std::string code = "5_0_0_0_0_0_0_0_0_1-CV003";
    const std::string medium =
        "<color=#" + L("covid_result_color_medium") + ">" + L("covid_result_medium1") + "</color>";
    const std::string names = Name("vacc_BCG") + ", " + Name("vacc_MMR");
    struct Case {
        const char* locale;
        bool every;
        bool levelShown;
        std::string vaccination;
    };
    // The middle case leaves the switch off, so there the locale alone brings out the details; the
    // last turns the switch on under "us".
    const Case cases[] = {
        {"us", false, false, L("vaccinated")},
        {"kr", false, true, names},
        {"us", true, true, names},
    };
    for (const Case& c : cases) {
        SetLocale(c.locale);
        const std::string name = std::string(c.locale) + (c.every ? " every locale" : "");
        DiaryEntryOptions options;
        options.bEveryLocale = c.every;
        HScrollItem* row = MakeRow();
        ASSERT_NE(row, nullptr);
        DiaryEntryDisplay::UpdateListItem(*Record({{"type", "3"}, {"data_1", code}, {"subtype", "100"}}),
                                          *row, 0, options);
        EXPECT_EQ(TextOf(*row, "History", "TextData"), L("fever_lv_1")) << name;
        // The entry line is the same in all cases; what varies is whether the level line is added
        // below it.
        ASSERT_EQ(SubRows(*row), c.levelShown ? 1 : 0) << name;
        if (c.levelShown) {
            EXPECT_EQ(TextOf(*row, "HistorySub", "TextData"), medium) << name;
        }

        // A second row keeps the vaccination check apart from the result above, whose sub-row
        // would otherwise still be there.
        HScrollItem* memo = MakeRow();
        ASSERT_NE(memo, nullptr);
        DiaryEntryDisplay::UpdateListItem(*Record({{"type", "4"}, {"data_1", "5"}, {"data_2", "8_1"}}), *memo,
                                          0, options);
        EXPECT_EQ(TextOf(*memo, "History", "TextData"), c.vaccination) << name;
    }
}

// Levels 0, 1 and 2 give low, medium and high. An unknown or empty level still gets its sub-row,
// but with an empty text and no colour tag.
TEST_F(DiaryEntryDisplayTest, TheLevelLineNamesEachLevel) {
    // The default options show the level line for this locale, so without it no sub-row would be
    // made.
    SetLocale("kr");
    struct Case {
        const char* level;
        std::string text;
    };
    // Builds both text keys from one word: "low" gives covid_result_color_low for the colour and
    // covid_result_low1 for the wording.
    const auto level = [](const char* a_szName) {
        return "<color=#" + L(("covid_result_color_" + std::string(a_szName)).c_str()) + ">" +
               L(("covid_result_" + std::string(a_szName) + "1").c_str()) + "</color>";
    };
    const Case cases[] = {
        {"0", level("low")}, {"1", level("medium")}, {"2", level("high")}, {"3", ""}, {"", ""}};
    for (const Case& c : cases) {
        HScrollItem* row = MakeRow();
        ASSERT_NE(row, nullptr);
        DiaryEntryDisplay::UpdateListItem(
            *Record({{"type", "3"},
                     {"data_1", "5_0_0_0_0_0_0_0_0_" + std::string(c.level) + "-CV002"},
                     {"subtype", "100"}}),
            *row, 0);
        ASSERT_EQ(SubRows(*row), 1) << c.level;
        EXPECT_EQ(TextOf(*row, "HistorySub", "TextData"), c.text) << c.level;
    }
}

// The clinic options write volumes in cc whatever dose unit the user chose, while the phone and
// report options follow that unit.
TEST_F(DiaryEntryDisplayTest, TheClinicSwitchesWriteMillilitresInCcAndTheReportTheParentsUnit) {
    model().option.SetUnitDose(2);  // a unit other than millilitres, which the switch ignores
    const std::string acet = "(" + L("acetaminophen_type") + ") ";
    struct Case {
        const char* amount;
        const char* form;
        std::string text;
    };
    // Syrup keeps one decimal, "5.0cc", but the bracketed volume drops a zero decimal, "(5cc)".
    // The converted amount scales with the volume: 5 ml gives 160mg and 2.5 ml gives 80mg.
    const Case cases[] = {
        {"5", "1", L("liquid") + acet + "5.0cc"},
        {"2.5", "1", L("liquid") + acet + "2.5cc"},
        {"5", "2", L("powdered") + acet + "160mg (5cc)"},
        {"2.5", "3", L("tablet") + acet + "80mg (2.5cc)"},
        {"5", "4", L("suppository") + acet + "1.28" + L("pill") + " (5cc)"},
    };
    for (const Case& c : cases) {
        HScrollItem* row = MakeRow();
        ASSERT_NE(row, nullptr);
        DiaryEntryDisplay::UpdateListItem(
            *Record(
                {{"type", "2"}, {"data_1", "0"}, {"data_2", c.amount}, {"data_3", c.form}, {"data_4", "1"}}),
            *row, 0, DiaryEntryOptions::Clinic());
        EXPECT_EQ(TextOf(*row, "History", "TextData"), c.text) << c.amount << " ml, form " << c.form;
    }
    // The phone's rows and the parent's report stay in the user's unit.
    for (const DiaryEntryOptions& options : {DiaryEntryOptions::Phone(), DiaryEntryOptions::ReportDetail()}) {
        // Still under dose unit 2, so Dose(5) gives the text in the user's unit and shows that
        // these options do not switch to cc.
        HScrollItem* parent = MakeRow();
        ASSERT_NE(parent, nullptr);
        DiaryEntryDisplay::UpdateListItem(
            *Record({{"type", "2"}, {"data_1", "0"}, {"data_2", "5"}, {"data_3", "1"}, {"data_4", "1"}}),
            *parent, 0, options);
        EXPECT_EQ(TextOf(*parent, "History", "TextData"), L("liquid") + acet + Dose(5));
    }
    // Guards the loop above. If the chosen unit also printed "5.0cc", the phone and report checks
    // would pass even with the clinic's format.
    EXPECT_NE(Dose(5), "5.0cc");
}

// Gives the clinic its own symptom list and a Fahrenheit setting. The row must take names from
// that list and still show Celsius.
TEST_F(DiaryEntryDisplayTest, TheClinicSwitchesReadTheClinicSymptomListInCelsius) {
    // ID 1 exists in the phone's list too, under another name, so the name shown tells which list
    // was read.
    AppDataH::current().Data.Set("COVID19", HKeyValueData::FromJsonString(
                                                R"({"SYMPTOM_LIST":[{"ID":"1","NAME_EN":"Clinic cough"}]})"));
    HScrollItem* row = MakeRow();
    ASSERT_NE(row, nullptr);
    // 100.4 F is (100.4 - 32) × 5 / 9 = 38.0 C, the value expected below although unit 1 is passed
    // in.
    HKeyValueDataNode::Ptr reading = Record({{"type", "1"}, {"data_1", "100.4"}, {"data_2", "F"}});
    reading->SetChild(DiaryEntryDisplay::COVID_RECORD, Companion("0", "0"));
    reading->SetChild(DiaryEntryDisplay::COVID_SYMPTOM, Symptoms("1-2"));
    AppDataH::current().option.SetUnitTemp(1);
    DiaryEntryDisplay::UpdateListItem(*reading, *row, AppDataH::current().option.UnitTemp(),
                                      DiaryEntryOptions::Clinic());
    EXPECT_EQ(TextOf(*row, "History", "TextData"), Reading("38.0", "ear"));
    EXPECT_EQ(TextOf(*row, "HistorySub", "TextData"),
              "<color=#252525>" + L("filter_symptom") + " : Clinic cough(2)</color>");
    EXPECT_EQ(model().DataCache["COVID19_SYMPTOM_LIST"].Count(), 0) << "the phone's list is not read";
}

// The code is split at underscores and gives subtype 100 when there are exactly ten fields and the
// tenth contains "CV" at any place. "CV" in the ninth field, or in the tenth of eleven, gives 3,
// as does an empty code.
TEST(DiaryEntryDisplayPrepareTest, ACompanionResultHasTenFieldsTheTenthHoldingCV) {
    struct Case {
        const char* code;
        int subtype;
    };
    const Case cases[] = {
        {"5_0_0_0_0_0_0_0_0_CV1-2", 100}, {"5_0_0_0_0_0_0_0_0_x1CV", 100}, {"5_0_0_0_0_0_0_0_0_1-2", 3},
        {"5_0_0_0_0_0_0_0_CV_0", 3},      {"5_0_0_0_0_0_0_0_0_CV_1", 3},   {"", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(DiaryEntryDisplay::ResultSubtype(c.code), c.subtype) << c.code;
}

}  // namespace
