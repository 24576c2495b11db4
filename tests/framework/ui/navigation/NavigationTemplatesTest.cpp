/*
 * Tests the navigation and its overlays as the packaged templates build them. The first test
 * starts the real start scene, checks the configured frame rates, brings up the loading popup and
 * a toast, and then loads another scene to see what survives. The second listens to the dimmed
 * background while a popup comes and goes.
 */
#include <gtest/gtest.h>

#include "framework/ui/animation/HAnimation.h"
#include "framework/ui/navigation/HViewLoader.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/navigation/PopupBG.h"
#include "framework/ui/navigation/PopupLoading.h"
#include "framework/ui/navigation/UIToast.h"
#include "platform/engine/templates/Templates.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/framework/NavigationFixture.h"
#include "tests/support/framework/StartSceneFixture.h"

using namespace vesko::test::ui;
using vesko::HViewLoader;
using vesko::Navigation;

namespace {

// The packaged start scene, as the phone edition builds it.
TEST(NavigationTemplatesTest, TheStartSceneMakesTheNavigationWithItsOverlaysAndKeepsItAcrossLoads) {
    ScreenWorld w;
    Engine& e = w.de.te().engine();
    // An empty scene, so a navigation found after the load can only be the one kept from the start
    // scene.
    e.RegisterScene("Next", [](Engine&) {});
    HViewLoader* loader = vesko::InstantiateTemplate<HViewLoader>({"Start/StartScene"}, nullptr);
    ASSERT_NE(loader, nullptr);
    // Called before the first frame is stepped, so the start scene's objects do not run a frame
    // until it has done its work.
    WithoutTheApplication(e);
    ASSERT_EQ(loader->LoadViews.size(), 1u);
    EXPECT_EQ(loader->LoadViews[0].path, "View/ViewStart")
        << "the start screen, once a controller has started";
    // The navigation is looked up only after one frame, when the start scene has had its chance to
    // run.
    w.StepFrame();
    Navigation* nav = Navigation::current();
    ASSERT_NE(nav, nullptr);
    EXPECT_TRUE(nav->UseFlexibleFrameRate);
    EXPECT_EQ(nav->DefaultFrameRate, 20);
    EXPECT_EQ(nav->WaitScrollFrameRate, 30);
    EXPECT_EQ(nav->ScrollingFrameRate, 60);
    EXPECT_EQ(nav->MaxFrameRate, 60);
    EXPECT_FALSE(nav->LockEscapeBtn);

    nav->ShowPopupLoading("Loading");
    nav->ShowToast("Hello");
    // A toast appears only on the dispatcher's second pass, so its body and text can be checked
    // only after two.
    w.StepPasses(2);
    ASSERT_NE(vesko::PopupLoading::current(), nullptr);
    ASSERT_NE(vesko::PopupBG::current(), nullptr);
    ASSERT_NE(vesko::UIToast::current(), nullptr);
    EXPECT_TRUE(vesko::UIToast::current()->AniLayout->object().activeSelf());
    EXPECT_EQ(vesko::UIToast::current()->TextMessage->text(), "Hello");
    EXPECT_GT(vesko::UIToast::current()->object().GetComponentInChildren<Canvas>(true)->sortingOrder(), 10000)
        << "toasts draw above the popups";

    e.LoadScene("Next");
    w.StepFrames(2);
    EXPECT_EQ(Navigation::current(), nav) << "kept across scene loads, with everything under it";
    EXPECT_TRUE(nav->IsShowPopupLoading());
    EXPECT_EQ(HViewLoader::current(), nullptr) << "the loader went with its scene";
}

TEST(NavigationTemplatesTest, TheDimmedBackgroundTellsItsListenersWhereItIs) {
    NavWorld w;
    // Makes the background ahead of any popup; otherwise there would be nothing to attach the
    // listener to before the first push.
    w.nav->AllocPopupBG();
    vesko::PopupBG* bg = vesko::PopupBG::current();
    ASSERT_NE(bg, nullptr);
    std::vector<std::pair<bool, int32_t>> seen;
    bg->OnPopupVisible.AddListener(
        [&](bool a_bVisible, int32_t a_nOrder) { seen.emplace_back(a_bVisible, a_nOrder); });
    w.nav->PushPopup(w.Popup("Popup"));
    w.nav->PopPopup();
    // Exactly one event for each direction, and the hiding one still carries the order at which
    // the background was shown.
    EXPECT_EQ(seen, (std::vector<std::pair<bool, int32_t>>{{true, 10004}, {false, 10004}}));
}

}  // namespace
