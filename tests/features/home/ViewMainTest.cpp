/*
 * Covers four habits of the main screen: a reading saved under another screen shows on return, the
 * hook opens the add-child screen while the main screen lives, the reducer information toggles,
 * and the photo loads once per address. The tests open the screen through the fixture and step the
 * engine by hand, because pushing, closing and loading finish over later passes. The count
 * feverRefreshes tells a refresh that did not happen from one that showed the same value.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "features/fever/MainScreenHook.h"
#include "platform/engine/ui/Button.h"
#include "tests/features/home/MainScreenFixture.h"

using namespace vesko;

namespace {

class ViewMainTest : public test::MainScreenFixture {};

TEST_F(ViewMainTest, AReadingSavedWhileAnotherScreenCoversItShowsOnceItIsActiveAgain) {
    stubs.Add(*Navigation::current(), "ViewTimeline");
    ViewMain* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ViewMain::current(), view);
    EXPECT_EQ(TextOf(*view, "TextBabyName"), "a");
    EXPECT_EQ(TextOf(*view, "TextRecentTemp"), "0.0℃") << "no reading yet";

    view->OnBtnTimeline();
    world.engine.StepPasses(3);
    ASSERT_EQ(stubs.Count("ViewTimeline"), 1);
    Entry entry;
    entry.value = 38.4f;
    ASSERT_TRUE(Input(entry)->ok);
    // The passes after this give a refresh time to run, so an unchanged count means that the
    // covered screen did not start one.
    const int refreshes = view->feverRefreshes();
    world.engine.StepPasses(3);
    EXPECT_EQ(view->feverRefreshes(), refreshes) << "nothing while covered";
    stubs.Last("ViewTimeline")->Close();
    ASSERT_TRUE(world.StepUntil([&] { return view->feverRefreshes() > refreshes; }));
    EXPECT_EQ(TextOf(*view, "TextRecentTemp"), "38.4<size=100>℃</size>");
}

TEST_F(ViewMainTest, TheAddChildEntryIsReachedThroughTheHookWhileTheScreenIsOpen) {
    EXPECT_FALSE(MainScreenHook::OpenAddChild()) << "no main screen yet";
    ViewMain* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(MainScreenHook::OpenAddChild());
    world.engine.StepPasses(3);
    HView* add = Navigation::current()->GetCurView();
    ASSERT_NE(add, nullptr);
    // Compared as a prefix, so anything after ViewAddBaby in the object's name does not matter.
    EXPECT_EQ(add->object().name().rfind("ViewAddBaby", 0), 0u) << add->object().name();
    EXPECT_EQ(add->Params.GetString("Mode").value_or(""), "Add");
    Navigation::current()->PopView(add);
    Navigation::current()->PopView(view->object().GetComponent<HView>());
    world.engine.StepPasses(3);
    EXPECT_EQ(ViewMain::current(), nullptr);
    EXPECT_FALSE(MainScreenHook::OpenAddChild()) << "withdrawn with the screen";
}

TEST_F(ViewMainTest, TheReducerInformationOpensAndClosesFromItsButtons) {
    ViewMain* view = Open();
    ASSERT_NE(view, nullptr);
    struct Step {
        const char* button;
        bool shown;
    };
    // BtnReducerInfo toggles, while BtnReducerInfoBG only closes: the last row presses it on a
    // closed panel, which must stay closed.
    const Step steps[] = {
        {"BtnReducerInfo", true},    {"BtnReducerInfo", false},   {"BtnReducerInfo", true},
        {"BtnReducerInfoBG", false}, {"BtnReducerInfoBG", false},
    };
    EXPECT_FALSE(Shown(*view, "CanvasReducerInfo"));
    for (const Step& s : steps) {
        view->Buttons[s.button]->onClick().Invoke();
        EXPECT_EQ(Shown(*view, "CanvasReducerInfo"), s.shown) << s.button;
    }
}

TEST_F(ViewMainTest, ThePhotoLoadsOncePerAddressAndAFailedLoadClearsIt) {
    ViewMain* view = Open();
    ASSERT_NE(view, nullptr);
    HSpriteSelector* photo = view->DicMarks["ImgBabyPhoto"]->hSpriteSelector();
    engine::Image* image = view->DicMarks["ImgBabyPhoto"]->image();
    ASSERT_TRUE(photo && image);
    // Set by hand as a marker: a null sprite afterwards shows that a load ran and failed, and the
    // marker still there shows that none ran.
    const auto shown = std::make_shared<engine::Sprite>();
    image->SetSprite(shown);
    SetChildMember("url_baby_photo", (world.engine.te().dataFolder() / "missing.png").string());
    Refresh(*view);
    EXPECT_TRUE(world.StepUntil([&] { return image->sprite() == nullptr; })) << "a failed load clears it";
    image->SetSprite(shown);
    Refresh(*view);
    world.engine.StepPasses(5);
    EXPECT_EQ(image->sprite(), shown) << "the same address is not loaded again";
    // Any index but 0 will do, so that the reset to the stock picture can be seen.
    photo->SelectorIndex = 3;
    SetChildMember("url_baby_photo", "");
    Refresh(*view);
    EXPECT_EQ(photo->SelectorIndex, 0) << "no address: the stock picture";
}

}  // namespace
