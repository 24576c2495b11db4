/*
 * Opens the tips page through the navigation stack and checks two things: whether its scrolling
 * matches the height of the laid-out tips, and that both ways back close it. Open() pushes the
 * page and steps the engine before handing back its component, so the tests read sizes after
 * layout. The closing test puts a screen of its own beneath the page and expects to find it on top
 * again afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "features/fever/ViewMeasureTip.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HView.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/ScrollRect.h"
#include "tests/features/fever/NfcScreensFixture.h"

using namespace vesko;

namespace {

class ViewMeasureTipTest : public test::NfcScreensFixture {
protected:
    ViewMeasureTip* Open() {
        HView* view = Navigation::current()->PushView("ViewMeasureTip");
        world.engine.StepPasses(4);
        return view ? view->object().GetComponent<ViewMeasureTip>() : nullptr;
    }
};

TEST_F(ViewMeasureTipTest, ThePageScrollsOnlyWhenItsTipsDoNotFit) {
    ViewMeasureTip* tips = Open();
    ASSERT_NE(tips, nullptr);
    engine::Object* scrollObject = tips->object().Find("Canvas/Root/Scroll");
    ASSERT_NE(scrollObject, nullptr);
    engine::ScrollRect* scroll = scrollObject->GetComponent<engine::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    engine::RectTransform* content = scroll->content();
    engine::RectTransform* viewport = engine::RectTransform::Of(*scrollObject);
    ASSERT_TRUE(content && viewport);
    EXPECT_GT(content->rect().height, 0) << "the tips are laid out";
    // Compares the flag with the measured heights instead of a fixed answer, so the check holds
    // for tips of whatever length. Content exactly as tall as the viewport counts as fitting.
    EXPECT_EQ(scroll->vertical(), content->rect().height > viewport->rect().height);
    EXPECT_FALSE(scroll->horizontal());
}

TEST_F(ViewMeasureTipTest, BackAndTheBackKeyCloseThePage) {
    for (const bool backKey : {false, true}) {
        SCOPED_TRACE(backKey);
        // The back key pops only above the stack's first screen.
        HView* base = Navigation::current()->PushView("ViewDefault");
        ViewMeasureTip* tips = Open();
        ASSERT_NE(tips, nullptr);
        if (backKey)
            Navigation::current()->OnBtnBack();
        else
            tips->OnBtnBack();
        world.engine.StepPasses(20);
        EXPECT_EQ(ViewMeasureTip::current(), nullptr);
        EXPECT_EQ(Navigation::current()->GetCurView(), base);
        // Takes the base screen away too, so the back-key round starts from the same stack as the
        // first.
        Navigation::current()->PopView(base);
        world.engine.StepPasses(20);
    }
}

}  // namespace
