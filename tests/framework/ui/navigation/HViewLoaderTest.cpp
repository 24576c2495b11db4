/*
 * Follows a loader through a start scene: on its first frame it makes a navigation unless there is
 * one, then it waits for either controller flag, then it pushes. The static m_bIntroShown decides
 * what is pushed. If it is false and an intro is set, the intro comes alone and the flag turns
 * true; otherwise the start screens follow one another, one per frame. Tests step frames to move
 * through these stages.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "framework/ui/navigation/HViewLoader.h"
#include "framework/ui/navigation/Navigation.h"
#include "tests/support/framework/FolderWorld.h"
#include "tests/support/framework/NavigationFixture.h"

using namespace vesko::test::ui;
using vesko::HViewLoader;
using vesko::Navigation;

namespace {

// A start scene: the loader with the navigation template, an intro and two start screens.
struct LoaderWorld : FolderWorld {
    explicit LoaderWorld(bool a_bIntroShownBefore)
        : FolderWorld({{"Navigation", ScreenTemplate("Navigation", "Navigation")},
                       {"Screen/Intro", ScreenTemplate("Intro")},
                       {"Screen/StartA", ScreenTemplate("StartA")},
                       {"Screen/StartB", ScreenTemplate("StartB")}}) {
        // The flag is static and outlives a world, so it is set here to choose between a first
        // load and a later one.
        HViewLoader::m_bIntroShown = a_bIntroShownBefore;
    }
    // Puts the static back, so that the next test does not begin as if the intro had been shown.
    ~LoaderWorld() { HViewLoader::m_bIntroShown = false; }

    HViewLoader* AddLoader(bool a_bIntro = true) {
        // The loader is current as soon as it is added but does its work from the next frame on,
        // so the paths may be filled in after AddComponent, provided that no frame is stepped in
        // between.
        loader = Object::Create("Loader")->AddComponent<HViewLoader>();
        loader->NavigationObj.path = "Navigation";
        if (a_bIntro) loader->IntroView.path = "Screen/Intro";
        loader->LoadViews = {{{"Screen/StartA"}}, {{"Screen/StartB"}}};
        return loader;
    }
    // The frame and name of every view announced from now on.
    void Record() {
        // Needs a current navigation, so call it after a frame has made one. Views announced
        // earlier are not in the list.
        Navigation::current()->OnViewChangedListener.AddListener([this](vesko::HView* a_view) {
            pushed.emplace_back(engine().frameCount(), a_view->object().name());
        });
    }
    int Navigations() {
        // Both scenes are walked and inactive objects included, so a second navigation is counted
        // in whichever of the two it sits.
        int n = 0;
        for (size_t i = 0; i < engine().activeScene().rootCount(); ++i)
            n += static_cast<int>(
                engine().activeScene().GetRoot(i)->GetComponentsInChildren<Navigation>(true).size());
        for (size_t i = 0; i < engine().persistentScene().rootCount(); ++i)
            n += static_cast<int>(
                engine().persistentScene().GetRoot(i)->GetComponentsInChildren<Navigation>(true).size());
        return n;
    }

    HViewLoader* loader = nullptr;
    std::vector<std::pair<int64_t, std::string>> pushed;
};

TEST(HViewLoaderTest, TheFirstLoadWaitsForTheControllerAndPushesOnlyTheIntro) {
    LoaderWorld w(false);
    w.AddLoader();
    EXPECT_EQ(HViewLoader::current(), w.loader);
    w.StepFrame();
    Navigation* nav = Navigation::current();
    ASSERT_NE(nav, nullptr) << "made on the loader's first frame";
    w.Record();
    w.StepFrames(20);
    EXPECT_EQ(nav->GetViewCount(), 0) << "nothing before the controller has started";

    w.fake().appManagerInit = true;
    // Ten frames would be enough for the start screens as well, so a single entry shows that the
    // intro takes their place.
    w.StepFrames(10);
    ASSERT_EQ(w.pushed.size(), 1u);
    EXPECT_EQ(w.pushed[0].second, "Intro(Clone)");
    EXPECT_EQ(nav->GetViewCount(), 1);
    EXPECT_TRUE(HViewLoader::m_bIntroShown);
    EXPECT_TRUE(nav->GetCurView()->object().IsChildOf(&nav->object()));
}

TEST(HViewLoaderTest, ALaterLoadPushesTheStartScreensOnePerFrame) {
    LoaderWorld w(true);
    w.AddLoader();
    w.StepFrame();
    w.Record();
    w.fake().appManagerHInit = true;  // the clinic controller's flag does as well
    w.StepFrames(5);
    ASSERT_EQ(w.pushed.size(), 2u);
    EXPECT_EQ(w.pushed[0].second, "StartA(Clone)");
    EXPECT_EQ(w.pushed[1].second, "StartB(Clone)");
    EXPECT_EQ(w.pushed[1].first, w.pushed[0].first + 1) << "in two consecutive frames";
    EXPECT_EQ(Navigation::current()->GetCurView()->object().name(), "StartB(Clone)");
    EXPECT_EQ(Navigation::current()->GetViewCount(), 2);
}

TEST(HViewLoaderTest, WithoutAnIntroTheFirstLoadPushesTheStartScreensAndAnExistingNavigationIsKept) {
    LoaderWorld w(false);
    w.fake().appManagerInit = true;
    // Made before the loader, so that the loader finds a current navigation and does not make
    // another from the same template.
    Object* existing = vesko::InstantiateTemplateObject({"Navigation"}, nullptr);
    ASSERT_NE(existing, nullptr);
    Navigation* nav = Navigation::current();
    w.AddLoader(false);
    // Without an intro path even a first load goes straight to StartA and StartB, and the flag
    // stays false because no intro was shown.
    w.StepFrames(5);
    EXPECT_EQ(Navigation::current(), nav);
    EXPECT_EQ(w.Navigations(), 1) << "no second navigation";
    EXPECT_EQ(nav->GetViewCount(), 2);
    EXPECT_FALSE(HViewLoader::m_bIntroShown);

    Object::Destroy(&w.loader->object());
    // The step lets the destruction finish, after which no loader is current.
    w.StepFrame();
    EXPECT_EQ(HViewLoader::current(), nullptr);
}

}  // namespace
