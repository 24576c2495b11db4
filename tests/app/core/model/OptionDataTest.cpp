/*
 * Exercises the user's options through their whole life: constructed from a stored JSON text or
 * from defaults, changed in memory, then written back by SaveData together with a few values
 * mirrored to the native side. The units stand apart, following the locale until one is set and
 * saved. Push and test mode bypass SaveData and are stored by their setters. The tests build a
 * second OptionData wherever they need to know what was really stored, because the first one also
 * holds unsaved changes.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/core/model/OptionData.h"
#include "platform/engine/Log.h"
#include "tests/app/core/model/AppDataFixture.h"

using namespace vesko;
using vesko::engine::LogCapture;
using vesko::engine::LogLevel;
using NativeValues = std::vector<std::pair<std::string, std::string>>;

namespace {

// Compared as text, so the order of the members and the quotes around the numbers count too.
constexpr const char* kDefaults =
    R"({"RingEnable":"1","VibrateEnable":"1","AlarmVolume":"0.7","AlarmCount":"2","Init":"1"})";
// The comparison is between vectors, so the order of the pairs matters as well as their content.
const NativeValues kDefaultMirror = {{"is_alram_on", "1"}, {"is_vibration_on", "1"}, {"setup_volume", "0.7"}};

class OptionDataTest : public test::AppDataFixture {};

}  // namespace

TEST_F(OptionDataTest, FirstStartStoresTheDefaultsAndTheUnitsFollowTheLocale) {
    // Every pass empties the stored text and the mirror first, so each locale meets a first start.
    // The units are not in the default text, which is why it is the same for all of them.
    for (const auto& [locale, unit] : {std::pair{"kr", 0}, std::pair{"us", 1}, std::pair{"jp", 1}}) {
        DataManager::SetString(OptionData::STORE_KEY, "");
        device().nativeAppData.clear();
        SetLocale(locale);
        OptionData option;
        EXPECT_EQ(DataManager::GetString(OptionData::STORE_KEY), kDefaults) << locale;
        EXPECT_EQ(device().nativeAppData, kDefaultMirror) << locale;
        EXPECT_EQ(option.UnitTemp(), unit) << locale;
        EXPECT_EQ(option.UnitWeight(), unit) << locale;
        EXPECT_EQ(option.UnitDose(), unit) << locale;
        EXPECT_TRUE(option.RingEnable());
        EXPECT_FLOAT_EQ(option.AlarmVolume(), 0.7f);
        EXPECT_EQ(option.AlarmCount(), 2);
    }
}

// A text that does not parse costs one log line, while the empty text and the JSON without the
// other members, Init among them, are replaced silently. RingEnable "0" from such a text must not
// survive.
TEST_F(OptionDataTest, AStoredTextThatIsNotUsableWritesTheDefaultsAgain) {
    struct Case {
        const char* stored;
        int logLines;
    };
    const Case cases[] = {
        {"not json", 1}, {"{\"RingEnable\":\"0\"", 1}, {"<html>", 1}, {"", 0}, {"{\"RingEnable\":\"0\"}", 0},
    };
    for (const auto& c : cases) {
        DataManager::SetString(OptionData::STORE_KEY, c.stored);
        // Opened before the constructor runs, since that is where the stored text is read and the
        // message is written.
        LogCapture log;
        OptionData option;
        EXPECT_EQ(DataManager::GetString(OptionData::STORE_KEY), kDefaults) << c.stored;
        EXPECT_TRUE(option.RingEnable()) << c.stored;
        // Errors and warnings are added up, so the table fixes how many messages appear but not
        // their level.
        EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), c.logLines) << c.stored;
    }
}

TEST_F(OptionDataTest, StoredOptionsAreKeptAndSettersStayInMemoryUntilSaved) {
    DataManager::SetString(
        OptionData::STORE_KEY,
        R"({"RingEnable":"0","VibrateEnable":"2","AlarmVolume":"0.25","AlarmCount":"4","Init":"1"})");
    OptionData option;
    EXPECT_TRUE(device().nativeAppData.empty()) << "a start with stored options saves nothing";
    EXPECT_FALSE(option.RingEnable());
    EXPECT_FALSE(option.VibrateEnable()) << "true only for exactly 1";
    EXPECT_FLOAT_EQ(option.AlarmVolume(), 0.25f);
    EXPECT_EQ(option.AlarmCount(), 4);

    option.SetAlarmCount(5);
    // The temporary object reads the stored text afresh, so it still sees 4 while option already
    // holds 5.
    EXPECT_EQ(OptionData().AlarmCount(), 4) << "not stored before SaveData";
    option.SetRingEnable(true);
    option.SetVibrateEnable(false);
    option.SetAlarmVolume(0.35f);
    option.SaveData();
    EXPECT_EQ(DataManager::GetString(OptionData::STORE_KEY),
              R"({"RingEnable":"1","VibrateEnable":"0","AlarmVolume":"0.35","AlarmCount":"5","Init":"1"})");
    // The list was empty until now, so these pairs come from the single SaveData. AlarmCount is
    // saved in the text but not mirrored.
    EXPECT_EQ(device().nativeAppData,
              (NativeValues{{"is_alram_on", "1"}, {"is_vibration_on", "0"}, {"setup_volume", "0.35"}}));
}

TEST_F(OptionDataTest, AStoredUnitNoLongerFollowsTheLocale) {
    SetLocale("us");
    OptionData option;
    // The locale us would give 1, so a 0 read later can only come from the stored value. Saving
    // must not fix the units that were never set.
    option.SetUnitTemp(0);
    option.SaveData();
    SetLocale("kr");
    OptionData again;
    EXPECT_EQ(again.UnitTemp(), 0);
    EXPECT_EQ(again.UnitWeight(), 0) << "still following the locale";
    again.SetUnitWeight(1);
    again.SaveData();
    SetLocale("us");
    EXPECT_EQ(OptionData().UnitWeight(), 1);
    EXPECT_EQ(OptionData().UnitTemp(), 0);
    EXPECT_EQ(OptionData().UnitDose(), 1);
}

TEST_F(OptionDataTest, PushAndTestModeAreStoredAtOnce) {
    OptionData option;
    const std::string options = DataManager::GetString(OptionData::STORE_KEY);
    // The constructor has just mirrored the defaults, and they would otherwise stand in front of
    // the test mode entries.
    device().nativeAppData.clear();
    EXPECT_TRUE(option.PushEnable());
    EXPECT_FALSE(option.IsTestMode());

    option.SetPushEnable(false);
    option.SetIsTestMode(true);
    EXPECT_FALSE(DataManager::GetPushYn());
    EXPECT_TRUE(DataManager::GetBool("IsTestMode"));
    EXPECT_TRUE(OptionData().IsTestMode());
    option.SetIsTestMode(false);
    // Each change of the test mode adds its own entry, in order, and the push setting adds none.
    EXPECT_EQ(device().nativeAppData, (NativeValues{{"is_test", "1"}, {"is_test", "0"}}));
    EXPECT_EQ(DataManager::GetString(OptionData::STORE_KEY), options) << "kept outside the options object";
}

// The temperature list ends after 1 and the dose list after 2. Outside its list a temperature unit
// has an empty name, whereas a dose unit falls back to ml and reads as 0 afterwards.
TEST_F(OptionDataTest, UnitNamesComeFromTheLists) {
    struct Case {
        int unit;
        const char* temp;
        const char* dose;
        int doseAfter;
    };
    const Case cases[] = {
        {0, "℃", "ml", 0}, {1, "℉", "tsp", 1}, {2, "", "oz", 2}, {5, "", "ml", 0}, {-1, "", "ml", 0}};
    for (const auto& c : cases) {
        OptionData option;
        option.SetUnitTemp(c.unit);
        option.SetUnitDose(c.unit);
        EXPECT_EQ(option.UnitTempStr(), c.temp) << c.unit;
        EXPECT_EQ(option.UnitDoseStr(), c.dose) << c.unit;
        EXPECT_EQ(option.UnitDose(), c.doseAfter) << c.unit << ": a unit off the list becomes 0 in memory";
    }
}

// The rows fit 5 cc to a teaspoon and 30 cc to an ounce: 5 cc is 1.0tsp, and 5 / 30 = 0.1667 shows
// as 0.17oz. Ounces get two decimals and the other units one.
TEST_F(OptionDataTest, DoseTextsInTheUsersUnit) {
    struct Case {
        int unit;  // 0 ml, 1 tsp, 2 oz
        float cc;
        bool withUnit;
        const char* text;
    };
    const Case cases[] = {
        {1, 5.f, true, "1.0tsp"},  {2, 5.f, true, "0.17oz"}, {0, 5.f, true, "5.0ml"},
        {0, 2.25f, true, "2.2ml"},  // half to even
        {1, 5.f, false, "1.0"},    {2, 5.f, false, "0.17"},  {0, 2.25f, false, "2.2"},
        {2, 7.5f, true, "0.25oz"}, {1, 0.f, true, "0.0tsp"},
    };
    for (const auto& c : cases) {
        OptionData option;
        option.SetUnitDose(c.unit);
        EXPECT_EQ(option.CreateDoseStringFromCC(c.cc, c.withUnit), c.text) << c.unit << " " << c.cc;
    }
}
