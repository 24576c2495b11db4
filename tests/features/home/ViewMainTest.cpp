#include <gtest/gtest.h>

#include <string>

#include "features/fever/MainScreenHook.h"
#include "features/home/ViewMain.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Text.h"
#include "tests/features/fever/RecordingFixture.h"

using namespace vesko;

namespace {

class ViewMainTest : public test::RecordingFixture {
protected:
    ViewMain* Open() {
        HView* view = Navigation::current()->PushView("ViewMain");
        world.engine.StepPasses(2);
        return view ? view->object().GetComponent<ViewMain>() : nullptr;
    }
    static std::string TextOf(ViewMain& a_view, const char* a_szName) {
        engine::Object* o = a_view.object().Find(std::string("Canvas/Body/") + a_szName);
        engine::Text* t = o ? o->GetComponent<engine::Text>() : nullptr;
        return t ? t->text() : "none";
    }
};

TEST_F(ViewMainTest, ItShowsTheSelectedChildAndItsNewestReadingAfterASave) {
    ViewMain* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ViewMain::current(), view);
    EXPECT_EQ(TextOf(*view, "TextBabyName"), "a");
    EXPECT_EQ(TextOf(*view, "TextLatestTemp"), "") << "no reading yet";

    Entry entry;
    entry.value = 38.4f;
    ASSERT_TRUE(Input(entry)->ok);
    world.engine.StepPasses(2);
    EXPECT_EQ(TextOf(*view, "TextLatestTemp"), "38.4℃ 2026-12-18 10:05");

    m_now = m_now.AddMinutes(10);
    entry.value = 37.9f;
    entry.checkTime = m_now;
    ASSERT_TRUE(Input(entry)->ok);
    world.engine.StepPasses(2);
    EXPECT_EQ(TextOf(*view, "TextLatestTemp"), "37.9℃ 2026-12-18 10:15") << "the newest one";
}

TEST_F(ViewMainTest, TheAddChildEntryIsReachedThroughTheHookWhileTheScreenIsOpen) {
    EXPECT_FALSE(MainScreenHook::OpenAddChild()) << "no main screen yet";
    ViewMain* view = Open();
    ASSERT_NE(view, nullptr);
    engine::LogCapture log;
    EXPECT_TRUE(MainScreenHook::OpenAddChild());
    // The add-child screen is a later screen's: its push by name is what is seen here.
    EXPECT_EQ(log.Count("ViewAddBaby"), 1);
    Navigation::current()->PopView(view->object().GetComponent<HView>());
    world.engine.StepPasses(3);
    EXPECT_EQ(ViewMain::current(), nullptr);
    EXPECT_FALSE(MainScreenHook::OpenAddChild()) << "withdrawn with the screen";
}

}  // namespace
