/*
 * Checks how a navigation resolves a push or pop given by name, through the REPLACE_VIEWS map,
 * against a push given by template index. ByNameWorld registers the templates with a
 * RecordingNavigation and steps a frame before a test body starts. A name is mapped for the push
 * and again for the pop, so callers keep using the first name, while an index goes straight to its
 * template and leaves the clone suffix on the instance.
 */
#include <gtest/gtest.h>

#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Log.h"
#include "tests/support/framework/FolderWorld.h"
#include "tests/support/framework/NavigationFixture.h"

using namespace vesko::test::ui;
using vesko::HPopup;
using vesko::HView;

namespace {

// Keys are the names callers use, values the templates made in their place. Screens and popups
// share the one map.
const char* kConfig = R"({"COMMON": {"REPLACE_VIEWS": {"Main": "MainV2", "Ask": "AskV2"}}})";

// Screens and popups in templates, the second of each pair standing in for the first by configuration.
struct ByNameWorld : FolderWorld {
    ByNameWorld()
        : FolderWorld({{"Screen/Main", ScreenTemplate("Main")},
                       {"Screen/MainV2", ScreenTemplate("MainV2", "HView", "Renewed")},
                       {"Screen/Plain", ScreenTemplate("Plain", "HFrameMarker")},
                       {"Popup/Ask", ScreenTemplate("Ask", "HPopup")},
                       {"Popup/AskV2", ScreenTemplate("AskV2", "HPopup", "Renewed")}},
                      kConfig) {
        nav = Object::Create("Navigation")->AddComponent<RecordingNavigation>();
        // List order is the index for index pushes: 0 is Main, 1 is MainV2, 2 is Plain, so 3 is
        // the first index out of range.
        for (const char* path : {"Screen/Main", "Screen/MainV2", "Screen/Plain"})
            nav->ChildViews.push_back({{path}});
        for (const char* path : {"Popup/Ask", "Popup/AskV2"}) nav->ChildPopups.push_back({{path}});
        StepFrame();
    }
    RecordingNavigation* nav = nullptr;
};

TEST(HNavigationByNameTest, AReplacedNameIsPushedAndPoppedByTheFirstName) {
    ByNameWorld w;
    RecordingNavigation& n = *w.nav;
    HView* main = n.PushView("Main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->object().name(), "MainV2") << "the instance carries the name it stands under";
    EXPECT_NE(main->object().FindChild("Renewed"), nullptr) << "made from the replacing template";
    EXPECT_TRUE(main->object().IsChildOf(&n.object()));
    EXPECT_EQ(n.TakeLog(), (Entries{"L:MainV2", "V:MainV2"}));

    // The instance is called MainV2, so this pop can find it only because the name is mapped here
    // too.
    n.PopView("Main");
    EXPECT_EQ(n.GetViewCount(), 0);
    EXPECT_TRUE(main->IsDestroyed());

    HPopup* ask = n.PushPopup("Ask");
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->object().name(), "AskV2");
    EXPECT_NE(ask->object().FindChild("Renewed"), nullptr);
    n.PopPopup("Ask");
    EXPECT_EQ(n.GetPopupCount(), 0);
    EXPECT_TRUE(ask->IsDestroyed());
}

TEST(HNavigationByNameTest, IndexPushesKeepTheCloneNameAndUnknownNamesGiveNone) {
    ByNameWorld w;
    RecordingNavigation& n = *w.nav;
    // No replacement on this path: index 0 gives Main although the configuration maps Main to
    // MainV2.
    HView* byIndex = n.PushView(0);
    ASSERT_NE(byIndex, nullptr);
    EXPECT_EQ(byIndex->object().name(), "Main(Clone)");
    n.PopView("Main(Clone)");
    EXPECT_EQ(n.GetViewCount(), 0) << "only a literal name finds it";
    HPopup* popup = n.PushPopup(1);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->object().name(), "AskV2(Clone)");
    // The popup is named AskV2(Clone) and a match needs the whole name, so it stays open.
    n.PopPopup("AskV2");
    EXPECT_EQ(n.GetPopupCount(), 1);

    LogCapture log;
    EXPECT_EQ(n.PushView("Missing"), nullptr);
    EXPECT_EQ(n.PushPopup("Missing"), nullptr);
    EXPECT_EQ(n.PushView("Plain"), nullptr) << "a template without a screen container";
    EXPECT_TRUE(log.Contains("Screen/Plain"));
    EXPECT_EQ(n.PushView(3), nullptr);
    EXPECT_EQ(n.GetViewCount(), 0);
    // The step gives the destruction of the rejected instance time to finish before the child is
    // looked up.
    w.StepFrame();
    EXPECT_EQ(n.object().FindChild("Plain(Clone)"), nullptr) << "the wrong instance is not left behind";
}

}  // namespace
