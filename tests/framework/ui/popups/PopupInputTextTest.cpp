/*
 * Drives the text-input popup from outside, as an application and a user would. The tests push it
 * through a navigation call or a raw parameter bag, let it open, tap, type and press, then compare
 * what the callback received and what is left on the popup stack. InputWorld turns row numbers
 * into object paths and taps, and Answers keeps what the callback delivers. Tests that loop over
 * cases build a new world per case, except the one on button labels, which shares one world and so
 * has to close each popup before the next push.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/core/data/HParams.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/popups/PopupInputText.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/NativeKeyboard.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/UiSystem.h"
#include "tests/support/framework/PopupWorld.h"

using namespace vesko::test::ui;
using vesko::HParams;
using vesko::HPopup;
using vesko::PopupInputText;
using vesko::ToggleButton;
using vesko::engine::LogCapture;

namespace {

using Code = PopupInputText::ResultCode;

// Records every answer of the popup.
struct Answers {
    struct One {
        Code code;
        std::vector<std::string> texts;
        HParams bag;
    };
    std::vector<One> all;
    // The lambda keeps a pointer to this object, so an Answers must stay alive and in place until
    // the popup has answered.
    PopupInputText::Callback Cb() {
        return [this](Code a_code, std::vector<std::string> a_texts, const HParams& a_bag) {
            all.push_back({a_code, std::move(a_texts), a_bag});
        };
    }
};

struct InputWorld : PopupWorld {
    // Rows count from 1 here, while m_inputFields and the text vectors count from 0: Row(3) is
    // "Inputs/InputRow3" and belongs to index 2.
    std::string Row(int a_nRow) { return "Inputs/InputRow" + std::to_string(a_nRow); }
    // Null when the row is missing. TypeInto uses the result unchecked, so give it only a row that
    // exists.
    NativeKeyboardField* Field(int a_nRow) {
        Object* row = At(Row(a_nRow));
        return row ? row->GetComponentInChildren<NativeKeyboardField>(true) : nullptr;
    }
    // Counts shown rows wherever they are, so a result of 2 would also fit rows 1 and 4. A test
    // that cares about which rows are shown has to check them itself.
    int ShownRows() {
        int n = 0;
        for (int i = 1; i <= PopupInputText::kMaxRows; ++i) n += Shown(Row(i)) ? 1 : 0;
        return n;
    }
    // Taps the row's field and types into it, as a user does.
    void TypeInto(int a_nRow, const std::string& a_strText) {
        // Type takes no target, so the tap has to come first to choose the field. The expectation
        // tells a covered row apart from text that was lost later.
        EXPECT_TRUE(ui.Tap(Field(a_nRow)->object())) << "row " << a_nRow << " is covered";
        ui.Type(a_strText);
        StepFrame();
    }
    ToggleButton* CheckBox() {
        Object* box = At("CheckArea/CheckBtn");
        return box ? box->GetComponent<ToggleButton>() : nullptr;
    }
};

}  // namespace

TEST(PopupInputTextTest, TheRowCountIsClampedIntoOneToFive) {
    struct Case {
        const char* what;
        std::optional<int> count;
        int rows;
    };
    // Below the range the count becomes 1 (-3 gives 1 row), above it 5 (7 gives 5 rows), and a
    // missing count behaves like 1.
    const Case cases[] = {
        {"absent", std::nullopt, 1},
        {"0", 0, 1},
        {"negative", -3, 1},
        {"1", 1, 1},
        {"3", 3, 3},
        {"5", 5, 5},
        {"7", 7, 5},
    };
    for (const Case& c : cases) {
        InputWorld w;
        Answers a;
        HParams bag;
        bag.Set("Callback", a.Cb());
        // An unset optional leaves the key out of the bag altogether, so the first case tests the
        // fallback for a missing key and not a stored 0.
        if (c.count) bag.SetInt("InputFieldCount", *c.count);
        ASSERT_TRUE(w.PushTemplate("Popup/PopupInputText", bag));
        w.Open();
        EXPECT_EQ(w.ShownRows(), c.rows) << c.what;
        for (int i = 1; i <= c.rows; ++i) EXPECT_TRUE(w.Shown(w.Row(i))) << c.what << ": the first rows";
        w.Press("Buttons/BtnOK");
        ASSERT_EQ(a.all.size(), 1u) << c.what;
        EXPECT_EQ(a.all[0].texts.size(), static_cast<size_t>(c.rows)) << c.what << ": one text per shown row";
    }
}

TEST(PopupInputTextTest, OnlyRowsWithAPlaceholderAreSetUpButEveryShownRowAnswersItsText) {
    // Both buttons run against the same expected texts; only the button pressed and the code
    // returned differ.
    for (const Code code : {Code::OK, Code::Cancel}) {
        InputWorld w;
        Answers a;
        // Row 2 has an empty placeholder, row 3 no initial text, row 4 no entry at all; rows past the
        // count are ignored.
        ASSERT_TRUE(w.nav->PushPopupInputText(a.Cb(), "Title", "", 4, {"Name", "", "Mail"},
                                              {"Kim", "ignored", std::nullopt, "x", "y"}, "OK", "Cancel",
                                              {1, 4, 6, 5, 5}));
        w.Open();
        EXPECT_EQ(w.ShownRows(), 4);
        struct Row {
            std::string placeholder;
            std::string text;
            int keyboard;
        };
        // Row 2 loses its text "ignored" and its keyboard 4 because its placeholder is empty, and
        // row 4 loses "x" and 5 because the placeholder list ends at row 3. Row 3 is set up with
        // keyboard 6 and, having no initial text, starts empty.
        const Row expected[] = {{"Name", "Kim", 1}, {"", "", 0}, {"Mail", "", 6}, {"", "", 0}};
        for (int i = 0; i < 4; ++i) {
            NativeKeyboardField* f = w.Field(i + 1);
            ASSERT_TRUE(f);
            EXPECT_EQ(f->placeholder(), expected[i].placeholder) << "row " << i + 1;
            EXPECT_EQ(f->text(), expected[i].text) << "row " << i + 1;
            EXPECT_EQ(f->keyboardType(), expected[i].keyboard) << "row " << i + 1;
        }
        auto* script = w.TopScript<PopupInputText>();
        ASSERT_TRUE(script);
        // Slots 0 and 2 are rows 1 and 3, the two with a placeholder.
        EXPECT_TRUE(script->m_inputFields[0] && script->m_inputFields[2]);
        EXPECT_FALSE(script->m_inputFields[1] || script->m_inputFields[3]) << "rows not set up keep no slot";

        // Row 2 has no slot in m_inputFields, yet its text must come back. The answer therefore
        // has to be gathered from the shown rows: "Kim" untouched, the two typed texts, and "" for
        // row 4.
        w.TypeInto(2, "typed");
        w.TypeInto(3, "a@b.kr");
        w.Press(code == Code::OK ? "Buttons/BtnOK" : "Buttons/BtnCancel");
        ASSERT_EQ(a.all.size(), 1u);
        EXPECT_EQ(a.all[0].code, code);
        EXPECT_EQ(a.all[0].texts, (std::vector<std::string>{"Kim", "typed", "a@b.kr", ""}))
            << "Cancel returns the typed texts too";
        EXPECT_EQ(a.all[0].bag.GetString("Title"), "Title") << "the opener's bag comes back";
        EXPECT_EQ(w.nav->GetPopupCount(), 0);
    }
}

TEST(PopupInputTextTest, ActiveOnStartSelectsTheFirstFieldAfterAFifthOfASecond) {
    struct Case {
        const char* what;
        bool active;
        std::string firstPlaceholder;
        bool focused;
    };
    // In the second case row 1 is not set up but row 2 has the placeholder "Mail". Focus must not
    // fall through to row 2; nothing is selected at all.
    const Case cases[] = {
        {"asked, with a placeholder", true, "Name", true},
        {"asked, the first row not set up", true, "", false},
        {"not asked", false, "Name", false},
    };
    for (const Case& c : cases) {
        InputWorld w;
        Answers a;
        ASSERT_TRUE(w.nav->PushPopupInputText(a.Cb(), "", "", 2, {c.firstPlaceholder, "Mail"}, {}, "OK",
                                              "Cancel", {}, c.active));
        w.StepFrame();
        NativeKeyboardField* first = w.Field(1);
        NativeKeyboardField* second = w.Field(2);
        ASSERT_TRUE(first && second);
        // 0.1 s is still inside the 0.2 s delay. The next step brings the total to 0.3 s, past it,
        // so the field is checked on both sides of the moment of selection.
        w.de.te().StepSeconds(0.1);
        EXPECT_FALSE(first->isEditing()) << c.what << ": not before the delay";
        w.de.te().StepSeconds(0.2);
        EXPECT_EQ(first->isEditing(), c.focused) << c.what;
        EXPECT_EQ(vesko::engine::UiSystem::Current()->keyboard().isOpen(), c.focused) << c.what;
        EXPECT_FALSE(second->isEditing()) << c.what << ": never another row";
    }
}

TEST(PopupInputTextTest, ActiveOnStartOpensNoKeyboardOnceThePopupIsClosed) {
    InputWorld w;
    Answers a;
    ASSERT_TRUE(w.nav->PushPopupInputText(a.Cb(), "", "", 1, {"Name"}, {}, "OK", "Cancel", {}, true));
    w.StepFrame();
    // Only one frame has passed, so the delayed selection is still due when the popup goes. The
    // 0.5 s that follow outlast the delay, and a selection left pending would open the keyboard
    // then.
    w.nav->PopPopup(w.Top(), true);
    w.de.te().StepSeconds(0.5);
    EXPECT_EQ(w.nav->GetPopupCount(), 0);
    EXPECT_FALSE(vesko::engine::UiSystem::Current()->keyboard().isOpen());
}

TEST(PopupInputTextTest, TheCheckBoxStateIsWrittenIntoTheBagOnOKOnlyBeforeTheCallback) {
    struct Case {
        Code code;
        bool initial;
        bool tap;  // the user taps the box once
        bool seen;
    };
    // With OK the callback reads the box as it stands: initially false and tapped gives true. With
    // Cancel it reads the initial value even after a tap: initially false and tapped still gives
    // false, although the box itself shows true.
    const Case cases[] = {
        {Code::OK, false, true, true},      {Code::OK, true, true, false},    {Code::OK, true, false, true},
        {Code::Cancel, false, true, false}, {Code::Cancel, true, true, true},
    };
    for (const Case& c : cases) {
        InputWorld w;
        // Empty until the callback runs, which keeps "never called" apart from "called with
        // false".
        std::optional<bool> seen;
        // The bag is read inside the callback on purpose. A state written only after the call
        // would be missed here, so this is what fixes the order.
        ASSERT_TRUE(w.nav->PushPopupInputTextNCheck(
            [&](Code, std::vector<std::string>, const HParams& a_bag) { seen = a_bag.GetBool("Check"); },
            "Title", "Message", "Remember me", c.initial));
        w.Open();
        EXPECT_TRUE(w.Shown("CheckArea"));
        EXPECT_EQ(w.TextAt("CheckArea/CheckMessage"), "Remember me");
        ToggleButton* box = w.CheckBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->On(), c.initial);
        if (c.tap) {
            EXPECT_TRUE(w.ui.Tap(box->object()));
            EXPECT_EQ(box->On(), !c.initial);
        }
        w.Press(c.code == Code::OK ? "Buttons/BtnOK" : "Buttons/BtnCancel");
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(*seen, c.seen) << "code " << static_cast<int>(c.code) << ", initially " << c.initial;
    }
}

TEST(PopupInputTextTest, EmptyTitleMessageAndCheckMessageHideTheirParts) {
    struct Case {
        std::string title, message, check;
    };
    for (const Case& c : {Case{"", "", ""}, Case{"T", "", "C"}, Case{"", "M", ""}, Case{"T", "M", "C"}}) {
        InputWorld w;
        Answers a;
        ASSERT_TRUE(w.nav->PushPopupInputTextNCheck(a.Cb(), c.title, c.message, c.check));
        w.Open();
        const std::string what = "'" + c.title + "' '" + c.message + "' '" + c.check + "'";
        EXPECT_EQ(w.Shown("TextTitle"), !c.title.empty()) << what;
        EXPECT_EQ(w.Shown("TextMessage"), !c.message.empty()) << what;
        EXPECT_EQ(w.Shown("CheckArea"), !c.check.empty()) << what;
        // The texts are compared for hidden parts too, so an empty argument has to read back as
        // empty and not as some text of the template.
        EXPECT_EQ(w.TextAt("TextTitle"), c.title) << what;
        EXPECT_EQ(w.TextAt("TextMessage"), c.message) << what;
    }
}

TEST(PopupInputTextTest, TheBackKeyClosesWithoutAnAnswer) {
    InputWorld w;
    Answers a;
    ASSERT_TRUE(w.nav->PushPopupInputText(a.Cb(), "Title", "Message", 2, {"A", "B"}));
    w.Open();
    // Taken before the back key, while the popup is still on top. The handle reads null once the
    // popup is gone, where a plain pointer would dangle.
    Ref<HPopup> popup(w.Top());
    w.Back();
    EXPECT_TRUE(a.all.empty());
    EXPECT_EQ(w.nav->GetPopupCount(), 0);
    EXPECT_EQ(popup.Get(), nullptr);
    EXPECT_EQ(w.nav->GetViewCount(), 1) << "the screen below stays";
}

TEST(PopupInputTextTest, AnAlertOpenedFromTheCallbackStaysOpen) {
    for (const Code code : {Code::OK, Code::Cancel}) {
        InputWorld w;
        // The callback pushes a second popup while the first is being answered. If the input popup
        // closed whatever lies on top after calling back, the alert would vanish in its place.
        ASSERT_TRUE(w.nav->PushPopupInputText(
            [&](Code, std::vector<std::string>, const HParams&) { w.nav->PushPopupAlert("Saved"); }, "Title",
            "", 1, {"Name"}));
        w.Open();
        Ref<HPopup> input(w.Top());
        w.Press(code == Code::OK ? "Buttons/BtnOK" : "Buttons/BtnCancel");
        // Lets the alert open before the stack is examined; one popup left and a null input handle
        // mean that the right one was closed.
        w.Open();
        EXPECT_EQ(input.Get(), nullptr) << "the input popup itself is closed";
        ASSERT_EQ(w.nav->GetPopupCount(), 1);
        ASSERT_TRUE(w.TopScript<vesko::PopupAlert>());
        EXPECT_TRUE(w.Top()->object().activeSelf());
        EXPECT_EQ(w.TextAt("TextMessage"), "Saved");
    }
}

TEST(PopupInputTextTest, ABagWithArraysOfTheWrongTypeIsLoggedAndShowsTheTemplate) {
    InputWorld w;
    LogCapture log;
    HParams bag;
    // The count has the right type and still yields two rows. The other four entries do not fit: a
    // number as callback, one string in place of a list, plain strings where optional ones are
    // read, and strings as keyboard numbers. Each is logged once, hence 4.
    bag.SetInt("InputFieldCount", 2)
        .Set("Callback", 42)
        .Set("PlaceHolders", std::string("Name"))
        .Set("Texts", std::vector<std::string>{"Kim"})
        .Set("KeyboardTypes", std::vector<std::string>{"4"});
    ASSERT_TRUE(w.PushTemplate("Popup/PopupInputText", bag));
    w.Open();
    EXPECT_EQ(log.Count("holds a value of another type"), 4);
    EXPECT_EQ(w.ShownRows(), 2);
    EXPECT_EQ(w.Field(1)->placeholder(), "");
    EXPECT_EQ(w.Field(1)->text(), "");
    w.Press("Buttons/BtnOK");
    EXPECT_EQ(w.nav->GetPopupCount(), 0) << "without a usable callback OK only closes";
}

TEST(PopupInputTextTest, TheStockCallsRefuseAMissingCallbackAndReplaceTheDefaultLabels) {
    InputWorld w;
    {
        LogCapture log;
        // Each of the three calls gets an empty callback, answers false and logs one warning,
        // which makes 3.
        EXPECT_FALSE(w.nav->PushPopupInputText({}, "T", "M"));
        EXPECT_FALSE(w.nav->PushPopupInputTextNCheck({}, "T", "M", "Check"));
        EXPECT_FALSE(w.nav->PushPopupInputText2({}, "T", "M"));
        EXPECT_EQ(w.nav->GetPopupCount(), 0) << "nothing is shown";
        EXPECT_EQ(log.Count(vesko::engine::LogLevel::Warning, "no callback"), 3);
    }
    struct Case {
        std::string pos, neg, shownPos, shownNeg;
    };
    // Only the exact texts "OK" and "Cancel" are swapped for the Korean labels. The match is
    // case-sensitive, so "ok" stays, and an empty label stays empty.
    const Case cases[] = {
        {"OK", "Cancel", "완료", "취소"},
        {"Save", "Back", "Save", "Back"},
        {"", "", "", ""},
        {"ok", "cancel", "ok", "cancel"},
    };
    for (const Case& c : cases) {
        for (int call = 0; call < 3; ++call) {
            Answers a;
            bool pushed = false;
            if (call == 0) pushed = w.nav->PushPopupInputText(a.Cb(), "T", "M", 1, {}, {}, c.pos, c.neg);
            if (call == 1)
                pushed =
                    w.nav->PushPopupInputTextNCheck(a.Cb(), "T", "M", "C", true, 1, {}, {}, c.pos, c.neg);
            if (call == 2) pushed = w.nav->PushPopupInputText2(a.Cb(), "T", "M", 1, {}, {}, c.pos, c.neg);
            ASSERT_TRUE(pushed);
            w.Open();
            const std::string buttons = "Buttons/";
            EXPECT_EQ(w.TextAt(buttons + "BtnOK"), c.shownPos) << "call " << call << " '" << c.pos << "'";
            EXPECT_EQ(w.TextAt(buttons + "BtnCancel"), c.shownNeg) << "call " << call << " '" << c.neg << "'";
            // This refers to the parameters held by the popup, so it is read before the button
            // press below closes it.
            const HParams& bag = w.Top()->Params;
            EXPECT_EQ(bag.GetString("PosBtnText"), c.shownPos);
            EXPECT_EQ(bag.GetString("NegBtnText"), c.shownNeg);
            EXPECT_EQ(bag.ContainKey("CheckMessage"), call == 1);
            EXPECT_EQ(w.Top()->object().name(),
                      call == 2 ? "PopupInputText2(Clone)" : "PopupInputText(Clone)");
            w.Press(buttons + "BtnCancel");
            ASSERT_EQ(a.all.size(), 1u);
            EXPECT_EQ(w.nav->GetPopupCount(), 0);
        }
    }
}
