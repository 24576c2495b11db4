/*
 * Covers three popups met on first use: the tutorial pages, the notice before use and the fever
 * information. The first two store a skip when their toggle is on at closing, and the tests look
 * at that stored value after leaving by the button and by the back key. Popups are kept as
 * engine::Ref, since they are asked about again after they have closed. The packaged string tables
 * are also read from disk, so that a language without tutorial words is noticed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app/core/settings/DataManager.h"
#include "features/home/PopupBeforeUsingNorvelanth.h"
#include "features/home/PopupFeverInfo.h"
#include "features/home/PopupTutorial.h"
#include "framework/core/text/Language.h"
#include "framework/ui/widgets/HSpriteSelector.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/ui/Text.h"
#include "tests/features/home/MainScreenFixture.h"
#include "tests/support/TestEngine.h"

using namespace vesko;

namespace {

class FirstUsePopupsTest : public test::MainScreenFixture {
protected:
    HPopup* Push(const char* a_szName, HParams a_params = HParams()) {
        HPopup* popup = Navigation::current()->PushPopup(a_szName, std::move(a_params), true);
        world.engine.StepPasses(3);
        return popup;
    }
    // A closed popup may be destroyed or merely off the stack, and both count as not open. The
    // reference is tested first so that the stack is never asked about a null popup.
    static bool Open(const engine::Ref<HPopup>& a_popup) {
        return a_popup.Get() && Navigation::current()->IsSubPopup(a_popup.Get());
    }
};

TEST_F(FirstUsePopupsTest, ATutorialPageIsSkippedNextTimeOnlyWhenTheToggleWasOn) {
    struct Case {
        const char* name;
        bool toggle;
        bool backKey;
    };
    const Case cases[] = {
        {"button, toggle on", true, false},
        {"button, toggle off", false, false},
        {"back key, toggle on", true, true},
        {"back key, toggle off", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the key deleted, the read at the end falls back to its default of -1. That
        // separates a popup that stored nothing from one that stored 0: the toggle off must leave
        // the key absent.
        DataManager::DeleteKey("TUTORIAL_03_SKIP");
        const engine::Ref<HPopup> popup(Push("PopupTutorial", HParams::Create().SetInt("Index", 3)));
        ASSERT_NE(popup.Get(), nullptr);
        PopupTutorial* script = popup.Get()->object().GetComponent<PopupTutorial>();
        ASSERT_NE(script, nullptr);
        // The Index parameter counts from 1 and the page index from 0, so Index 3 is page 2 and
        // picture 2. The skip key keeps the number counted from 1, as in TUTORIAL_03_SKIP.
        EXPECT_EQ(script->pageIndex(), 2);
        HSpriteSelector* pictures = script->DicMarks["ImgTutorial"]->hSpriteSelector();
        ASSERT_NE(pictures, nullptr);
        EXPECT_EQ(pictures->SelectorIndex, 2) << "the third page's picture";
        ToggleButton* toggle = script->ToggleButtons["BtnToggleDontShowAgain"];
        ASSERT_NE(toggle, nullptr);
        toggle->SetButtonOn(c.toggle);
        // On the back key the popup closes itself and returns false, which tells the caller not to
        // go on and pop something else.
        if (c.backKey)
            EXPECT_FALSE(popup.Get()->OnBtnEscape()) << "the view stack does not pop a second time";
        else
            script->Buttons["BtnClose"]->onClick().Invoke();
        world.engine.StepPasses(3);
        EXPECT_FALSE(Open(popup));
        EXPECT_EQ(DataManager::GetInt("TUTORIAL_03_SKIP", -1), c.toggle ? 1 : -1);
    }
}

TEST_F(FirstUsePopupsTest, EachTutorialPageSaysWhatItShowsInOneLineOfItsLanguage) {
    for (int page = 1; page <= 5; ++page) {
        SCOPED_TRACE(page);
        const engine::Ref<HPopup> popup(Push("PopupTutorial", HParams::Create().SetInt("Index", page)));
        ASSERT_NE(popup.Get(), nullptr);
        PopupTutorial* script = popup.Get()->object().GetComponent<PopupTutorial>();
        ASSERT_NE(script, nullptr);
        engine::Text* line = script->Texts["TextTutorial"];
        ASSERT_NE(line, nullptr);
        // Both sides look up the same key in the language in use, so this proves the binding and
        // not that the words exist. The tables below are checked for that.
        EXPECT_EQ(line->text(), Language::GetString(PopupTutorial::TextKey(page)))
            << "words under the picture";
        script->Buttons["BtnClose"]->onClick().Invoke();
        world.engine.StepPasses(3);
    }
    // Every packaged table has the words, so no language shows a page without them.
    for (const char* table : {"ko_kr", "ko_us", "en_kr", "en_us"}) {
        std::ifstream in(test::TestEngine::SourceFolder() / "resources" / "String" /
                         (std::string(table) + "_strings.xml"));
        const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (int page = 1; page <= 5; ++page) {
            // Finds the entry by its literal opening tag, so the name attribute must be written
            // exactly this way in the table, with nothing after it.
            const std::string open = "<string name=\"" + PopupTutorial::TextKey(page) + "\">";
            const size_t at = xml.find(open);
            ASSERT_NE(at, std::string::npos) << table << " page " << page;
            const size_t end = xml.find("</string>", at);
            // The text lies between the two tags. With a tag of 30 characters found at 100 and the
            // closing tag at 150, it starts at 130 and is 150 - 100 - 30 = 20 characters long.
            const std::string text = xml.substr(at + open.size(), end - at - open.size());
            EXPECT_FALSE(text.empty()) << table << " page " << page;
            // Searches for a backslash followed by the letter n, the way a line break is written
            // in the table, not for a real line break.
            EXPECT_EQ(text.find("\\n"), std::string::npos) << table << " page " << page << ": one line";
        }
    }
}

TEST_F(FirstUsePopupsTest, TheFirstUseNoticeStoresItsSkipOnlyWithTheToggleOn) {
    // Two ways of closing and two toggle states give four rounds. Deleting the key first keeps a 1
    // stored by one round from passing for the result of the next.
    for (const bool backKey : {false, true})
        for (const bool on : {false, true}) {
            SCOPED_TRACE(std::string(backKey ? "back key" : "button") + (on ? ", on" : ", off"));
            DataManager::DeleteKey("SKIP_BEFORE_USING_NORVELANTH");
            const engine::Ref<HPopup> popup(Push("PopupBeforeUsingNorvelanth"));
            ASSERT_NE(popup.Get(), nullptr);
            auto* script = popup.Get()->object().GetComponent<PopupBeforeUsingNorvelanth>();
            ASSERT_NE(script, nullptr);
            // The toggle is set through its component before closing, since its state is what
            // decides at that moment whether a skip is stored.
            script->ToggleButtons["BtnToggleDontShowAgain"]->SetButtonOn(on);
            if (backKey)
                EXPECT_FALSE(popup.Get()->OnBtnEscape());
            else
                script->Buttons["BtnOK"]->onClick().Invoke();
            world.engine.StepPasses(3);
            EXPECT_FALSE(Open(popup));
            EXPECT_EQ(DataManager::GetInt("SKIP_BEFORE_USING_NORVELANTH", -1), on ? 1 : -1);
        }
}

TEST_F(FirstUsePopupsTest, TheFeverInformationClosesByItsButtonAndTheBackKey) {
    for (const bool backKey : {false, true}) {
        SCOPED_TRACE(backKey ? "back key" : "button");
        const engine::Ref<HPopup> popup(Push("PopupFeverInfo"));
        ASSERT_NE(popup.Get(), nullptr);
        auto* script = popup.Get()->object().GetComponent<PopupFeverInfo>();
        ASSERT_NE(script, nullptr);
        if (backKey)
            EXPECT_FALSE(popup.Get()->OnBtnEscape());
        else
            script->Buttons["BtnOK"]->onClick().Invoke();
        world.engine.StepPasses(3);
        EXPECT_FALSE(Open(popup));
        // Beyond this popup being gone, no other may be left on the stack in either round.
        EXPECT_EQ(Navigation::current()->GetPopupCount(), 0);
    }
}

}  // namespace
