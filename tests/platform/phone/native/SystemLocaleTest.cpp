/*
 * Checks how a region is cut out of a locale name, then how the host's region is chosen from
 * LC_ALL, LC_MESSAGES and LANG, in that order, with "us" when the name chosen has no region.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/phone/native/SystemLocale.h"
#include "tests/support/ScopedEnv.h"

using vesko::phone::HostLocaleRegion;
using vesko::phone::LocaleRegion;

TEST(SystemLocaleTest, TheRegionOfALocaleName) {
    struct Case {
        const char* name;
        const char* region;
    };
    // The region runs from the underscore to a dot, an at sign or the end, in lower case:
    // "de_DE@euro" gives "de". Digits count, as in "419", but a hyphen voids the region.
    const Case cases[] = {
        {"ko_KR.UTF-8", "kr"},
        {"en_US.UTF-8", "us"},
        {"de_DE@euro", "de"},
        {"es_419.UTF-8", "419"},
        {"C", ""},
        {"POSIX", ""},
        {"C.UTF-8", ""},
        {"ko", ""},
        {"ko_.UTF-8", ""},
        {"ko_K-R", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(LocaleRegion(c.name), c.region) << c.name;
}

TEST(SystemLocaleTest, TheFirstSetVariableDecidesAndNoRegionMeansUs) {
    struct Case {
        std::optional<std::string> lcAll, lcMessages, lang;
        const char* region;
    };
    // A set variable decides even when it names no region: LC_ALL "C" gives "us" although LANG
    // says "ko_KR.UTF-8".
    const Case cases[] = {
        {std::nullopt, std::nullopt, "ko_KR.UTF-8", "kr"},
        {std::nullopt, std::nullopt, "en_US.UTF-8", "us"},
        {std::nullopt, std::nullopt, "C", "us"},
        {std::nullopt, std::nullopt, std::nullopt, "us"},
        {"", "", "ko_KR.UTF-8", "kr"},  // empty ones are skipped
        {std::nullopt, "ko_KR.UTF-8", "en_US.UTF-8", "kr"},
        {"C", "ko_KR.UTF-8", "ko_KR.UTF-8", "us"},
        {"en_GB.UTF-8", "ko_KR.UTF-8", "ko_KR.UTF-8", "gb"},
    };
    for (const Case& c : cases) {
        vesko::test::ScopedEnv env;
        env.Set("LC_ALL", c.lcAll).Set("LC_MESSAGES", c.lcMessages).Set("LANG", c.lang);
        EXPECT_EQ(HostLocaleRegion(), c.region)
            << c.lcAll.value_or("-") << " " << c.lcMessages.value_or("-") << " " << c.lang.value_or("-");
    }
}
