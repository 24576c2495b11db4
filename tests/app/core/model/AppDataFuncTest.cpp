/*
 * Exercises the helpers of AppDataFunc with tables of cases and results worked out by hand: typed
 * input, unit conversion, the mean fever, doses, fluid need and the badges for unread news.
 * Several helpers take no model argument but read the selected units, the diary cache and the app
 * values from AppData::current(), and the read ids from DataManager, so a test sets that state
 * before it calls. Time comes from HTime, which the fixture pins to one moment so that the badge
 * ages are exact. Readings reach the helpers either as a bare tree or through the diary database.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HTime.h"
#include "framework/core/storage/UriEscape.h"
#include "tests/app/core/model/AppDataFixture.h"

using namespace vesko;

namespace {

using Func = AppDataFunc;

// The model on a fixed clock, with user 12's diary open and child 7 selected.
class AppDataFuncTest : public test::AppDataFixture {
protected:
    // The base constructor has already reset the model's statics, so the diary opened here belongs
    // to a fresh AppData. The clock reads m_now at each call rather than a copy of it, so changing
    // m_now in a test would move the time.
    AppDataFuncTest() {
        HTime::SetNow([this] { return m_now; });
        AppData::current().dbFever->Init(
            12, {world.engine.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
    }
    // The clock function holds this fixture's address, so it must go before m_now does. A
    // destructor body runs before the members are destroyed, which gives that order.
    ~AppDataFuncTest() override { HTime::ResetNow(); }

    // Numbers and dates stay text, so a case can also hold an unreadable one such as "soon". The
    // position comes last and has a default, so most cases name three values only.
    struct Reading {
        std::string value;
        std::string unit;
        std::string date;
        std::string position = "0";
    };
    // Builds the tree in memory without touching the diary. Rows are keyed "1", "2" and so on in
    // list order, so the caller's order, newest first, is the order the mean sees. The position is
    // not written.
    static HKeyValueData Readings(const std::vector<Reading>& a_readings) {
        HKeyValueData rows;
        int id = 1;
        for (const Reading& r : a_readings) {
            HKeyValueDataNode& row = rows[std::to_string(id++)];
            row.SetChild("data_1", r.value);
            row.SetChild("data_2", r.unit);
            row.SetChild("date", r.date);
        }
        return rows;
    }
    // Sends the readings through the diary's own import, so that they arrive in the cache the
    // helpers query. The child comes first, then the refreshed child list, then the selection,
    // then the rows that refer to child 7. The ASSERT macros need a void function, and a failing
    // one leaves only this helper, not the calling test.
    static void StoreReadings(const std::vector<Reading>& a_readings) {
        DBFever& diary = *AppData::current().dbFever;
        ASSERT_TRUE(diary.FromBabyDataString(
            R"({"_id":"7","name":"a","birthday":"2024-01-01 00:00:00",)"
            R"("weight":"10","is_delete":"0","last_update_de":"2026-01-01 00:00:00"})"));
        AppData::current().DataCache.UpdateBabyListCache();
        AppData::current().DataCache.SetSelBabyID(7);
        int id = 1;
        // Row ids count from 1 in list order, so a test can name the row it expects by its place
        // in the list. The reading's date also serves as its last update.
        for (const Reading& r : a_readings) {
            ASSERT_TRUE(diary.FromMDDataString(
                "{\"_id\":\"" + std::to_string(id++) + "\",\"baby_id\":\"7\",\"type\":\"1\",\"data_1\":\"" +
                r.value + "\",\"data_2\":\"" + r.unit + "\",\"data_4\":\"" + r.position + "\",\"date\":\"" +
                r.date + "\",\"last_update_de\":\"" + r.date + "\"}"));
        }
    }

    DateTime m_now{2026, 12, 18, 12, 0, 0};
};

}  // namespace

// The two helpers treat bad input differently. A temperature that cannot be a reading gives an
// empty text, while a weight is pulled to the nearest bound and text without a number becomes
// "0.0". Both take the unit from the options, not from an argument.
TEST_F(AppDataFuncTest, TypedTemperaturesNormaliseOrAreRefusedAndWeightsClamp) {
    struct Case {
        const char* typed;
        int unit;
        bool weight;
        const char* expected;
    };
    // The same digits depend on unit and kind: "1005" is 100.5 in Fahrenheit, is refused in
    // Celsius, and as a weight in kilograms is clamped to 200.0. Extra digits without a point are
    // cut, so "3657" gives 36.5, but a typed decimal is rounded, so "38.25" gives 38.3. The upper
    // weight bound is 200.0 in unit 0 and 440.5 in unit 1.
    const Case cases[] = {
        {"365", 0, false, "36.5"},
        {"3657", 0, false, "36.5"},
        {"38.25", 0, false, "38.3"},
        {"34", 0, false, "34.0"},
        {"41.0", 0, false, "41.0"},
        {"985", 1, false, "98.5"},
        {"1005", 1, false, "100.5"},
        {"100.4", 1, false, "100.4"},
        // No reading: refused (empty), never moved to the nearest bound.
        {"42.3", 0, false, ""},
        {"33.2", 0, false, ""},
        {"3", 0, false, ""},
        {"abc", 0, false, ""},
        {"", 0, false, ""},
        {"0.0101.5", 0, false, ""},
        {"1005", 0, false, ""},
        {"35.0", 1, false, ""},
        {"110.7", 1, false, ""},
        {"99999999999.5", 0, false, ""},
        {"nan", 0, false, ""},
        {"250", 0, true, "200.0"},
        {"12.34", 0, true, "12.3"},
        {"500.5", 1, true, "440.5"},
        {"-3", 0, true, "0.0"},
        {"kg", 0, true, "0.0"},
        {"1005", 0, true, "200.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.weight ? " weight" : " temp") + " unit " +
                     std::to_string(c.unit));
        // Weight and temperature units are separate options, so each branch sets the one its
        // helper reads.
        if (c.weight) {
            AppData::current().option.SetUnitWeight(c.unit);
            EXPECT_EQ(Func::ToValidWeight(c.typed), c.expected);
        } else {
            AppData::current().option.SetUnitTemp(c.unit);
            EXPECT_EQ(Func::ToValidTemp(c.typed), c.expected);
        }
    }
}

// Setting one unit fills in the other: 37.0 × 9 / 5 + 32 = 98.6, and (100.4 − 32) × 5 / 9 = 38.0.
// The unit passed to the text methods picks the stored side, and the flag decides whether the unit
// sign is appended.
TEST_F(AppDataFuncTest, ConvertorsConvertAndWriteTheirTexts) {
    auto t = Func::TempConvertor::Create().SetC(37.0f);
    EXPECT_FLOAT_EQ(t.F, 98.6f);
    EXPECT_EQ(t.GetTempStr(1, true), "98.6℉");
    EXPECT_EQ(t.GetTempStr(0, false), "37.0");
    t.SetF(100.4f);
    EXPECT_FLOAT_EQ(t.C, 38.0f);
    EXPECT_EQ(t.GetTempStr(0, true), "38.0℃");
    EXPECT_FLOAT_EQ(t.Get(5), 100.4f);  // any unit but 0 is Fahrenheit

    auto w = Func::WeightConvertor::Create().SetKG(10.f);
    EXPECT_EQ(w.GetWeightStr(1, true), "22.0lb");
    EXPECT_EQ(w.GetWeightStrF2(1, false), "22.05");
    // 22 lb is about 9.979 kg, which shows as 9.98 with two decimals and as 10.0 with one.
    // Rounding happens only in the text, so the loss does not pile up between calls.
    w.SetLB(22.f);
    EXPECT_EQ(w.GetWeightStrF2(0, true), "9.98kg");
    EXPECT_EQ(w.GetWeightStr(0, false), "10.0");
}

// The mean weights each pair of neighbouring readings by the time between them, so a long stretch
// counts for more than a burst of measurements. Without a span to weight by, it falls back to the
// single value or the plain mean, and no readings give 0.
TEST_F(AppDataFuncTest, TimeWeightedMeanTemperature) {
    struct Case {
        const char* name;
        std::vector<Reading> readings;  // newest first
        int unit;
        float expected;
    };
    // In the case with unequal spans, 40 and 38 average 39 over three hours, and 38 and 37 average
    // 37.5 over one hour: (39 × 3 + 37.5 × 1) / 4 = 38.625. A plain mean would give about 38.33.
    // In the mixed case 102.2 °F is first taken as 39.0 °C. The row dated "soon" drops out
    // entirely, so its 41.0 neither adds a value nor splits the span.
    const std::vector<Case> cases = {
        {"none", {}, 0, 0.f},
        {"one, asked in Fahrenheit", {{"37.0", "C", "2026-12-18 10:00:00"}}, 1, 98.6f},
        {"two", {{"39.0", "C", "2026-12-18 12:00:00"}, {"38.0", "C", "2026-12-18 10:00:00"}}, 0, 38.5f},
        {"three, unequal spans",
         {{"40.0", "C", "2026-12-18 12:00:00"},
          {"38.0", "C", "2026-12-18 09:00:00"},
          {"37.0", "C", "2026-12-18 08:00:00"}},
         0,
         38.625f},
        {"mixed units",
         {{"102.2", "F", "2026-12-18 12:00:00"}, {"38.0", "C", "2026-12-18 10:00:00"}},
         0,
         38.5f},
        {"all at one time: plain mean",
         {{"38.0", "C", "2026-12-18 10:00:00"}, {"39.0", "C", "2026-12-18 10:00:00"}},
         0,
         38.5f},
        {"an unreadable date is left out",
         {{"39.0", "C", "2026-12-18 12:00:00"}, {"41.0", "C", "soon"}, {"38.0", "C", "2026-12-18 10:00:00"}},
         0,
         38.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Func::GetAvgFever(Readings(c.readings), c.unit), c.expected, 1e-4);
    }
}

// GetReducerDose has two overloads. With three arguments it multiplies weight by a given factor,
// caps the product and puts it on a 0.5 grid; with two it takes weight and kind and gives the
// daily amount. The float factor in the calls is what tells them apart for the reader.
TEST_F(AppDataFuncTest, ReducerConversionsAndDoses) {
    struct Case {
        const char* name;
        std::function<float()> op;
        float expected;
    };
    // The conversions follow fixed strengths per ml: 160 / 5 = 32 for kind 1, 20 for kind 2 and 12
    // for kind 3. Milligrams are rounded to whole numbers with halves going to even: 0.078125 × 32
    // = 2.5 becomes 2, but 0.175 × 20 = 3.5 becomes 4. On the dose grid, 9.3 × 0.35 = 3.255 is
    // 6.51 steps, so 7 steps or 3.5; 1.25 is 2.5 steps, so 2 steps or 1.0. Daily ibuprofen at 12.6
    // kg would be 25.2 and is held at 25, a cap that rises to 50 only above 30 kg.
    const std::vector<Case> cases = {
        {"CCtoMG 5 ml acetaminophen", [] { return Func::CCtoMG(5, 1); }, 160},
        {"CCtoMG half to even", [] { return Func::CCtoMG(0.078125f, 1); }, 2},
        {"CCtoMG 3.5 mg to 4", [] { return Func::CCtoMG(0.175f, 2); }, 4},
        {"CCtoMG dexibuprofen", [] { return Func::CCtoMG(2.5f, 3); }, 30},
        {"CCtoMG unknown kind", [] { return Func::CCtoMG(5, 4); }, 0},
        {"MGtoCC ibuprofen", [] { return Func::MGtoCC(100, 2); }, 5},
        {"MGtoCC three decimals", [] { return Func::MGtoCC(100, 3); }, 8.333f},
        {"MGtoCC unknown kind", [] { return Func::MGtoCC(100, 0); }, 0},
        {"CCtoPILL", [] { return Func::CCtoPILL(5); }, 1.28f},
        {"PILLtoCC", [] { return Func::PILLtoCC(1); }, 3.906f},
        {"single dose 10 kg", [] { return Func::ReducerDose::GetReducerDose(10, 0.4f, 0); }, 4},
        {"single dose capped", [] { return Func::ReducerDose::GetReducerDose(45, 0.4f, 0); }, 16},
        {"acetaminophen capped", [] { return Func::ReducerDose::GetReducerDose(50, 2.2f, 1); }, 100},
        {"other kind capped", [] { return Func::ReducerDose::GetReducerDose(80, 1, 2); }, 75},
        {"0.5-ml grid rounds up", [] { return Func::ReducerDose::GetReducerDose(9.3f, 0.35f, 1); }, 3.5f},
        {"0.5-ml grid half to even", [] { return Func::ReducerDose::GetReducerDose(1.25f, 1, 2); }, 1.0f},
        {"daily acetaminophen 10 kg", [] { return Func::ReducerDose::GetReducerDose(10, 1); }, 22},
        {"daily ibuprofen 12 kg", [] { return Func::ReducerDose::GetReducerDose(12, 2); }, 24},
        {"daily ibuprofen 12.6 kg", [] { return Func::ReducerDose::GetReducerDose(12.6f, 2); }, 25},
        {"daily ibuprofen 30 kg", [] { return Func::ReducerDose::GetReducerDose(30, 2); }, 25},
        {"daily ibuprofen 30.1 kg", [] { return Func::ReducerDose::GetReducerDose(30.1f, 2); }, 50},
        {"daily dexibuprofen 10 kg", [] { return Func::ReducerDose::GetReducerDose(10, 3); }, 10},
        {"daily unknown kind capped", [] { return Func::ReducerDose::GetReducerDose(90, 9); }, 75},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(c.op(), c.expected) << c.name;
}

// The basic need goes by weight bands, not by a smooth formula: 5 kg gives 500 and 5.01 kg already
// gives 1000. The fever and appetite amounts are then worked out from a basic amount, here 1000 so
// that results read as tenths of a percent.
TEST_F(AppDataFuncTest, FluidNeed) {
    struct Case {
        const char* name;
        std::function<float()> op;
        float expected;
    };
    // The last argument of GetFeverWater is the measuring position, and it moves the thresholds:
    // 37.3 at position 1 gives 140, the amount position 0 reaches at 38.5. Fahrenheit input is
    // converted first, so 103.1 lands on the 39.5 °C case.
    const std::vector<Case> cases = {
        {"basic 5 kg", [] { return Func::Water::GetBasicWater(5); }, 500},
        {"basic 5.01 kg", [] { return Func::Water::GetBasicWater(5.01f); }, 1000},
        {"basic 10 kg", [] { return Func::Water::GetBasicWater(10); }, 1000},
        {"basic 15 kg", [] { return Func::Water::GetBasicWater(15); }, 1300},
        {"basic 20 kg", [] { return Func::Water::GetBasicWater(20); }, 1500},
        {"basic 25 kg", [] { return Func::Water::GetBasicWater(25); }, 1600},
        {"basic 25.5 kg", [] { return Func::Water::GetBasicWater(25.5f); }, 1700},
        {"ear 37.7", [] { return Func::Water::GetFeverWater(1000, 37.7f, 0, 0); }, 30},
        {"ear 37.5", [] { return Func::Water::GetFeverWater(1000, 37.5f, 0, 0); }, 10},
        {"ear 37.4", [] { return Func::Water::GetFeverWater(1000, 37.4f, 0, 0); }, 0},
        {"ear 38.0", [] { return Func::Water::GetFeverWater(1000, 38.0f, 0, 0); }, 70},
        {"ear 38.5", [] { return Func::Water::GetFeverWater(1000, 38.5f, 0, 0); }, 140},
        {"ear 39.5", [] { return Func::Water::GetFeverWater(1000, 39.5f, 0, 0); }, 200},
        {"ear 103.1 F", [] { return Func::Water::GetFeverWater(1000, 103.1f, 1, 0); }, 200},
        {"armpit 37.2", [] { return Func::Water::GetFeverWater(1000, 37.2f, 0, 1); }, 0},
        {"armpit 37.3", [] { return Func::Water::GetFeverWater(1000, 37.3f, 0, 1); }, 140},
        {"armpit 38.5, position 2", [] { return Func::Water::GetFeverWater(1000, 38.5f, 0, 2); }, 200},
    };
    // The amounts near a threshold come from float differences such as 37.7 − 37.4, hence a
    // tolerance instead of an exact match.
    for (const Case& c : cases) EXPECT_NEAR(c.op(), c.expected, 0.01) << c.name;

    // Rows are meals and columns appetites. Meal 0 gives 0, 10, 20, 30 or 50 percent of the basic
    // amount, and meals 1 and 2 give three quarters and half of that: appetite 4 at meal 1 is 1000
    // × 0.5 × 0.75 = 375.
    const float expected[3][5] = {{0, 100, 200, 300, 500}, {0, 75, 150, 225, 375}, {0, 50, 100, 150, 250}};
    for (int meal = 0; meal < 3; ++meal)
        for (int appetite = 0; appetite < 5; ++appetite)
            EXPECT_FLOAT_EQ(Func::Water::GetAppetiteWater(1000, appetite, meal), expected[meal][appetite])
                << "meal " << meal << " appetite " << appetite;
    // An appetite or meal outside the table gives 0 rather than reading past its end.
    EXPECT_EQ(Func::Water::GetAppetiteWater(1000, 5, 0), 0);
    EXPECT_EQ(Func::Water::GetAppetiteWater(1000, 1, 3), 0);
    EXPECT_EQ(Func::Water::GetAppetiteWater(1000, 1, -1), 0);
}

// The date condition and the threshold both have to hold. The threshold is inclusive and is
// compared across units: 99.5 °F equals 37.5 °C and stays in, 37.4 falls short, and 38.2 is warm
// enough but a day too early.
TEST_F(AppDataFuncTest, ReadingsAboveAThresholdComeFromTheSelectedChildsDiary) {
    StoreReadings({{"37.6", "C", "2026-12-18 11:00:00"},
                   {"99.5", "F", "2026-12-18 10:00:00", "1"},  // 37.5 °C
                   {"37.4", "C", "2026-12-18 09:00:00"},
                   {"38.2", "C", "2026-12-17 09:00:00"}});
    HKeyValueData above =
        Func::GetFeverListAboveTemp("date>='" + UriEscape::Escape("2026-12-18 00:00:00") + "'", 37.5f, 0);
    // Stops the test here if the count is wrong, since the next lines index both rows.
    ASSERT_EQ(above.Count(), 2);
    EXPECT_EQ(above[0]->Key(), "1");
    EXPECT_EQ(above[1]->Key(), "2");
    // The answer is a copy: editing it leaves the cached rows alone.
    (*above[0])["data_1"].SetValue("40.0");
    EXPECT_EQ(AppData::current().DataCache.FeverListCache["TMP"]["1"]["data_1"].Value(), "37.6");
    // With the threshold given in Fahrenheit, 37.6 °C is 99.68 and passes 99.6, while the 99.5
    // reading no longer does.
    EXPECT_EQ(
        Func::GetFeverListAboveTemp("date>='" + UriEscape::Escape("2026-12-18 00:00:00") + "'", 99.6f, 1)
            .Count(),
        1);
}

// A badge needs both a notice id above the stored read id and a date within the badge hours.
TEST_F(AppDataFuncTest, NoticeBadge) {
    struct Case {
        const char* name;
        const char* latest;
        int readID;
        bool shows;
    };
    // Now is 2026-12-18 12:00; new badges last 48 hours.
    const Case cases[] = {
        {"unread, recent", R"({"ID":"5","DATE":"2026-12-17 12:00:00"})", 4, true},
        {"unread, exactly at the end", R"({"ID":"5","DATE":"2026-12-16 12:00:00"})", 4, true},
        {"unread, too old", R"({"ID":"5","DATE":"2026-12-16 11:59:59"})", 4, false},
        {"read id equal", R"({"ID":"5","DATE":"2026-12-18 12:00:00"})", 5, false},
        {"read id newer", R"({"ID":"5","DATE":"2026-12-18 12:00:00"})", 6, false},
        {"no value", "", 0, false},
        {"unreadable date", R"({"ID":"5","DATE":"later"})", 0, false},
    };
    // The time limit is inclusive: a notice dated exactly 48 hours ago still shows, and one second
    // more hides it. Both the app value and the stored id are rewritten for each case, so none
    // depends on the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppData::current().appValue["LATEST_NOTICE_ITEM"].SetValue(c.latest);
        DataManager::SetInt("READ_LATEST_NOTICE_ID", c.readID);
        EXPECT_EQ(Func::IsShowNoticeNewBadge(), c.shows);
    }
    AppData::current().appValue["LATEST_NOTICE_ITEM"].SetValue(R"({"ID":"9","DATE":"2026-12-18 11:00:00"})");
    Func::SetReadLatestNoticeID(9);
    EXPECT_EQ(DataManager::GetInt("READ_LATEST_NOTICE_ID"), 9);
    EXPECT_FALSE(Func::IsShowNoticeNewBadge());
    // The notice is one hour old and unread again, so only the half-hour limit can hide it.
    AppData::current().appValue.NewBadgeHours = 0.5f;
    DataManager::SetInt("READ_LATEST_NOTICE_ID", 1);
    EXPECT_FALSE(Func::IsShowNoticeNewBadge()) << "the app value's hours decide";

    // Drops the model on purpose: the badge helpers must answer false without one instead of
    // relying on it.
    AppData::ResetForTests();
    EXPECT_FALSE(Func::IsShowNoticeNewBadge()) << "without a model";
    EXPECT_FALSE(Func::IsShowHealthInfoNewBadge()) << "without a model";
}

// Each tab has its own latest item and its own read id. A tab that is unread but too old must not
// end the search, or the third tab's new item would stay hidden.
TEST_F(AppDataFuncTest, HealthInfoBadgeShowsForTheFirstQualifyingTab) {
    const std::string tabs = R"({"T1":{"ID":"3","DATE":"2026-12-18 08:00:00"},)"
                             R"("T2":{"ID":"8","DATE":"2026-12-01 08:00:00"},)"
                             R"("T3":{"ID":"4","DATE":"2026-12-18 09:00:00"}})";
    struct Case {
        const char* name;
        std::vector<int> read;  // stored read ids of tabs 1 to 3
        bool shows;
    };
    const Case cases[] = {
        {"tab 1 unread", {0, 0, 0}, true},
        {"tab 1 read, tab 2 unread but old, tab 3 unread", {3, 0, 0}, true},
        {"tab 1 and 3 read, tab 2 old", {3, 0, 4}, false},
        {"everything read", {3, 8, 4}, false},
    };
    AppData::current().appValue["LATEST_HEALTHINFO_ITEM"].SetValue(tabs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes all three ids for each case, so no read mark survives from the previous one.
        for (int tab = 0; tab < 3; ++tab)
            Func::SetReadLatestHealthInfoID(tab, c.read[static_cast<size_t>(tab)]);
        EXPECT_EQ(Func::IsShowHealthInfoNewBadge(), c.shows);
    }
    // Tabs count from 0 in the call but from 1 in the stored key, so tab 1 is kept under T2.
    Func::SetReadLatestHealthInfoID(1, 11);
    EXPECT_EQ(DataManager::GetInt("READ_LATEST_HEALTHINFO_T2_ID"), 11);
}
