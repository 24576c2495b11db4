/*
 * Checks how a banner choice splits its draws between the outside, service and house banners. Auto
 * and Fixed build the two ways of choosing, by free groups or by three weights, and OutsideOf100
 * draws a hundred times and counts one kind. The draws are seeded, so exact counts can be
 * compared.
 */
#include <gtest/gtest.h>

#include <random>

#include "app/device/ads/AdBannerChoice.h"

using namespace vesko;

namespace {

// The exact count of 70 below depends on this seed; another seed may only come close to it.
constexpr unsigned kSeed = 20261218;

// Counts whichever kind is passed, the outside banner by default. Each call starts a new generator
// from the same seed, so two calls on equal choices see the same draws and their counts can be
// added.
int OutsideOf100(const AdBannerChoice& a_choice, MainBannerKind a_kind = MainBannerKind::Outside) {
    std::mt19937 random(kSeed);
    int count = 0;
    for (int i = 0; i < 100; ++i) count += a_choice.Choose(random) == a_kind ? 1 : 0;
    return count;
}

// The house groups take their share out of a ratio of 10: 3 groups leave 7 in 10 for the outside,
// while 10 or more leave nothing.
AdBannerChoice Auto(int a_nGroups) {
    AdBannerChoice c;
    c.autoRatio = 10;
    c.houseGroups = a_nGroups;
    return c;
}

AdBannerChoice Fixed(double a_d, double a_a, double a_c) {
    AdBannerChoice c;
    c.defaultRatio = a_d;
    c.admobRatio = a_a;
    c.dcampRatio = a_c;
    c.serviceReady = true;
    return c;
}

TEST(AdBannerChoiceTest, AutomaticRatioGivesTheOutsideBannerTheShareTheHouseGroupsLeave) {
    EXPECT_EQ(OutsideOf100(Auto(3)), 70) << "seed " << kSeed << ": about 70 in 100";
    EXPECT_EQ(OutsideOf100(Auto(10)), 0) << "ten groups fill the ratio";
    EXPECT_EQ(OutsideOf100(Auto(12)), 0);
    EXPECT_EQ(OutsideOf100(Auto(0), MainBannerKind::Service), 0) << "never the service banner here";
}

TEST(AdBannerChoiceTest, EachGuardKeepsTheOutsideBannerOff) {
    struct Case {
        const char* name;
        AdBannerChoice choice;
    };
    // Takes the choice by value, so a case changes its own copy and one expression can build it.
    auto with = [](AdBannerChoice a_c, auto a_set) {
        a_set(a_c);
        return a_c;
    };
    // A hundred house banners means that neither other kind was drawn. The popup and suspended
    // cases of the fixed ratio also leave the service out, so it cannot take draws there. The
    // no-outside case keeps the service off without that.
    const Case cases[] = {
        {"no app values", AdBannerChoice{}},
        {"auto, no-outside flag", with(Auto(3), [](auto& c) { c.noOutside = true; })},
        {"auto, popup open", with(Auto(3), [](auto& c) { c.popupOpen = true; })},
        {"auto, suspended", with(Auto(3), [](auto& c) { c.outsideSuspended = true; })},
        {"fixed, no-outside flag", with(Fixed(0, 1, 1), [](auto& c) { c.noOutside = true; })},
        {"fixed, both ratios 0", Fixed(5, 0, 0)},
        {"fixed, popup open, service left out",
         with(Fixed(0, 1, 1), [](auto& c) { c.popupOpen = true, c.ignoreService = true; })},
        {"fixed, suspended, service left out",
         with(Fixed(0, 1, 1), [](auto& c) { c.outsideSuspended = true, c.ignoreService = true; })},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OutsideOf100(c.choice, MainBannerKind::House), 100) << c.name;
    }
}

TEST(AdBannerChoiceTest, FixedRatiosSplitBetweenServiceOutsideAndHouse) {
    const AdBannerChoice even = Fixed(0, 1, 1);
    const int service = OutsideOf100(even, MainBannerKind::Service);
    EXPECT_GT(service, 30);
    // Both counts replay the same draws, so a sum of 100 proves that not one went to the house.
    EXPECT_EQ(service + OutsideOf100(even), 100) << "nothing for the house with d 0";
    struct Case {
        const char* name;
        AdBannerChoice choice;
    };
    AdBannerChoice ignored = even;
    ignored.ignoreService = true;
    AdBannerChoice unprepared = even;
    unprepared.serviceReady = false;
    for (const auto& c : {Case{"service left out", ignored}, Case{"service not prepared", unprepared}}) {
        EXPECT_EQ(OutsideOf100(c.choice), 100) << c.name << ": the service's share falls to the outside";
    }
    // The weights 2, 0 and 1 put the house near two thirds, about 67 draws. The bounds leave room
    // for chance on both sides.
    const int house = OutsideOf100(Fixed(2, 0, 1), MainBannerKind::House);
    EXPECT_GT(house, 50);
    EXPECT_LT(house, 85);
}

}  // namespace
