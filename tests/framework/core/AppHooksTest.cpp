/*
 * Checks the hooks through which the framework reaches application settings, locale and offline
 * flags. Neutral hooks answer with the caller's defaults and store nothing; a scoped fake then
 * replaces them and gives way again when its scope ends. Both share one global slot, so the test
 * puts back what it found.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "framework/core/AppHooks.h"
#include "platform/engine/Task.h"
#include "tests/support/FakeAppHooks.h"
#include "tests/support/TestEngine.h"

using namespace vesko;

TEST(AppHooksTest, NeutralAnswersUntilTheApplicationInstallsItsHooks) {
    test::TestEngine te;
    // Kept to the end, both to compare with the hooks that come back and to install them again.
    auto neutral = AppHooks::Get();
    EXPECT_EQ(neutral->GetInt("LANGUAGE_TYPE", -1), -1);
    neutral->SetInt("LANGUAGE_TYPE", 1);
    EXPECT_EQ(neutral->GetInt("LANGUAGE_TYPE", -1), -1) << "the neutral store keeps nothing";
    EXPECT_FLOAT_EQ(neutral->GetFloat("VOLUME_SOURCE_0", 0.5f), 0.5f);
    EXPECT_EQ(neutral->GetString("K", "default", "Cat"), "default");
    EXPECT_FALSE(neutral->SelBabyAge().has_value());
    // An optional separates a callback that has not run from one that delivered an empty locale.
    std::optional<std::string> locale;
    engine::Spawn(neutral->GetLocaleAsync(),
                  std::function<void(std::string)>([&](std::string s) { locale = s; }));
    EXPECT_EQ(locale, std::string()) << "no locale, at once";
    EXPECT_FALSE(neutral->Offline().OFFLINE_MODE);
    EXPECT_EQ(neutral->Offline().OFFLINE_MODE_FAIL_COUNT_CUR, 0);
    EXPECT_EQ(OfflineFlags::OFFLINE_MODE_FAIL_COUNT, 2);

    {
        test::ScopedAppHooks scoped;
        auto& fake = scoped.fake();
        fake.age = 13.5;
        fake.locale = "kr";
        fake.holdLocale = true;
        auto hooks = AppHooks::Get();
        EXPECT_EQ(hooks.get(), &fake);
        hooks->SetInt("LANGUAGE_TYPE", 1, "Options");
        EXPECT_EQ(hooks->GetInt("LANGUAGE_TYPE", -1, "Options"), 1);
        EXPECT_EQ(hooks->GetInt("LANGUAGE_TYPE", -1), -1) << "the category is part of the key";
        EXPECT_EQ(hooks->SelBabyAge(), 13.5);
        hooks->Offline().OFFLINE_MODE = true;
        ++hooks->Offline().OFFLINE_MODE_FAIL_COUNT_CUR;
        EXPECT_FALSE(neutral->Offline().OFFLINE_MODE) << "each installation has its own flags";

        locale.reset();
        engine::Spawn(hooks->GetLocaleAsync(),
                      std::function<void(std::string)>([&](std::string s) { locale = s; }));
        // The coroutine stays suspended while the fake holds the locale; one frame after the
        // release it completes.
        te.StepFrames(2);
        EXPECT_FALSE(locale.has_value());
        fake.holdLocale = false;
        te.StepFrame();
        EXPECT_EQ(locale, "kr");
    }
    EXPECT_EQ(AppHooks::Get(), neutral) << "the previous hooks come back";
    AppHooks::Install(nullptr);
    EXPECT_NE(AppHooks::Get(), nullptr) << "installing none puts neutral hooks in place";
    EXPECT_FALSE(AppHooks::Get()->SelBabyAge().has_value());
    // Undoes the null install, which had put different neutral hooks in the slot.
    AppHooks::Install(neutral);
}
