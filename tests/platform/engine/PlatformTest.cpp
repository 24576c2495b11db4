/*
 * Checks what the engine reports about its host: language, network reachability and operating
 * system name. The first two tests feed tables of environment variables and interface lists
 * through the detection. The last one lays overrides over the detected values, reads them from a
 * second thread, then clears one and finally all of them to see the detected values return.
 */
#include <gtest/gtest.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/utsname.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Platform.h"
#include "tests/support/ScopedEnv.h"

using namespace vesko::engine;
using vesko::test::ScopedEnv;

namespace {

// Overrides are shared by the whole process, so they are cleared before and after each test; one
// left behind would hide the values the next test sets up.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::ResetOverrides(); }
    void TearDown() override { Platform::ResetOverrides(); }
};

}  // namespace

TEST_F(PlatformTest, LanguageFromLcAllThenLcMessagesThenLang) {
    using L = SystemLanguage;
    using S = std::optional<std::string>;
    struct Case {
        S lcAll, lcMessages, lang;
        SystemLanguage language;
        const char* code;
    };
    // The first variable that is set and not empty decides alone: LC_ALL=C answers Other with no
    // code although the two after it say ko_KR.UTF-8. The code is the lower-cased part before "_",
    // "." or "@", so KO_kr gives "ko", while kok_IN gives "kok" and must not match on its first
    // two letters.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "ko_KR.UTF-8", L::Korean, "ko"},
        {std::nullopt, std::nullopt, "en_US.UTF-8", L::English, "en"},
        {std::nullopt, std::nullopt, "de_DE.UTF-8", L::Other, "de"},
        {std::nullopt, std::nullopt, "ko", L::Korean, "ko"},
        {std::nullopt, std::nullopt, "KO_kr", L::Korean, "ko"},
        {std::nullopt, std::nullopt, "en@quot", L::English, "en"},
        {std::nullopt, std::nullopt, "kok_IN", L::Other, "kok"},  // Konkani, not Korean
        {std::nullopt, std::nullopt, "fil_PH", L::Other, "fil"},
        {std::nullopt, std::nullopt, "C.UTF-8", L::Other, ""},
        {std::nullopt, std::nullopt, "POSIX", L::Other, ""},
        {std::nullopt, std::nullopt, std::nullopt, L::Other, ""},
        {std::nullopt, "ko_KR.UTF-8", "en_US.UTF-8", L::Korean, "ko"},
        {"en_GB.UTF-8", "ko_KR.UTF-8", "ko_KR.UTF-8", L::English, "en"},
        {"", "", "ko_KR.UTF-8", L::Korean, "ko"},  // empty counts as unset
        {"C", "ko_KR.UTF-8", "ko_KR.UTF-8", L::Other, ""},
    };
    for (const auto& c : cases) {
        ScopedEnv env;
        // All three are given in each row, so the locale of the machine running the tests cannot
        // decide a case.
        env.Set("LC_ALL", c.lcAll).Set("LC_MESSAGES", c.lcMessages).Set("LANG", c.lang);
        const std::string name =
            c.lcAll.value_or("-") + "/" + c.lcMessages.value_or("-") + "/" + c.lang.value_or("-");
        EXPECT_EQ(Platform::GetSystemLanguage(), c.language) << name;
        EXPECT_EQ(Platform::LanguageCode(), c.code) << name;
    }
}

TEST_F(PlatformTest, ReachableOnlyThroughAnUpRunningInterfaceOtherThanTheLoopback) {
    using R = NetworkReachability;
    // Both flags are required: the rows further down that carry just one of them expect
    // NotReachable.
    const unsigned up = IFF_UP | IFF_RUNNING;
    struct Case {
        const char* name;
        std::vector<NetworkInterfaceAddress> addresses;
        NetworkReachability expected;
    };
    const Case cases[] = {
        {"nothing", {}, R::NotReachable},
        {"loopback only",
         {{"lo", up | IFF_LOOPBACK, AF_INET}, {"lo", up | IFF_LOOPBACK, AF_INET6}},
         R::NotReachable},
        {"ethernet v4", {{"lo", up | IFF_LOOPBACK, AF_INET}, {"eth0", up, AF_INET}}, R::ViaLocalAreaNetwork},
        {"wifi v6 only", {{"wlan0", up, AF_INET6}}, R::ViaLocalAreaNetwork},
        {"down", {{"eth0", IFF_RUNNING, AF_INET}}, R::NotReachable},
        {"up without carrier", {{"eth0", IFF_UP, AF_INET}}, R::NotReachable},
        {"up without an address", {{"eth0", up, AF_PACKET}, {"eth0", up, 0}}, R::NotReachable},
    };
    for (const auto& c : cases) EXPECT_EQ(Platform::ReachabilityOf(c.addresses), c.expected) << c.name;
    // This asks the real machine, which may be online or not, so only the carrier answer can be
    // ruled out.
    EXPECT_NE(Platform::InternetReachability(), R::ViaCarrierDataNetwork)
        << "a desktop has no carrier network";
}

TEST_F(PlatformTest, OverridesWinUntilResetAndAreReadableFromOtherThreads) {
    ScopedEnv env;
    env.Set("LC_ALL", std::nullopt).Set("LC_MESSAGES", std::nullopt).Set("LANG", "en_US.UTF-8");
    utsname name{};
    ASSERT_EQ(uname(&name), 0);
    const std::string os = std::string(name.sysname) + " " + name.release + " " + name.machine;
    EXPECT_EQ(Platform::OperatingSystem(), os);
    // Remembered for the comparison after the reset, since the host's answer is not known
    // beforehand.
    const auto reachable = Platform::InternetReachability();

    Platform::SetInternetReachabilityOverride(NetworkReachability::ViaCarrierDataNetwork);
    Platform::SetSystemLanguageOverride(SystemLanguage::Korean);
    Platform::SetOperatingSystemOverride("TestOS 1.0 arm64");
    Platform::SetLanguageCodeOverride("ko");
    std::atomic<bool> seen{false};
    // Joined at once, so the result is settled before it is checked.
    std::thread([&] {
        seen = Platform::InternetReachability() == NetworkReachability::ViaCarrierDataNetwork &&
               Platform::GetSystemLanguage() == SystemLanguage::Korean &&
               Platform::OperatingSystem() == "TestOS 1.0 arm64" && Platform::LanguageCode() == "ko";
    }).join();
    EXPECT_TRUE(seen);

    // The code now comes from LANG again and reads "en", while the language override still says
    // Korean: neither override feeds the other.
    Platform::SetLanguageCodeOverride(std::nullopt);
    EXPECT_EQ(Platform::LanguageCode(), "en") << "one override cleared, the others stay";
    EXPECT_EQ(Platform::GetSystemLanguage(), SystemLanguage::Korean);

    Platform::ResetOverrides();
    EXPECT_EQ(Platform::InternetReachability(), reachable);
    EXPECT_EQ(Platform::GetSystemLanguage(), SystemLanguage::English);
    EXPECT_EQ(Platform::OperatingSystem(), os);
}
