/*
 * Checks that the interface lists selectables in the order they were enabled, while buttons are
 * disabled, enabled, hidden and destroyed. The test keeps a list of expected names in step with
 * each change and compares it with SelectableNames().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/UiSystem.h"
#include "tests/platform/engine/ui/UiFixture.h"

using namespace vesko::test::ui;

namespace {

// Null entries are skipped, so only the order of the live ones is compared.
std::vector<std::string> SelectableNames() {
    std::vector<std::string> names;
    for (const auto& s : UiSystem::Current()->selectables())
        if (s) names.push_back(s->object().name());
    return names;
}

}  // namespace

TEST(UiSystemTest, SelectablesStayInTheOrderTheyWereEnabledThroughManyComingsAndGoings) {
    UiWorld w;
    Canvas* canvas = MakeCanvas("Screen");
    std::vector<Button*> buttons;
    for (int i = 0; i < 60; ++i) {
        Image* image = MakeImage(&canvas->object(), "B" + std::to_string(i), {0, 0}, {10, 10});
        buttons.push_back(image->object().AddComponent<Button>());
    }
    std::vector<std::string> expected;
    for (int i = 0; i < 60; ++i) {
        // Every third button stays, B0 to B57, which makes 20; the other 40 are disabled.
        if (i % 3 == 0)
            expected.push_back("B" + std::to_string(i));
        else
            buttons[static_cast<size_t>(i)]->SetEnabled(false);  // enough gaps for the list to close them up
    }
    EXPECT_EQ(SelectableNames(), expected);

    buttons[1]->SetEnabled(true);
    UiSystem::Current()->Register(buttons[1]);  // a second registration changes nothing
    expected.push_back("B1");
    EXPECT_EQ(SelectableNames(), expected) << "enabled again: last";

    buttons[0]->object().SetActive(false);
    Object::Destroy(&buttons[3]->object());
    w.te.StepFrame();
    // The first two names are B0, now hidden, and B3, now destroyed. B1 was enabled again later
    // and stands at the end.
    expected.erase(expected.begin(), expected.begin() + 2);
    EXPECT_EQ(SelectableNames(), expected);
    buttons[0]->object().SetActive(true);
    expected.push_back("B0");
    EXPECT_EQ(SelectableNames(), expected);
}
