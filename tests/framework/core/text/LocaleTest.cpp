/*
 * Checks how the device's locale answer reaches the text tables: a Locale component asks the app
 * hooks for it, frames are stepped so that the answer can arrive, and the static state of Locale
 * and Language is then read back. The answer itself and the valid locale used for the tables are
 * checked separately. That static state outlives a test, so the fixture resets both classes before
 * and after each one.
 */
#include <gtest/gtest.h>

#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "platform/engine/Object.h"
#include "tests/support/FakeAppHooks.h"
#include "tests/support/TestEngine.h"
#include "tests/support/framework/StorageFixtures.h"

using namespace vesko;
using vesko::engine::Object;
using vesko::test::FixtureFolder;
using vesko::test::ScopedAppHooks;
using vesko::test::ScopedFixtureTexts;

namespace {

class LocaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Config::Init();
        Language::ResetForTests();
        Locale::ResetForTests();
        fake().ints["LANGUAGE_TYPE"] = 0;
    }
    void TearDown() override {
        Language::ResetForTests();
        Locale::ResetForTests();
    }
    test::FakeAppHooks& fake() { return m_hooks.fake(); }

    ScopedFixtureTexts m_texts{FixtureFolder("texts")};
    ScopedAppHooks m_hooks;
    test::TestEngine m_engine;
};

}  // namespace

TEST_F(LocaleTest, TheDevicesLocaleSelectsTheTablesWhenItArrives) {
    fake().locale = "KR";
    // Holding the answer back opens a window of three frames in which the request is out and the
    // fallback "us" has to serve.
    fake().holdLocale = true;
    Object::Create("Locale")->AddComponent<Locale>();
    m_engine.StepFrames(3);
    EXPECT_EQ(fake().localeRequests, 1) << "asked when created";
    EXPECT_EQ(Locale::current(), "us");
    EXPECT_EQ(Locale::currentValid(), "us") << "before the phone has answered";
    EXPECT_EQ(Language::GetString("TABLE"), "ko_us");

    fake().holdLocale = false;
    m_engine.StepFrames(2);
    EXPECT_EQ(Locale::current(), "kr") << "kept in lower case";
    EXPECT_EQ(Locale::currentValid(), "kr");
    EXPECT_EQ(Language::SelLocale(), "kr");
    EXPECT_EQ(Language::GetString("TABLE"), "ko_kr");
}

TEST_F(LocaleTest, EveryResumeAsksAgainAndAnEmptyAnswerChangesNothing) {
    fake().locale = "kr";
    Object::Create("Locale")->AddComponent<Locale>();
    m_engine.StepFrames(2);
    ASSERT_EQ(Locale::current(), "kr");

    fake().locale = "";
    m_engine.engine().SendApplicationPause(true);
    m_engine.StepFrames(2);
    EXPECT_EQ(fake().localeRequests, 1) << "pausing asks nothing";
    m_engine.engine().SendApplicationPause(false);
    m_engine.StepFrames(2);
    EXPECT_EQ(fake().localeRequests, 2);
    EXPECT_EQ(Locale::current(), "kr");
    EXPECT_EQ(Language::SelLocale(), "kr");

    // A second resume, with no pause before it, asks as well. The answer is kept whole as "en-gb",
    // while the valid locale and the selected tables go back to "us".
    fake().locale = "en-GB";
    m_engine.engine().SendApplicationPause(false);
    m_engine.StepFrames(2);
    EXPECT_EQ(Locale::current(), "en-gb");
    EXPECT_EQ(Locale::currentValid(), "us");
    EXPECT_EQ(Language::SelLocale(), "us");
}
