/*
 * Checks how a typed fever-medicine dose becomes millilitres and which questions that dose raises
 * against the doses already in the diary. The conversion runs from a plain table without a diary.
 * The question tests store doses at times relative to the fixture's m_now, build an entry, and
 * compare the resulting question keys in order. Kind 1 is one family with its own daily total, and
 * kinds 2 and 3 share the other, so the stored kinds matter as much as the volumes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/NumberText.h"
#include "features/fever/MedicineDoseCheck.h"
#include "tests/features/fever/DiagnosisFixture.h"

using namespace vesko;

namespace {

TEST(MedicineDoseCheckTest, TheTypedDoseInMillilitres) {
    struct Row {
        const char* what;
        int shape;
        int kind;
        const char* dose;
        const char* unit;
        float ml;
        const char* refusal;
    };
    // Only the liquid rows depend on the unit: 2 tsp give 10 ml, while 160 of powder gives 5 ml
    // although its unit says oz. Tablets go by the strength of their kind, so 100 of ibuprofen and
    // 60 of dexibuprofen both give 5 ml. A tablet of 0.01 acetaminophen is 0.01 * 5 / 160, about
    // 0.0003 ml, which rounds to 0 and is refused, whereas kinds 2 and 3 keep such a zero.
    const Row rows[] = {
        {"liquid in ml", 1, 1, "5", "ml", 5.f, ""},
        {"liquid in tsp", 1, 2, "2", "tsp", 10.f, ""},
        {"liquid in oz", 1, 3, "1.5", "oz", 45.f, ""},
        {"powder of acetaminophen", 2, 1, "160", "oz", 5.f, ""},
        {"tablet of ibuprofen", 3, 2, "100", "ml", 5.f, ""},
        {"tablet of dexibuprofen", 3, 3, "60", "ml", 5.f, ""},
        {"a suppository", 4, 1, "1", "ml", 3.906f, ""},
        {"a suppository of another kind", 4, 2, "2", "ml", 7.812f, ""},
        {"acetaminophen tablet rounding to nothing", 3, 1, "0.01", "ml", 0.f, "volume_lack"},
        {"ibuprofen tablet rounding to nothing is kept", 3, 2, "0.001", "ml", 0.f, ""},
        {"dexibuprofen tablet rounding to nothing is kept", 3, 3, "0.001", "ml", 0.f, ""},
        {"a suppository rounding to nothing", 4, 1, "0.0001", "ml", 0.f, "volume_lack"},
        {"powder of a fourth kind as typed", 2, 4, "7", "ml", 7.f, ""},
        {"tablet of a fourth kind", 3, 4, "100", "ml", 0.f, "null_reducer_type"},
        {"no form", 0, 1, "5", "ml", 0.f, "null_reducer_type"},
        {"no kind", 1, 0, "5", "ml", 0.f, "null_reducer_type"},
        {"empty dose", 1, 1, "", "ml", 0.f, "null_reducer_volume"},
        {"zero dose", 3, 2, "0", "ml", 0.f, "null_reducer_volume"},
        {"negative dose", 1, 1, "-2", "ml", 0.f, "null_reducer_volume"},
        {"dose that is no number", 1, 1, "abc", "ml", 0.f, "null_reducer_volume"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const MedicineDoseCheck::Dose dose = MedicineDoseCheck::ToMl(row.shape, row.kind, row.dose, row.unit);
        EXPECT_EQ(dose.refusal, row.refusal);
        // The ml of a refused dose is not compared, so the 0 in those rows is only a filler.
        if (dose.refusal.empty()) {
            EXPECT_NEAR(dose.ml, row.ml, 0.0011f);
        }
    }
}

class MedicineQuestionsTest : public test::DiagnosisFixture {
protected:
    // Hours count back from m_now, not from the entry's dose time, which by default is 5 minutes
    // earlier.
    struct Dose {
        double hoursBeforeNow;
        const char* ml;
        int kind;
    };
    std::string Ago(double a_dHours) const { return HString::ToDateTimeToA(m_now.AddHours(-a_dHours)); }
    // The defaults raise no question by themselves: 700 days is past both age limits, and 10 kg
    // fixes the maxima the expected numbers rely on. A test changes only the fields it is about.
    MedicineDoseCheck::Entry Entry(int a_nKind, float a_fMl) const {
        MedicineDoseCheck::Entry e;
        e.kind = a_nKind;
        e.ml = a_fMl;
        e.doseTime = m_now.AddMinutes(-5);
        e.now = m_now;
        e.weightKg = 10;
        e.ageDays = 700;
        return e;
    }
    static HKeyValueData MaxRows() {
        HKeyValueDataNode* rows = model().Data["MAIN"].FindChild("REDUCER_A_LIST");
        return rows ? rows->ToKeyValueData() : HKeyValueData();
    }
    // Flattens each question to its key, followed by the allowance to one decimal if it has one,
    // as in "cross_reducer_warning_1 14.0". The order of the questions is kept, so the comparisons
    // check it too.
    static std::vector<std::string> Asked(const MedicineDoseCheck::Entry& a_entry) {
        std::vector<std::string> out;
        for (const auto& q : MedicineDoseCheck::Questions(a_entry, model().DataCache, MaxRows())) {
            out.push_back(q.key);
            if (q.allowance) out.back() += " " + NumberText::Fixed(*q.allowance, 1);
        }
        return out;
    }
    // Newest means the latest date, not the last one added; an empty diary gives an empty ID.
    static std::string NewestDoseID() {
        HKeyValueData rows = diary().GetMDDataItems(2, 7, {}, "order by date desc");
        return rows[0] ? DiagnosisQuery::Member(*rows[0], "_id") : "";
    }
};

using Keys = std::vector<std::string>;

// Child of 10 kg under 12: daily maxima 22 ml (acetaminophen) and 20 ml (ibuprofen family); from 12 on the
// data set's 1000, 800 and 600 mg. The entry is dosed 5 minutes before now, at 10:00.
TEST_F(MedicineQuestionsTest, TheQuestionChain) {
    struct Row {
        const char* what;
        std::vector<Dose> diary;
        int kind;
        float ml;
        std::optional<int> ageDays;
        bool overAge12;
        double doseHoursBefore;
        Keys asked;
    };
    const std::optional<int> none;
    // The allowance is the maximum less the day's doses and the entry: 22 - 5 - 3 = 14.0. Below
    // zero the key gains "_2", as in 22 - 20 - 3 = -1.0. On a mixed day dexibuprofen counts 4/3 on
    // the ibuprofen scale: 14 + 3.6 + 2 is only 19.6 ml as typed, but 3.6 becomes 4.8, so 20.8
    // exceeds 20 by 0.8. Doses 5 hours back are on the same day yet outside the 4-hour window,
    // which isolates the maximum question.
    const Row rows[] = {
        {"120 days", {}, 1, 3, 120, false, 0, {"under_120_reducer"}},
        {"121 days", {}, 1, 3, 121, false, 0, {}},
        {"121 days, ibuprofen", {}, 2, 3, 121, false, 0, {"under_180_reducer"}},
        {"180 days, ibuprofen", {}, 2, 3, 180, false, 0, {"under_180_reducer"}},
        {"181 days, ibuprofen", {}, 2, 3, 181, false, 0, {}},
        {"180 days, acetaminophen skips the 180-day question", {}, 1, 3, 180, false, 0, {}},
        {"100 days, dexibuprofen: both", {}, 3, 3, 100, false, 0, {"under_120_reducer", "under_180_reducer"}},
        {"no birthday passes both", {}, 2, 3, none, false, 0, {}},
        {"today above the maximum", {{5, "20", 1}}, 1, 3, 700, false, 0, {"volume_over_1"}},
        {"today at the maximum", {{5, "19", 1}}, 1, 3, 700, false, 0, {}},
        // Exactly at the maximum is not above it: only the 4-hour question, with nothing left to give.
        {"at the maximum, same family within 4 hours",
         {{2, "19", 1}},
         1,
         3,
         700,
         false,
         0,
         {"cross_reducer_warning_1 0.0"}},
        {"ibuprofen family above", {{5, "18", 2}}, 2, 3, 700, false, 0, {"volume_over_2"}},
        {"the other family does not count", {{5, "18", 2}}, 1, 3, 700, false, 0, {}},
        {"an earlier day: no maximum question, the 4-hour one",
         {{26, "20", 1}},
         1,
         3,
         700,
         false,
         24,
         {"cross_reducer_warning_1_2 -1.0"}},
        {"same family within 4 hours", {{2, "5", 1}}, 1, 3, 700, false, 0, {"cross_reducer_warning_1 14.0"}},
        {"4 hours before the dose, both ends included",
         {{4 + 5.0 / 60, "5", 1}},
         1,
         3,
         700,
         false,
         0,
         {"cross_reducer_warning_1 14.0"}},
        {"more than 4 hours before", {{4.2, "5", 1}}, 1, 3, 700, false, 0, {}},
        {"other family within 4 hours", {{2, "5", 2}}, 1, 3, 700, false, 0, {}},
        {"mixed day, dexibuprofen on the ibuprofen scale",
         {{2, "5", 2}},
         3,
         3,
         700,
         false,
         0,
         {"cross_reducer_warning_2_mix 11.0"}},
        {"mixed day above the maximum only on the ibuprofen scale",
         {{5, "14", 2}, {2, "3.6", 3}},
         2,
         2,
         700,
         false,
         0,
         {"volume_over_2", "cross_reducer_warning_2_2_mix -0.8"}},
        {"13 years, dexibuprofen alone against its own maximum",
         {{5, "45", 3}},
         3,
         6,
         4800,
         true,
         0,
         {"volume_over_2"}},
        {"13 years, ibuprofen against ibuprofen's", {{5, "36", 2}}, 2, 3, 4800, true, 0, {}},
        {"13 years, acetaminophen in mg", {{5, "30", 1}}, 1, 2, 4800, true, 0, {"volume_over_1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Without this, doses from earlier rows would add to the day's total and fall into the
        // 4-hour window.
        ClearRecords();
        for (const Dose& d : row.diary) AddDose(Ago(d.hoursBeforeNow), d.ml, d.kind);
        MedicineDoseCheck::Entry e = Entry(row.kind, row.ml);
        e.ageDays = row.ageDays;
        e.overAge12 = row.overAge12;
        // Moves only the entry: with 24 it lands at 10:00 the day before, so a diary dose 26 hours
        // back is 1 hour 55 minutes earlier than it.
        e.doseTime = e.doseTime.AddHours(-row.doseHoursBefore);
        EXPECT_EQ(Asked(e), row.asked);
    }
}

TEST_F(MedicineQuestionsTest, AnEditedDoseLeavesItsOldVersionOutAndAsksNoFourHourQuestion) {
    AddDose(Ago(5), "20", 1);
    AddDose(Ago(1), "1", 1);
    MedicineDoseCheck::Entry e = Entry(1, 2);
    EXPECT_EQ(Asked(e), (Keys{"volume_over_1", "cross_reducer_warning_1_2 -1.0"})) << "a new entry";
    // Fetched after both doses are stored, so this is the 1 ml dose. Leaving it out gives 20 + 2 =
    // 22, which is at the maximum and not above it; counting it as well would give 23.
    e.editedID = NewestDoseID();
    EXPECT_EQ(Asked(e), Keys{}) << "22 ml with the edited dose counted once";
    // 20 + 3 = 23 passes the maximum again. The remaining dose is 4 hours 55 minutes before the
    // entry, so no 4-hour question joins it.
    e.ml = 3;
    EXPECT_EQ(Asked(e), Keys{"volume_over_1"});
}

TEST_F(MedicineQuestionsTest, TheMaximaUseTheWeightGiven) {
    AddDose(Ago(5), "20", 1);
    MedicineDoseCheck::Entry e = Entry(1, 3);
    EXPECT_EQ(Asked(e), Keys{"volume_over_1"});
    // The maximum grows with the weight, so the same 23 ml that was above 22 is now well below it.
    e.weightKg = 20;
    EXPECT_EQ(Asked(e), Keys{}) << "44 ml for 20 kg";
}

TEST_F(MedicineQuestionsTest, TheTotalsPerFamily) {
    AddDose(Ago(5), "4", 2);
    AddDose(Ago(6), "2", 1);
    AddDose(Ago(11), "9", 1);  // yesterday
    // The totals include the entry itself: 4 stored plus 1 entered make 5 ml for the ibuprofen
    // family, a quarter of 20. The 9 ml dose falls at 23:05 the evening before and stays out of
    // the 2 ml for acetaminophen.
    const MedicineDoseCheck::Totals t =
        MedicineDoseCheck::DailyTotals(Entry(2, 1), model().DataCache, MaxRows());
    EXPECT_FLOAT_EQ(t.max[0], 22);
    EXPECT_FLOAT_EQ(t.max[1], 20);
    EXPECT_FLOAT_EQ(t.cur[0], 2);
    EXPECT_FLOAT_EQ(t.cur[1], 5);
    EXPECT_FLOAT_EQ(t.percent[1], 0.25f);
    EXPECT_EQ(t.ibuDexiType, 2);
}

}  // namespace
