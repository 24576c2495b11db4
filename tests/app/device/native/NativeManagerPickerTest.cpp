/*
 * Checks how the answers of the date and time pickers become a success flag and a DateTime. An
 * answer counts only when rc is 1 and its numbers are readable and form a real date or time; the
 * picked part then replaces that part of the default. In the other cases the caller gets false and
 * the unchanged default. Two tests feed texts straight to the decoders, and the last one goes
 * through the scripted side to the callbacks.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/device/native/NativeManager.h"
#include "framework/core/data/HString.h"
#include "tests/app/device/native/BridgeFixture.h"

using namespace vesko;
using vesko::test::BridgeFixture;

namespace {

// The time 08:30:10 shows which parts a decoder keeps: picking 29 February gives 2024-02-29
// 08:30:10.
const DateTime DEFAULT(2024, 1, 5, 8, 30, 10);

struct Row {
    const char* answer;
    bool ok;
    DateTime expected;
};

TEST(NativeManagerPickerDecodeTest, TheDatePickerTakesTheDayAndKeepsTheTimeOfTheDefault) {
    // Numbers are read both quoted and bare. 29 February is taken for 2024 but refused for 2023,
    // and not rolled over to 1 March.
    const Row rows[] = {
        {R"({"rc":"1","year":"2024","month":"2","day":"29"})", true, DateTime(2024, 2, 29, 8, 30, 10)},
        {R"({"rc":1,"year":2023,"month":12,"day":31})", true, DateTime(2023, 12, 31, 8, 30, 10)},
        {R"({"rc":"0"})", false, DEFAULT},
        {R"({"rc":"2","year":"2024","month":"2","day":"29"})", false, DEFAULT},
        {R"({"year":"2024","month":"2","day":"29"})", false, DEFAULT},
        {R"({"rc":"1","year":"2024","month":"Feb","day":"29"})", false, DEFAULT},
        {R"({"rc":"1","year":"2024","month":"2"})", false, DEFAULT},
        {R"({"rc":"1","year":"2023","month":"2","day":"29"})", false, DEFAULT},
        {R"({"rc":"1","year":"2024","month":"13","day":"1"})", false, DEFAULT},
        {"rc=1", false, DEFAULT},
        {"", false, DEFAULT},
    };
    for (const Row& row : rows) {
        auto [ok, date] = NativeManager::DecodeDatePicker(row.answer, DEFAULT);
        EXPECT_EQ(ok, row.ok) << row.answer;
        EXPECT_EQ(HString::ToDateTimeToA(date), HString::ToDateTimeToA(row.expected)) << row.answer;
    }
}

TEST(NativeManagerPickerDecodeTest, TheTimePickerTakesHourAndMinuteAndKeepsTheDayAndSecond) {
    // Hour 0 is valid and hour 24 is refused, not turned into the next midnight.
    const Row rows[] = {
        {R"({"rc":"1","hour":"21","minute":"5"})", true, DateTime(2024, 1, 5, 21, 5, 10)},
        {R"({"rc":"1","hour":"0","minute":"0"})", true, DateTime(2024, 1, 5, 0, 0, 10)},
        {R"({"rc":"0","hour":"21","minute":"5"})", false, DEFAULT},
        {R"({"rc":"1","hour":"24","minute":"0"})", false, DEFAULT},
        {R"({"rc":"1","hour":"nine","minute":"0"})", false, DEFAULT},
        {R"({"rc":"1","minute":"0"})", false, DEFAULT},
        {"{", false, DEFAULT},
    };
    for (const Row& row : rows) {
        auto [ok, date] = NativeManager::DecodeTimePicker(row.answer, DEFAULT);
        EXPECT_EQ(ok, row.ok) << row.answer;
        EXPECT_EQ(HString::ToDateTimeToA(date), HString::ToDateTimeToA(row.expected)) << row.answer;
    }
}

class NativeManagerPickerTest : public BridgeFixture {};

TEST_F(NativeManagerPickerTest, ThePickersDecodeTheSidesAnswerForTheirCaller) {
    side->Answer("OpenDatePicker", R"({"rc":"1","year":"2024","month":"2","day":"29"})");
    side->Answer("OpenTimePicker", R"({"rc":"1","hour":"21","minute":"5"})");
    // The callbacks write to these locals by reference. An optional that is still empty means its
    // callback has not run, so the ASSERT below must come before they are read.
    std::optional<std::pair<bool, DateTime>> date, time;
    NativeManager::OpenDatePicker(DEFAULT, [&](bool a_ok, DateTime a_d) { date.emplace(a_ok, a_d); });
    NativeManager::OpenTimePicker(DEFAULT, [&](bool a_ok, DateTime a_d) { time.emplace(a_ok, a_d); });
    StepPasses(2);
    ASSERT_TRUE(date && time);
    EXPECT_TRUE(date->first);
    EXPECT_EQ(date->second, DateTime(2024, 2, 29, 8, 30, 10));
    EXPECT_TRUE(time->first);
    EXPECT_EQ(time->second, DateTime(2024, 1, 5, 21, 5, 10));
}

}  // namespace
