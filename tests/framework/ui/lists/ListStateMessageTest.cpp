/*
 * Checks the sentence a list shows when it has no rows to show: which outcome brings which
 * sentence, that one message object is used again, and that its text follows the language and its
 * size the canvas. The tests call the static functions of ListStateMessage on a bare stretched
 * object and read the result back through Find, StateOf and Shown. The LanguageScope comes first,
 * since the expected sentences are looked up in the language it sets.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/core/text/Contrast.h"
#include "framework/ui/lists/ListStateMessage.h"
#include "framework/ui/widgets/HLanguageSelector.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/framework/WidgetScene.h"

using namespace vesko::test::ui;
using vesko::ListStateMessage;
using State = vesko::ListStateMessage::State;

namespace {

// The sentence shown over the list; "" when none shows.
std::string Shown(const Object* a_list) {
    const ListStateMessage* message = ListStateMessage::Find(a_list);
    // A hidden message may still exist and hold its last sentence, so the active flag decides, not
    // the text.
    if (!message || !message->object().activeInHierarchy()) return "";
    const Text* text = message->object().GetComponent<Text>();
    return text ? text->text() : "";
}

}  // namespace

TEST(ListStateMessageTest, EachOutcomeShowsItsSentenceOrNone) {
    ScreenWorld w;
    LanguageScope language(1);
    Object* list = &MakeStretched(MakeObject("Screen"), "List")->object();
    w.StepFrame();
    const std::string empty = vesko::Language::GetString(ListStateMessage::kEmptyKey);
    const std::string offline = vesko::Language::GetString(ListStateMessage::kOfflineKey);
    // If a key gave no text or both gave the same, the cases below could pass without telling the
    // outcomes apart.
    ASSERT_FALSE(empty.empty());
    ASSERT_FALSE(offline.empty());
    ASSERT_NE(empty, offline);

    EXPECT_EQ(ListStateMessage::Find(list), nullptr) << "nothing is made before it is needed";
    ListStateMessage::Hide(list);
    EXPECT_EQ(ListStateMessage::Find(list), nullptr) << "hiding makes nothing";
    const std::string prompt = vesko::Language::GetString("BTN_YES");
    ASSERT_FALSE(prompt.empty());
    enum class How { Load, Failure, Prompt };
    const struct {
        const char* what;
        How how;
        int rows;
        State state;
        std::string text;
    } cases[] = {
        {"a prompt before anything loads", How::Prompt, 0, State::Prompt, prompt},
        {"a load without rows", How::Load, 0, State::Empty, empty},
        {"a load with rows", How::Load, 3, State::Hidden, ""},
        {"a failure over nothing", How::Failure, 0, State::Offline, offline},
        {"a prompt again", How::Prompt, 0, State::Prompt, prompt},
        {"a failure while rows still show", How::Failure, 2, State::Hidden, ""},
    };
    // The cases run in order on the same list, so a call has to replace what the one before it
    // left. Neighbouring cases expect different states, so a call that did nothing would fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.how == How::Load)
            ListStateMessage::Loaded(list, c.rows);
        else if (c.how == How::Failure)
            ListStateMessage::Failed(list, c.rows);
        else
            ListStateMessage::Prompt(list, "BTN_YES");
        EXPECT_EQ(ListStateMessage::StateOf(list), c.state);
        EXPECT_EQ(Shown(list), c.text);
    }
    // Hidden children count too, so a second message made along the way would be found here.
    size_t messages = 0;
    for (size_t i = 0; i < list->childCount(); ++i)
        if (list->GetChild(i)->name() == ListStateMessage::kObjectName) ++messages;
    EXPECT_EQ(messages, 1u) << "one message object, made once";
    ListStateMessage::Failed(nullptr, 0);
    EXPECT_EQ(ListStateMessage::StateOf(nullptr), State::Hidden) << "no list, no message and no crash";
}

TEST(ListStateMessageTest, ItLiesOverTheRowsReadsAtContrastAndFollowsALanguageSwitch) {
    ScreenWorld w;
    LanguageScope language(0);
    Object* list = &MakeStretched(MakeObject("Screen"), "List")->object();
    // The row is there first, so the message has to come after it in sibling order to be drawn on
    // top.
    MakeObject("Row", list);
    w.StepFrame();
    ListStateMessage::Loaded(list, 0);
    const std::string korean = Shown(list);
    EXPECT_EQ(korean, vesko::Language::GetString(ListStateMessage::kEmptyKey));
    EXPECT_EQ(list->GetChild(list->childCount() - 1)->name(), ListStateMessage::kObjectName)
        << "drawn after what the list holds";
    const Text* text = ListStateMessage::Find(list)->object().GetComponent<Text>();
    // The lists' light grey and white.
    for (const Color background : {Color{0xF5 / 255.0f, 0xF5 / 255.0f, 0xF5 / 255.0f, 1}, Color::White()})
        EXPECT_GE(vesko::contrast::Ratio(text->color(), background),
                  vesko::contrast::Needed(text->fontSize(), false));

    // The selector is told by hand to read its text again. The last check is needed because the
    // one before it also passes if neither the language nor the sentence changed.
    language.Set(1);
    ListStateMessage::Find(list)->object().GetComponent<vesko::HLanguageSelector>()->UpdateLanguage();
    EXPECT_EQ(Shown(list), vesko::Language::GetString(ListStateMessage::kEmptyKey));
    EXPECT_NE(Shown(list), korean) << "the English sentence after the switch";
}

TEST(ListStateMessageTest, ItsSizeFollowsTheCanvasItIsIn) {
    ScreenWorld w;
    LanguageScope language(1);
    // In proportion, 44 at a height of 1920 becomes 44 * 800 / 1920 = 18.3 at 800, and the whole
    // size 18 is expected.
    const struct {
        float height;
        int fontSize;
    } cases[] = {{1920, 44}, {800, 18}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        Object* screen = MakeObject("Screen");
        Canvas* canvas = screen->AddComponent<Canvas>();
        canvas->object().AddComponent<CanvasScaler>()->SetReferenceResolution({1280, c.height});
        Object* list = &MakeStretched(screen, "List")->object();
        w.StepFrame();
        ListStateMessage::Loaded(list, 0);
        EXPECT_EQ(ListStateMessage::Find(list)->object().GetComponent<Text>()->fontSize(), c.fontSize);
    }
}
