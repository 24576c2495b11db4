/*
 * Runs the main screen against launch intents such as a widget sends, and checks the child it
 * selects, the screen it opens and when the end callback runs. An intent is put into
 * phone::LaunchIntent as integer extras, and ViewMain::ProcIntentParams then acts on them. The
 * call id handled last is kept in the static ViewMain::m_nLastCallWidgetID, which outlives a
 * screen, so the fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/phone/native/NativeSide.h"
#include "tests/features/home/MainScreenFixture.h"

using namespace vesko;

namespace {

// Three children in list order A (1), B (2) and C (3), A selected, and no intent of an earlier test.
class ViewMainIntentTest : public test::MainScreenFixture {
protected:
    ViewMainIntentTest() {
        EXPECT_TRUE(diary().DeleteQuery("1=1", "md_baby"));
        int id = 0;
        for (const char* name : {"A", "B", "C"})
            EXPECT_TRUE(diary().FromBabyDataString(
                "{\"_id\":\"" + std::to_string(++id) + "\",\"name\":\"" + name +
                R"(","birthday":"2024-01-01 00:00:00","weight":"10","is_delete":"0","last_update_de":"2026-01-01 00:00:00"})"));
        model().DataCache.UpdateBabyListCache();
        model().DataCache.SetSelBabyID(1);
        ViewMain::m_nLastCallWidgetID = -1;
        for (const char* name : {"ViewInputTemp", "ViewInputMedicine", "ViewReport"})
            stubs.Add(*Navigation::current(), name);
    }
    ~ViewMainIntentTest() override {
        phone::LaunchIntent::Clear();
        ViewMain::m_nLastCallWidgetID = -1;
    }
    static int64_t Selected() { return model().DataCache.SelBabyID(); }
};

TEST_F(ViewMainIntentTest, TheWidgetsChildPositionCountsFromTheEndOfTheList) {
    struct Case {
        int position;
        const char* key;
        int64_t selected;
    };
    // A position p picks list index count - 1 - p: with three children position 0 gives index 2,
    // child C with id 3, and position 2 gives index 0, child A with id 1. The two positions
    // outside 0 to 2 keep the 2 that the row before them selected, so the order of the rows
    // matters.
    const Case cases[] = {
        {0, "SelectBabyWidget", 3},    {2, "SelectBabyWidget", 1},
        {1, "SelectBabyWidgetTwo", 2}, {3, "SelectBabyWidget", 2} /* outside the list: unchanged */,
        {-1, "SelectBabyWidget", 2},
    };
    ViewMain* view = Open();
    ASSERT_NE(view, nullptr);
    int id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.position));
        // A fresh call id for each row, since an id already handled would be skipped and the child
        // left unchanged.
        phone::LaunchIntent::SetIntExtras({{"call_id", ++id}, {"call_widget", 2}, {c.key, c.position}});
        int ended = 0;
        view->ProcIntentParams([&ended] { ++ended; });
        EXPECT_EQ(ended, 1) << "call_widget 2 ends at once";
        EXPECT_EQ(Selected(), c.selected);
    }
    world.engine.StepPasses(3);
    EXPECT_EQ(TextOf(*view, "TextBabyName"), "B") << "a selection refreshes the screen";
}

TEST_F(ViewMainIntentTest, TheWidgetsScreensOpenAndTheEndComesWhenTheyClose) {
    struct Case {
        int widget;
        const char* screen;
    };
    ViewMain* view = Open();
    ASSERT_NE(view, nullptr);
    int id = 200;
    for (const Case& c : {Case{1, "ViewInputTemp"}, Case{3, "ViewInputMedicine"}, Case{4, "ViewReport"}}) {
        SCOPED_TRACE(c.screen);
        phone::LaunchIntent::SetIntExtras({{"call_id", ++id}, {"call_widget", c.widget}});
        int ended = 0;
        view->ProcIntentParams([&ended] { ++ended; });
        world.engine.StepPasses(3);
        ASSERT_EQ(stubs.Count(c.screen), 1);
        EXPECT_TRUE(stubs.Last(c.screen)->open());
        EXPECT_EQ(ended, 0) << "not while it is open";
        stubs.Last(c.screen)->Close();
        world.engine.StepPasses(3);
        EXPECT_EQ(ended, 1);
    }
}

TEST_F(ViewMainIntentTest, OneCallIdIsActedOnOncePerProcessAlsoByANewScreen) {
    ViewMain* view = Open();
    ASSERT_NE(view, nullptr);
    phone::LaunchIntent::SetIntExtras({{"call_id", 7}, {"call_widget", 1}});
    // An empty callback must be accepted too: the screen opens and closes with nobody to tell.
    view->ProcIntentParams({});
    world.engine.StepPasses(3);
    ASSERT_EQ(stubs.Count("ViewInputTemp"), 1);
    stubs.Last("ViewInputTemp")->Close();
    world.engine.StepPasses(3);

    // The same extras are still set, so it is the remembered call id that keeps ViewInputTemp from
    // opening again. The callback must run all the same, or a caller waiting for the end would
    // wait for ever.
    int ended = 0;
    view->ProcIntentParams([&ended] { ++ended; });
    EXPECT_EQ(ended, 1);
    Navigation::current()->PopViewAll(true);
    world.engine.StepPasses(3);
    ViewMain* again = Open();
    ASSERT_NE(again, nullptr);
    again->ProcIntentParams([&ended] { ++ended; });
    world.engine.StepPasses(3);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(stubs.Count("ViewInputTemp"), 1) << "the same call id opens nothing again";

    phone::LaunchIntent::Clear();
    ViewMain::m_nLastCallWidgetID = -1;
    again->ProcIntentParams([&ended] { ++ended; });
    EXPECT_EQ(ended, 3) << "an intent without a call id (-1, the start value) opens nothing";
    EXPECT_EQ(stubs.Count("ViewInputTemp"), 1);
}

}  // namespace
