/*
 * Drives text fields the way a player would, by focusing, typing and tapping elsewhere, and checks
 * the text, the label and the order of the events raised. The shared scene records value changes
 * and ended edits in two lists, which the tests compare as a whole. Typed characters pass the
 * field's own checks, then the validators in the order they were added, and only then reach the
 * text. A second kind of field, edited through the native keyboard, is checked for its events and
 * for the keyboard heights sent to subscribers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/NativeKeyboard.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UiSystem.h"
#include "tests/platform/engine/ui/UiFixture.h"

using namespace vesko::test::ui;

namespace {

using Lines = std::vector<std::string>;

// A field with a label and a placeholder, above a back image that takes taps elsewhere.
struct FieldScene {
    // Members are initialised in the order they are declared, so each parent has to stand above
    // its children. Tests declare the UiWorld before the scene, which makes the scene go first at
    // the end.
    Canvas* canvas = MakeCanvas("Canvas");
    Image* back = MakeImage(&canvas->object(), "Back", {0, 0}, {1080, 1920});
    Image* box = MakeImage(&canvas->object(), "Field", {0, 200}, {600, 100});
    Text* label = MakeRect(&box->object(), "Text", {0, 0}, {580, 90})->object().AddComponent<Text>();
    Text* hint = MakeRect(&box->object(), "Placeholder", {0, 0}, {580, 90})->object().AddComponent<Text>();
    InputField* field = box->object().AddComponent<InputField>();
    Lines changes, ends;
    FieldScene() {
        hint->SetText("Name");
        field->SetTextComponent(label);
        field->SetPlaceholder(hint);
        // Both listeners hold this scene's address, so the scene must stay where it was built for
        // as long as they are registered.
        field->onValueChanged().AddListener([this](std::string a_s) { changes.push_back(a_s); });
        field->onEndEdit().AddListener([this](std::string a_s) { ends.push_back(a_s); });
    }
    // The engine outlives the scene and ends the edit when it goes; the listeners must not outlive the lists.
    ~FieldScene() {
        if (InputField* f = fieldRef.Get()) {
            f->onValueChanged().RemoveAllListeners();
            f->onEndEdit().RemoveAllListeners();
        }
    }
    Ref<InputField> fieldRef{field};
};

}  // namespace

TEST(InputFieldTest, TypingGoesIntoTheFocusedFieldOnly) {
    UiWorld w;
    FieldScene s;
    w.ui.Type("ignored");
    EXPECT_EQ(s.field->text(), "") << "no focus, no typing";
    ASSERT_TRUE(w.ui.Tap("Canvas/Field"));
    EXPECT_TRUE(s.field->isFocused());
    w.ui.Type("Kim");
    w.ui.Type(" 민수");
    // Backspace removes one whole character, not one byte: the last Korean syllable takes three
    // bytes in UTF-8 and goes at once.
    w.ui.Type("\b");
    EXPECT_EQ(s.field->text(), "Kim 민");
    EXPECT_EQ(s.label->text(), "Kim 민");
    EXPECT_FALSE(s.hint->enabled()) << "the placeholder hides once there is text";
    // Each Type call raises one change however many characters it brings, so three calls leave
    // three entries. The extra parentheses keep the macro from splitting the braced list at its
    // commas.
    EXPECT_EQ(s.changes, (Lines{"Kim", "Kim 민수", "Kim 민"}));

    w.ui.TapAt({20, 20});
    EXPECT_FALSE(s.field->isFocused());
    EXPECT_EQ(s.ends, (Lines{"Kim 민"})) << "losing the focus ends the editing";
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), nullptr);
}

TEST(InputFieldTest, ValidatorChainTable) {
    struct Case {
        const char* name;
        InputField::LineType lineType;
        InputField::ContentType contentType;
        int limit;
        std::string typed;
        std::string text;
        Lines seen;  // what the last validator received
        int ends;
    };
    // In the first row the first validator turns x into X; the second sees X, so it is in the seen
    // list, but refuses it, so it is missing from the text. In the single-line row the c typed
    // after enter goes nowhere because the edit has ended. In the last row the limit of 2 stops c
    // before it reaches a validator.
    const Case cases[] = {
        {"upper-cased, then X refused",
         InputField::LineType::SingleLine,
         InputField::ContentType::Standard,
         0,
         "abxc",
         "ABC",
         {"A", "B", "X", "C"},
         0},
        {"single line: enter ends the edit, tab never reaches the chain",
         InputField::LineType::SingleLine,
         InputField::ContentType::Standard,
         0,
         "a\tb\nc",
         "AB",
         {"A", "B"},
         1},
        {"line feeds reach the chain, which refuses them",
         InputField::LineType::MultiLineNewline,
         InputField::ContentType::Standard,
         0,
         "a\nb\tc",
         "ABC",
         {"A", "\n", "B", "\t", "C"},
         0},
        {"integers: the content check runs first",
         InputField::LineType::SingleLine,
         InputField::ContentType::IntegerNumber,
         0,
         "1a-2",
         "12",
         {"1", "2"},
         0},
        {"character limit",
         InputField::LineType::SingleLine,
         InputField::ContentType::Standard,
         2,
         "abc",
         "AB",
         {"A", "B"},
         0},
    };
    for (const auto& c : cases) {
        UiWorld w;
        FieldScene s;
        s.field->SetLineType(c.lineType);
        s.field->SetContentType(c.contentType);
        s.field->SetCharacterLimit(c.limit);
        Lines seen;
        // Lower-case ASCII letters sit 32 above their capitals, so 'a' (97) becomes 'A' (65);
        // other characters pass unchanged.
        s.field->AddValidator([](const std::string&, int, char32_t a_c) -> char32_t {
            return a_c >= U'a' && a_c <= U'z' ? a_c - 32 : a_c;
        });
        // The character is recorded before the decision, so refused ones show up in the list too.
        // Returning 0 refuses a character. The narrowing to char holds only for ASCII, which is
        // all the table types.
        s.field->AddValidator([&](const std::string&, int, char32_t a_c) -> char32_t {
            seen.push_back(std::string(1, static_cast<char>(a_c)));
            return a_c == U'X' || a_c == U'\n' || a_c == U'\t' ? 0 : a_c;
        });
        s.field->ActivateInputField();
        w.ui.Type(c.typed);
        EXPECT_EQ(s.field->text(), c.text) << c.name;
        EXPECT_EQ(seen, c.seen) << c.name;
        // Counted while the scene is still alive, so an edit left open shows as 0 ends.
        EXPECT_EQ(s.ends.size(), static_cast<size_t>(c.ends)) << c.name;
    }
}

TEST(InputFieldTest, AValidatorThatEndsTheEditStopsTheFramesTyping) {
    UiWorld w;
    FieldScene s;
    s.field->SetLineType(InputField::LineType::MultiLineNewline);
    Lines submitted;
    const int id = s.field->AddValidator([&](const std::string& a_text, int, char32_t a_c) -> char32_t {
        if (a_c != U'\n') return a_c;
        // Ending the edit from inside the validator has to take effect at once: the rest of the
        // same Type call, "more", must not reach the text. The text handed in is that from before
        // the line feed, hence "ok".
        s.field->DeactivateInputField();
        submitted.push_back(a_text);
        return 0;
    });
    s.field->ActivateInputField();
    w.ui.Type("ok\nmore");
    EXPECT_EQ(s.field->text(), "ok");
    EXPECT_EQ(submitted, (Lines{"ok"}));
    EXPECT_EQ(s.ends, (Lines{"ok"}));

    s.field->RemoveValidator(id);
    EXPECT_EQ(s.field->validatorCount(), 0u);
    Object* copy = Object::Instantiate(s.box->object(), &s.canvas->object());
    EXPECT_EQ(copy->GetComponent<InputField>()->validatorCount(), 0u);
}

TEST(InputFieldTest, PasswordsShowStars) {
    UiWorld w;
    FieldScene s;
    s.field->SetContentType(InputField::ContentType::Password);
    s.field->SetText("secret");
    // Only the label is masked, one star for each of the six characters; the text and the change
    // event keep the real value.
    EXPECT_EQ(s.label->text(), "******");
    EXPECT_EQ(s.changes, (Lines{"secret"}));
}

TEST(InputFieldTest, NativeKeyboardFieldEditsWithTheKeyboard) {
    UiWorld w;
    Canvas* canvas = MakeCanvas("Canvas");
    MakeImage(&canvas->object(), "Back", {0, 0}, {1080, 1920});
    Image* box = MakeImage(&canvas->object(), "Email", {0, -300}, {600, 100});
    Text* label = MakeRect(&box->object(), "Text", {0, 0}, {580, 90})->object().AddComponent<Text>();
    auto* field = box->object().AddComponent<NativeKeyboardField>();
    field->SetTextComponent(label);
    field->SetPlaceholder("e-mail");
    field->SetKeyboardType(6);
    // This field has a single label for both uses, so the placeholder string shows in it while the
    // text is empty.
    EXPECT_EQ(label->text(), "e-mail");
    field->SetKeyboardType(9);
    EXPECT_EQ(field->keyboardType(), 0) << "an unknown keyboard kind falls back to the default";

    Lines events;
    field->onBeginEdit().AddListener([&](std::string a_s) { events.push_back("begin " + a_s); });
    field->onValueChanged().AddListener([&](std::string a_s) { events.push_back("value " + a_s); });
    field->onEndEdit().AddListener([&](std::string a_s) { events.push_back("end " + a_s); });
    std::vector<int> heights;
    NativeKeyboard& keyboard = UiSystem::Current()->keyboard();
    const int sub = keyboard.Subscribe([&](int a_h) { heights.push_back(a_h); });
    // Setting the simulated height reports nothing by itself. The 700 arrives when the edit opens
    // the keyboard, and the 0 when it closes.
    keyboard.SetSimulatedHeight(700);

    field->Select();
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(keyboard.owner(), &box->object());
    w.ui.Type("a@b");
    w.ui.Type("\n");
    // The line feed ends the edit without becoming text, so there is no second value event.
    EXPECT_EQ(events, (Lines{"begin ", "value a@b", "end a@b"}));
    EXPECT_EQ(heights, (std::vector<int>{700, 0})) << "the simulated keyboard opens and closes with the edit";
    EXPECT_EQ(label->text(), "a@b");

    // With the simulation off, the edit opens and closes without reporting heights, so the only
    // new entry is the 812 sent as the device's own report.
    keyboard.SetSimulatedHeight(0);
    events.clear();
    EXPECT_TRUE(w.ui.Tap("Canvas/Email"));
    w.ui.SetKeyboardHeight(812);
    w.ui.TapAt({20, 20});
    // Nothing was typed in this edit, so begin and end carry the same text with no value event
    // between them.
    EXPECT_EQ(events, (Lines{"begin a@b", "end a@b"}));
    EXPECT_EQ(heights, (std::vector<int>{700, 0, 812}))
        << "heights reported by the device reach every subscriber";
    // The subscriber writes to a local list while the keyboard belongs to the UI system, so it is
    // taken off before the list goes.
    keyboard.Unsubscribe(sub);
}

TEST(InputFieldTest, DriverReadsAFieldsOwnTextNotItsLabel) {
    UiWorld w;
    FieldScene s;
    s.field->SetContentType(InputField::ContentType::Pin);
    s.field->SetText("1234");
    EXPECT_EQ(w.ui.TextOf("Canvas/Field"), "1234");
    EXPECT_EQ(w.ui.TextOf("Canvas/Field/Text"), "****");
}
