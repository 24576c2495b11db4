// The intro pages in the started application, pushed over the login screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/settings/DataManager.h"
#include "features/account/ViewIntro.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HPageView.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/HLanguageSelector.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;
using test::AppWorld;

namespace {

struct IntroWorld {
    AppWorld world;
    HPageView* pages = nullptr;

    // The intro with this many of its pages over the login screen.
    explicit IntroWorld(size_t a_nPages = 3) {
        // The intro under test stores this key itself.
        DataManager::DeleteKey("SKIP_INTRO");
        EXPECT_TRUE(world.Start());
        EXPECT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewLogin"); }));
        HView* view = Navigation::current()->PushView("ViewIntro");
        EXPECT_NE(view, nullptr);
        if (!view) return;
        pages = view->object().GetComponentInChildren<HPageView>(true);
        // Before the page view lays its pages out on its first frame.
        if (pages) pages->InitPageItems.resize(a_nPages);
        world.StepFrames(10);
    }
    ViewIntro& screen() { return *ViewIntro::current(); }
    std::string Label() { return screen().DicMarks["TextNext"]->text()->text(); }
    void Next() {
        screen().Buttons["BtnNext"]->onClick().Invoke();
        world.StepFrames(10);
    }
};

TEST(ViewIntroTest, TheLabelFollowsThePageAndTheLastPageCloses) {
    IntroWorld w;
    ASSERT_NE(ViewIntro::current(), nullptr);
    ASSERT_NE(w.pages, nullptr);
    EXPECT_EQ(w.pages->nPageCount(), 3);
    const std::string next = Language::GetString("next");
    const std::string start = Language::GetString("start2");
    ASSERT_NE(next, start);
    EXPECT_EQ(w.Label(), next);
    w.Next();
    EXPECT_EQ(w.screen().pageIndex(), 1);
    EXPECT_EQ(w.Label(), next);
    w.pages->SetPage(2, false);  // as a swipe to the last page reports it
    w.world.StepFrames(5);
    EXPECT_EQ(w.Label(), start);
    w.pages->PrevPage(false);
    w.world.StepFrames(5);
    EXPECT_EQ(w.Label(), next) << "back from the last page";
    EXPECT_FALSE(DataManager::GetBool("SKIP_INTRO", false));
    w.Next();
    EXPECT_EQ(w.Label(), start);
    EXPECT_FALSE(DataManager::GetBool("SKIP_INTRO", false)) << "only the last page closes";
    w.Next();
    EXPECT_TRUE(DataManager::GetBool("SKIP_INTRO", false));
    EXPECT_TRUE(w.world.OnlyView("ViewLogin"));
}

TEST(ViewIntroTest, ASinglePageClosesAtTheFirstPress) {
    IntroWorld w(1);
    ASSERT_NE(ViewIntro::current(), nullptr);
    EXPECT_EQ(w.Label(), Language::GetString("start2"));
    w.Next();
    EXPECT_TRUE(DataManager::GetBool("SKIP_INTRO", false));
    EXPECT_TRUE(w.world.OnlyView("ViewLogin"));
}

TEST(ViewIntroTest, APressBeforeThePagesAreLaidOutTurnsAPageAndDoesNotClose) {
    AppWorld world;
    DataManager::DeleteKey("SKIP_INTRO");
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewLogin"); }));
    ASSERT_NE(Navigation::current()->PushView("ViewIntro"), nullptr);
    world.StepFrame();  // the script's first frame; the page view lays its pages out a frame later
    ASSERT_NE(ViewIntro::current(), nullptr);
    EXPECT_EQ(ViewIntro::current()->DicMarks["TextNext"]->text()->text(), Language::GetString("next"));
    ViewIntro::current()->OnBtnNext();
    world.StepFrames(10);
    EXPECT_EQ(world.TopView(), "ViewIntro");
    EXPECT_FALSE(DataManager::GetBool("SKIP_INTRO", false));
}

TEST(ViewIntroTest, TheBackKeyLeavesTheIntroOpen) {
    IntroWorld w;
    w.world.BackKey();
    w.world.StepFrames(10);
    EXPECT_EQ(w.world.TopView(), "ViewIntro");
    EXPECT_FALSE(DataManager::GetBool("SKIP_INTRO", false));
}

}  // namespace

// Every title and body text of the pages fits its box in both languages: wrapped at the box's width, its
// lines are no taller than the box (a cut line loses the end of the sentence).
TEST(ViewIntroTest, EveryPageTextFitsItsBoxInBothLanguages) {
    IntroWorld w;
    ASSERT_NE(ViewIntro::current(), nullptr);
    std::vector<HLanguageSelector*> texts;
    for (HLanguageSelector* s : w.screen().object().GetComponentsInChildren<HLanguageSelector>(true))
        if (s->object().name() == "TextTitle" || s->object().name() == "TextBody") texts.push_back(s);
    ASSERT_GE(texts.size(), 6u) << "a title and a body on each of the three pages";
    for (const int language : {0, 1}) {
        Language::SetLANGUAGE_TYPE(language);
        for (HLanguageSelector* s : texts) {
            engine::Text* text = s->object().GetComponent<engine::Text>();
            ASSERT_NE(text, nullptr);
            text->SetText(Language::GetString(s->LanguageStringName));
            const float box = engine::RectTransform::Of(text->object())->rect().height;
            EXPECT_LE(text->preferredHeight(), box)
                << s->LanguageStringName << " in language " << language << ": " << text->text();
        }
    }
    Language::SetLANGUAGE_TYPE(0);
}
