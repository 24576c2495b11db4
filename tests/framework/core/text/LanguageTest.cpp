/*
 * Checks how Language picks a string table from a language type and a locale, when it loads that
 * table, and how it answers for missing, duplicate and age-dependent keys. The type comes from the
 * app hooks' stored integers, or from the device language on a first run, and the locale is chosen
 * by SetLocale(). The fixture's TABLE entry names its own table, such as "ko_us", so one lookup
 * shows which table is loaded. All of this is static state, which is why the tests reset it around
 * each use.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "platform/engine/Log.h"
#include "platform/engine/Platform.h"
#include "tests/support/FakeAppHooks.h"
#include "tests/support/TestEngine.h"
#include "tests/support/framework/StorageFixtures.h"

using namespace vesko;
using vesko::engine::LogCapture;
using vesko::engine::Platform;
using vesko::engine::SystemLanguage;
using vesko::test::FixtureFolder;
using vesko::test::ScopedAppHooks;
using vesko::test::ScopedFixtureTexts;

namespace {

// Gives each test the fixture texts, fake hooks and a Korean device. The two members are built
// before SetUp() and destroyed after TearDown(), so Config::Init() already reads the fixture
// folder and the hooks still exist during the last reset.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        Config::Init();
        Language::ResetForTests();
        Platform::SetSystemLanguageOverride(SystemLanguage::Korean);
    }
    void TearDown() override {
        Language::ResetForTests();
        Language::DEBUG_MODE = false;
        Platform::ResetOverrides();
    }
    test::FakeAppHooks& fake() { return m_hooks.fake(); }

    ScopedFixtureTexts m_texts{FixtureFolder("texts")};
    ScopedAppHooks m_hooks;
};

}  // namespace

TEST_F(LanguageTest, TheFirstRunChoosesTheLanguageFromTheDevice) {
    struct Case {
        SystemLanguage device;
        int32_t type;
        const char* prefix;
    };
    for (const Case& c : {Case{SystemLanguage::Korean, 0, "ko"}, Case{SystemLanguage::English, 1, "en"},
                          Case{SystemLanguage::Other, 1, "en"}}) {
        Language::ResetForTests();
        // The stored type has to go as well as Language's own state, or the type saved by the
        // previous round would win over the device language.
        fake().ints.clear();
        Platform::SetSystemLanguageOverride(c.device);
        Language::Init();
        EXPECT_EQ(fake().ints["LANGUAGE_TYPE"], c.type) << "stored, under exactly that key";
        EXPECT_EQ(Language::LANGUAGE_TYPE(), c.type);
        EXPECT_EQ(Language::LANGUAGE_PREFIX(), c.prefix);
        // No locale has been chosen, so the "us" table is read for either language.
        EXPECT_EQ(Language::GetString("TABLE"), std::string(c.prefix) + "_us");
    }
    Language::ResetForTests();
    fake().ints["LANGUAGE_TYPE"] = 0;
    Platform::SetSystemLanguageOverride(SystemLanguage::English);
    Language::Init();
    EXPECT_EQ(Language::LANGUAGE_TYPE(), 0) << "a stored choice outlives the device language";
}

TEST_F(LanguageTest, SwitchingTheLanguageReloadsAtTheNextLookup) {
    EXPECT_EQ(Language::GetString("TABLE"), "ko_us");
    Language::SetLANGUAGE_TYPE(1);
    EXPECT_EQ(fake().ints["LANGUAGE_TYPE"], 1);
    EXPECT_EQ(Language::GetString("TABLE"), "en_us");
    EXPECT_EQ(Language::LANGUAGE_NAME(), "English");

    // The value is planted behind Language's back while its type is already 1. If the setter wrote
    // again, 42 would be replaced by 1.
    fake().ints["LANGUAGE_TYPE"] = 42;
    Language::SetLANGUAGE_TYPE(1);
    EXPECT_EQ(fake().ints["LANGUAGE_TYPE"], 42) << "writing the type last set does nothing";
    Language::SetLANGUAGE_TYPE(0);
    EXPECT_EQ(Language::GetString("TABLE"), "ko_us");

    // The names are built here while Korean is active, so after the switch to English they must
    // still be the Korean words.
    const auto names = Language::LANGUAGE_NAMES();
    EXPECT_EQ(names[0], "한국어");
    EXPECT_EQ(names[1], "영어");
    Language::SetLANGUAGE_TYPE(1);
    EXPECT_EQ(Language::LANGUAGE_NAMES()[0], "한국어") << "the names are built once";
}

TEST_F(LanguageTest, AStoredTypeOutsideTheTablesReadsAsEnglish) {
    // Only types 0 and 1 have tables. The bad value is read repeatedly below, to show that it is
    // logged at the first read alone.
    fake().ints["LANGUAGE_TYPE"] = 7;
    LogCapture log;
    EXPECT_EQ(Language::LANGUAGE_TYPE(), 1);
    EXPECT_EQ(Language::LANGUAGE_TYPE(), 1);
    EXPECT_EQ(Language::GetString("TABLE"), "en_us");
    EXPECT_EQ(log.Count("LANGUAGE_TYPE 7"), 1) << "logged once";
    Language::SetLANGUAGE_TYPE(-3);
    EXPECT_EQ(Language::LANGUAGE_PREFIX(), "en")
        << "a negative type set in this process reads the stored one, also bad";
}

TEST_F(LanguageTest, SetLocaleSelectsTheLocalesTables) {
    Language::DEBUG_MODE = true;
    LogCapture log;
    EXPECT_EQ(Language::GetString("TABLE"), "ko_us");
    Language::SetLocale("kr");
    EXPECT_EQ(Language::SelLocale(), "kr");
    EXPECT_EQ(Language::GetString("TABLE"), "ko_kr");
    // Each table load writes an "Init Xml" line, so an unchanged count shows that the second
    // SetLocale("kr") kept the loaded table.
    const int loads = log.Count("Init Xml");
    Language::SetLocale("kr");
    EXPECT_EQ(log.Count("Init Xml"), loads) << "the same locale does not reload";
    // "KR" does not match "kr" and falls back to "us", which is a change of locale and brings the
    // other table back.
    Language::SetLocale("KR");
    EXPECT_EQ(Language::SelLocale(), "us") << "the comparison is exact";
    EXPECT_EQ(Language::GetString("TABLE"), "ko_us");
    Language::SetLANGUAGE_TYPE(1);
    Language::SetLocale("kr");
    EXPECT_EQ(Language::GetString("TABLE"), "en_kr")
        << "a prefixed resources element is found by its local name";
    EXPECT_TRUE(log.Contains("en_kr_strings.xml file size = "));
}

TEST_F(LanguageTest, TableEntries) {
    LogCapture log;
    struct Case {
        const char* key;
        const char* text;
    };
    // Markup such as a colour tag is kept as text, escaped characters come back decoded, and a key
    // that is missing or empty gives an empty text. For a key defined twice the first entry stays.
    const Case cases[] = {
        {"LINES", "첫 줄\n둘째 줄"},
        {"MARKUP", "<color=#FF0000>빨강</color> & 끝"},
        {"ENTITY", "a < b"},
        {"NESTED", "앞굵게뒤"},
        {"DUP", "first"},
        {"MISSING", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Language::GetString(c.key), c.text) << c.key;
    EXPECT_EQ(log.Count("language : exist key => DUP"), 1);
    // With two keys the second is only a fallback: it is read when the first has no text, and when
    // neither has one the answer is empty.
    EXPECT_EQ(Language::GetString("MISSING", "SECOND_ONLY"), "두 번째");
    EXPECT_EQ(Language::GetString("TABLE", "SECOND_ONLY"), "ko_us");
    EXPECT_EQ(Language::GetString("MISSING", "ALSO_MISSING"), "");
}

TEST_F(LanguageTest, TheSelectedChildsAgePicksTheKeys) {
    struct Case {
        std::optional<double> age;
        const char* guide;
        const char* both;
    };
    // The limit is 12 inclusive: 12.0 and 13.0 take the older texts, 11.99 and 5.0 the younger
    // ones. GUIDE has a replacement only for the older group, so a child of 5 reads the common
    // text. With no age neither rule applies, and BOTH also stays at its common text.
    const Case cases[] = {
        {std::nullopt, "안내", "공통"}, {13.0, "어른 안내", "공통 어른"}, {12.0, "어른 안내", "공통 어른"},
        {11.99, "안내", "공통 아이"},   {5.0, "안내", "공통 아이"},
    };
    for (const auto& c : cases) {
        fake().age = c.age;
        EXPECT_EQ(Language::GetString("GUIDE"), c.guide) << c.age.value_or(-1);
        EXPECT_EQ(Language::GetString("BOTH"), c.both) << c.age.value_or(-1);
        EXPECT_EQ(Language::GetString("MISSING", "GUIDE"), c.guide)
            << "the two-key form applies the rule too";
    }
    fake().age = 13.0;
    // This call returns the key to look up, not the text behind it. A key without a rule comes
    // back unchanged.
    EXPECT_EQ(Language::CheckReplaceStrings("GUIDE"), "GUIDE_OLD");
    EXPECT_EQ(Language::CheckReplaceStrings("TABLE"), "TABLE");
}

TEST_F(LanguageTest, ATableWithoutResourcesIsLoggedAndLoadedEmpty) {
    // Takes the place of the fixture's own texts for the rest of the test. SetUp() has already
    // loaded Config from the earlier folder, so only the string tables are affected.
    ScopedFixtureTexts broken(FixtureFolder("no_tables"));
    Language::DEBUG_MODE = true;
    LogCapture log;
    EXPECT_EQ(Language::GetString("a"), "");
    EXPECT_EQ(log.Count(vesko::engine::LogLevel::Error, "ko_us_strings.xml file error"), 1);
    EXPECT_EQ(Language::GetString("a"), "");
    EXPECT_EQ(log.Count("Init Xml"), 1) << "marked loaded: no second try";
    // The change of type clears the loaded mark, so the next lookup tries the English table, and
    // that attempt is logged separately.
    Language::SetLANGUAGE_TYPE(1);
    EXPECT_EQ(Language::GetString("a"), "") << "malformed XML";
    EXPECT_EQ(log.Count("en_us_strings.xml file error"), 1);
    Language::SetLocale("kr");
    // No lookup stands between SetLocale() and this count, so SetLocale() loads at once, whereas a
    // change of type waits for the next lookup.
    EXPECT_EQ(log.Count("en_kr_strings.xml file error"), 1) << "a missing table";
}

TEST(LanguageResourcesTest, EveryPackagedTableHoldsTheFrameworksKeys) {
    ScopedFixtureTexts texts(vesko::test::TestEngine::SourceFolder() / "resources");
    ScopedAppHooks hooks;
    Config::Init();
    for (int type : {0, 1}) {
        for (const char* locale : {"kr", "us"}) {
            // The reset comes first because setting the type that is already set does nothing, and
            // a locale left from the previous round would likewise skip its load.
            Language::ResetForTests();
            Language::SetLANGUAGE_TYPE(type);
            Language::SetLocale(locale);
            LogCapture log;
            for (const char* key :
                 {"korean", "english", "BTN_OK", "BTN_DONE", "BTN_CANCEL", "COMMON_ERROR_ALERT_100",
                  "COMMON_ERROR_ALERT_99", "COMMON_ERROR_ALERT_ERROR", "fever_guide", "fever_guide_OVER12"})
                EXPECT_NE(Language::GetString(key), "") << key << " in " << type << "_" << locale;
            EXPECT_EQ(log.Count(vesko::engine::LogLevel::Warning), 0) << "no duplicate keys";
        }
    }
    // A plain TEST has no TearDown() to do this, and the last round's type, locale and tables
    // would stay loaded.
    Language::ResetForTests();
}

TEST(LanguageResourcesTest, OneAnswerOrActionReadsTheSameUnderEveryKey) {
    ScopedFixtureTexts texts(vesko::test::TestEngine::SourceFolder() / "resources");
    ScopedAppHooks hooks;
    Config::Init();
    // Each group names one thing on different screens: a dialog's "No" beside a question's, and the guest's
    // one way to become a member.
    const std::vector<std::vector<const char*>> groups = {
        {"BTN_NO", "no"},
        {"change_member_title", "setting_change_member", "guest_popup1_title", "guest_popup_btn2"},
    };
    for (int type : {0, 1}) {
        for (const char* locale : {"kr", "us"}) {
            Language::ResetForTests();
            Language::SetLANGUAGE_TYPE(type);
            Language::SetLocale(locale);
            // The first key of a group is the reference for the others, so a failure names the key
            // whose text has drifted away from it.
            for (const auto& group : groups)
                for (const char* key : group)
                    EXPECT_EQ(Language::GetString(key), Language::GetString(group.front()))
                        << key << " in " << type << "_" << locale;
        }
    }
    Language::ResetForTests();
}
