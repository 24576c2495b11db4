/*
 * Checks how a system name is turned into platform flags, and how the neutral UI hooks behave:
 * their named caches, their date and time dialogs, and their place as the default. The dialogs
 * answer through a callback, so the tests open one, step the world and then count the answers.
 * With a navigation the answer comes from a wheel popup, without one it is a cancellation at the
 * next pass. The installed hooks are shared by the whole process, so a test that swaps them has to
 * put the earlier ones back.
 */
#include <gtest/gtest.h>

#include <memory>

#include "framework/ui/UiHooks.h"
#include "tests/framework/ui/pickers/DatePickerWorld.h"
#include "tests/support/framework/ScreenFixture.h"

using vesko::CheckOS;
using vesko::DateTime;
using vesko::NeutralUiHooks;
using vesko::PlatformFlags;
using vesko::UiHooks;

TEST(UiHooksTest, ThePhoneEditionIsAndroidUnlessTheSystemSaysWindows) {
    struct Case {
        const char* os;
        bool android, windows;
    };
    // The rows cover both spellings of Windows, so the match ignores case, and a Mac or an empty
    // name, which fall to Android like Linux.
    const Case cases[] = {
        {"Linux 6.1.0-18-amd64 x86_64", true, false},
        {"Windows 10 (10.0.19045) 64bit", false, true},
        {"Microsoft WINDOWS 11", false, true},
        {"Mac OS X 14.2", true, false},
        {"", true, false},
    };
    for (const auto& c : cases) {
        const PlatformFlags f = CheckOS(c.os);
        EXPECT_EQ(f.bIsAndroid, c.android) << c.os;
        EXPECT_EQ(f.bIsWindows, c.windows) << c.os;
        EXPECT_FALSE(f.bIsIOS) << c.os;
    }
}

TEST(UiHooksTest, TheServerCacheKeepsOneTreePerName) {
    NeutralUiHooks hooks;
    vesko::HKeyValueData first = hooks.ServerCache("cacheVaccine");
    EXPECT_EQ(first.Count(), 0) << "a name read for the first time gives a new empty tree";
    // The tree is changed through the copy held here, and the next read by the same name sees the
    // row, so the returned value shares its data with the cache.
    first.SetChild("101", "row");
    EXPECT_EQ(hooks.ServerCache("cacheVaccine").Count(), 1) << "the same tree comes back";
    EXPECT_EQ(hooks.ServerCache("cacheNotice").Count(), 0);
}

TEST(UiHooksTest, NeutralDialogsWithoutANavigationAnswerCancelledAtTheNextPass) {
    vesko::test::ui::ScreenWorld w;
    NeutralUiHooks hooks;
    const DateTime preset(2024, 3, 9, 14, 30, 15);
    int answers = 0;
    // Starts as true so that the false expected below can only come from the callback.
    bool ok = true;
    DateTime got;
    hooks.OpenDatePicker(preset, [&](bool a_bOk, DateTime a_date) {
        ++answers;
        ok = a_bOk;
        got = a_date;
    });
    EXPECT_EQ(answers, 0) << "never inside the call";
    w.StepPasses(1);
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(ok);
    EXPECT_EQ(got, preset);
}

// The wheel popup stands in for the phone's dialogs and answers the way they do: the picked part with the
// rest of the default.
TEST(UiHooksTest, NeutralDialogsAreThePopupOfTheNavigation) {
    struct Case {
        const char* name;
        bool time;
        bool ok;
        const char* answer;
    };
    const Case cases[] = {
        {"date, OK", false, true, "2025-03-09 14:30:15"},
        {"date, Cancel", false, false, "2024-03-09 14:30:15"},
        {"time, OK", true, true, "2024-03-09 16:30:15"},
    };
    for (const auto& c : cases) {
        vesko::test::ui::DateWorld w;
        NeutralUiHooks hooks;
        const DateTime preset(2024, 3, 9, 14, 30, 15);
        std::vector<std::string> answers;
        // Starts as the opposite of the expected answer, so a callback that never ran cannot pass.
        bool ok = !c.ok;
        auto record = [&](bool a_bOk, DateTime a_date) {
            ok = a_bOk;
            answers.push_back(vesko::HString::ToDateTimeToA(a_date));
        };
        if (c.time)
            hooks.OpenTimePicker(preset, record);
        else
            hooks.OpenDatePicker(preset, record);
        w.Open();
        auto* picker = w.TopScript<vesko::PopupDatePicker>();
        ASSERT_TRUE(picker) << c.name << ": the wheel popup is up";
        EXPECT_EQ(picker->m_pickerType, c.time ? vesko::PopupDatePicker::PickerType::TIME
                                               : vesko::PopupDatePicker::PickerType::DATE)
            << c.name;
        vesko::test::ui::Wheels wheels = vesko::test::ui::Wheels::Of(picker);
        ASSERT_TRUE(wheels.Complete()) << c.name;
        if (c.time)
            wheels.hour->ScrollToIndexImmediately(4);  // 4 PM: the wheel is on PM already
        else
            wheels.year->ScrollToIndexImmediately(2025 - 1901);
        w.Press(c.ok ? "Buttons/BtnOK" : "Buttons/BtnCancel");
        w.Settle();
        ASSERT_EQ(answers.size(), 1u) << c.name;
        EXPECT_EQ(ok, c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(answers[0], c.answer) << c.name;
        }
        EXPECT_FALSE(w.nav->GetCurPopup()) << c.name << ": the popup closed";
    }
}

// A dialog always answers: closing the stand-in without an answer counts as cancelled, once.
TEST(UiHooksTest, AStandInClosedWithoutAnAnswerAnswersCancelled) {
    vesko::test::ui::DateWorld w;
    NeutralUiHooks hooks;
    const DateTime preset(2024, 3, 9, 14, 30, 15);
    std::vector<bool> answers;
    DateTime got;
    hooks.OpenDatePicker(preset, [&](bool a_bOk, DateTime a_date) {
        answers.push_back(a_bOk);
        got = a_date;
    });
    w.Open();
    ASSERT_TRUE(w.TopScript<vesko::PopupDatePicker>());
    w.nav->PopPopupAll(true);
    w.Settle();
    // The second settling gives a late or repeated answer the chance to show up before the count
    // is checked.
    w.Settle();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0]);
    EXPECT_EQ(got, preset);
}

TEST(UiHooksTest, InstallingNothingPutsTheNeutralHooksBack) {
    auto fake = std::make_shared<vesko::test::FakeUiHooks>();
    auto before = UiHooks::Install(fake);
    EXPECT_EQ(UiHooks::Get(), fake);
    UiHooks::Install(nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<NeutralUiHooks>(UiHooks::Get()));
    // Puts back what was installed before the test, so that the tests after it do not run on
    // changed hooks.
    UiHooks::Install(before);
}
