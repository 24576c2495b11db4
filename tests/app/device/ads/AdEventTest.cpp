/*
 * Checks the JSON event built for an ad view or click, and the child's age in it. Build takes the
 * ad, the type, the user, an optional child node and the time, and AgeOfMoon turns a birthday into
 * months. The time is passed in, so results do not depend on the clock.
 */
#include <gtest/gtest.h>

#include "app/device/ads/AdEvent.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HString.h"

using namespace vesko;

namespace {

TEST(AdEventTest, TheEventIsCompactJsonOfTextsInItsOrder) {
    const DateTime now(2026, 12, 18, 9, 30, 5);
    HKeyValueData child;
    child.SetChild("gender", "2");
    // 45 days hold one full month of 30, and counting starts at one, so the event below says 2.
    child.SetChild("birthday", HString::ToDateTimeToA(now.AddDays(-45)));
    HKeyValueData event = AdEvent::Build(31, AdEvent::Type::CLICK, 77, child.ToKeyValueDataNode().get(), now);
    EXPECT_EQ(
        event.ToJsonString(),
        R"({"ad_id":"31","type":"1","user_sn":"77","gender":"2","age_of_moon":"2","date":"2026-12-18 09:30:05"})");
}

TEST(AdEventTest, AgeCountsThirtyDayMonthsFromOne) {
    const DateTime now(2026, 12, 18, 9, 30, 0);
    struct Case {
        const char* name;
        double daysAgo;
        int age;
    };
    // Whole months are counted, then one is added: 29.9 days give 0 + 1, 61 days give 2 + 1, and
    // 365 days give 12 + 1.
    const Case cases[] = {
        {"born today", 0, 1}, {"29.9 days", 29.9, 1}, {"30 days", 30, 2},
        {"45 days", 45, 2},   {"61 days", 61, 3},     {"a year", 365, 13},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AdEvent::AgeOfMoon(HString::ToDateTimeToA(now.AddDays(-c.daysAgo)), now), c.age) << c.name;
    }
    // An unreadable birthday counts as the first month.
    EXPECT_EQ(AdEvent::AgeOfMoon("not a date", now), 1);
}

TEST(AdEventTest, WithoutAChildGenderIsZeroAndAgeOne) {
    HKeyValueData event = AdEvent::Build(5, AdEvent::Type::VIEW, 0, nullptr, DateTime(2026, 1, 2, 3, 4, 5));
    EXPECT_EQ(event["gender"].Value(), "0");
    EXPECT_EQ(event["age_of_moon"].Value(), "1");
    EXPECT_EQ(event["type"].Value(), "0");
}

}  // namespace
