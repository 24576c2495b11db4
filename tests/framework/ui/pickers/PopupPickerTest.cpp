/*
 * Drives the popup picker from the stock push calls through row taps, searches and typed answers
 * to the single answer its callback gets. PickerWorld pushes a picker over a screen, lets it set
 * itself up on the next frame, and reaches its rows and buttons through whichever popup is on top.
 * The item objects are shared between test and picker, so a test reads the picker's effect from
 * its own list, while Answers records what the callback was given. Settings that the setup reads
 * have to be changed between Push and Open.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/data/HParams.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/HSpriteSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/GridLayoutGroup.h"
#include "platform/engine/ui/Input.h"
#include "platform/engine/ui/LayoutElement.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/framework/NavigationFixture.h"
#include "tests/support/framework/WidgetScene.h"

using namespace vesko::test::ui;
using vesko::HNavigation;
using vesko::HParams;
using vesko::HPopup;
using vesko::HScrollItem;
using vesko::PopupPicker;
using Item = PopupPicker::PopupPickerItem;
using ItemList = PopupPicker::ItemList;
using Code = PopupPicker::ResultCode;
using Flags = std::vector<bool>;
using Labels = std::vector<std::string>;

namespace {

// One of the three stock calls.
using PushCall = bool (HNavigation::*)(PopupPicker::CallbackResult, ItemList, int, const std::string&, bool,
                                       int, float);
// The three calls share one signature, so a test can take the call as a table value. Default
// arguments are not part of a member pointer's type, so a call through one of these must pass all
// seven arguments.
constexpr PushCall kPicker = &HNavigation::PushPopupPicker;
constexpr PushCall kPickerFull = &HNavigation::PushPopupPickerFull;
constexpr PushCall kPicker2 = &HNavigation::PushPopupPicker2;

// Numbers the items by their position and checks those whose flag is true. a_checks may be shorter
// than a_labels: the size test comes before the read, so labels {"A", "B"} with checks {true} give
// A checked and B unchecked.
ItemList Items(const Labels& a_labels, const Flags& a_checks = {}) {
    ItemList items;
    for (size_t i = 0; i < a_labels.size(); ++i)
        items.push_back(
            std::make_shared<Item>(static_cast<int>(i), a_labels[i], i < a_checks.size() && a_checks[i]));
    return items;
}

// Copies the Check flags as they are now. The picker writes to the same shared items, so calling
// this again after a tap shows the new state without asking the picker.
Flags Checks(const ItemList& a_items) {
    Flags flags;
    for (const auto& item : a_items) flags.push_back(item->Check);
    return flags;
}

// Active is the search result kept on the item. It is separate from whether the row's object is
// shown, which the search test reads from the rows themselves.
Flags Actives(const ItemList& a_items) {
    Flags flags;
    for (const auto& item : a_items) flags.push_back(item->Active);
    return flags;
}

// Every answer, with the labels of the selection it carried.
struct Answers {
    // The three lists grow together, one entry for each answer, so comparing codes with a
    // one-element list also proves that the callback ran exactly once.
    std::vector<Code> codes;
    std::vector<Labels> selections;
    std::vector<std::string> titles;  // the bag's "Title" as the callback saw it
    // The callback keeps a pointer to this object, so the Answers must stay in place for as long
    // as a picker may still answer. Labels are copied during the call, which keeps a record
    // unchanged when the item is edited later.
    PopupPicker::CallbackResult Callback() {
        return [this](Code a_code, const ItemList& a_sel, const HParams& a_bag) {
            codes.push_back(a_code);
            Labels labels;
            for (const auto& item : a_sel) labels.push_back(item->Label);
            selections.push_back(labels);
            titles.push_back(a_bag.GetString("Title").value_or(""));
        };
    }
};

// A navigation with a screen and the packaged picker templates, in English.
struct PickerWorld : NavWorld {
    // Built before the constructor body runs, so the language is set before anything is pushed.
    // The checks for "Done" and "Cancel" rely on it.
    LanguageScope language{1};
    Answers answers;

    // The template paths have to be set before the first stock call. The pushed "Main" view is the
    // screen below the popups, which lets tests check that closing a picker leaves a view count of
    // 1.
    PickerWorld() {
        nav->_PopupPicker.path = "Popup/PopupPicker";
        nav->_PopupPickerFull.path = "Popup/PopupPickerFull";
        nav->_PopupPicker2.path = "Popup/PopupPicker2";
        nav->PushView(View("Main"));
        Settle();
    }
    // Pushed; set up at the next frame.
    PopupPicker* Push(const ItemList& a_items, int a_nSelectCount = 1, bool a_bUseSearch = false,
                      PushCall a_call = kPicker, int a_nColumnCount = 1, float a_fCellHeight = 0) {
        // Every argument is spelled out because the call goes through a member pointer. The title
        // is fixed to "Pick", the value that the answer and title checks expect.
        const bool pushed = (nav->*a_call)(answers.Callback(), a_items, a_nSelectCount, "Pick", a_bUseSearch,
                                           a_nColumnCount, a_fCellHeight);
        EXPECT_TRUE(pushed);
        // The picker is already there before its first frame, so a caller can still change its
        // fields, bag or layout and then call Open().
        return Picker();
    }
    // The first frame, where the popup sets itself up, and the end of its first list update.
    void Open() {
        // Tests that need the state in the middle of the first list build call StepFrame
        // themselves instead of using this method.
        StepFrame();
        Settle();
    }
    // Pushes and opens in one go, with one column and cell height 0. A test that must change
    // something before the setup uses Push and the other Open instead.
    PopupPicker* Open(const ItemList& a_items, int a_nSelectCount = 1, bool a_bUseSearch = false,
                      PushCall a_call = kPicker) {
        PopupPicker* p = Push(a_items, a_nSelectCount, a_bUseSearch, a_call);
        Open();
        return p;
    }
    // Looks at the top popup each time, so the result follows the stack: null when no popup is
    // open or when the top one is not a picker.
    PopupPicker* Picker() {
        HPopup* top = nav->GetCurPopup();
        return top ? top->GetComponent<PopupPicker>() : nullptr;
    }
    // Rows are found by their place in the scroll list, which matches the item's index. A filtered
    // row keeps its place and is merely inactive. A missing picker or an index past the rows built
    // so far fails the test and gives null.
    HScrollItem* Row(size_t a_index) {
        PopupPicker* p = Picker();
        if (!p || a_index >= p->Scroll->ItemList().size()) {
            ADD_FAILURE() << "no row " << a_index;
            return nullptr;
        }
        return p->Scroll->ItemList()[a_index].Get();
    }
    // The check mark's picture: 0/1 off/on for a single choice, 2/3 for several.
    int Mark(size_t a_index) {
        // Without a row the result is -1, which matches none of the four pictures, so a comparison
        // with expected marks fails instead of crashing.
        HScrollItem* row = Row(a_index);
        return row ? row->object().FindChild("Check")->GetComponent<vesko::HSpriteSelector>()->SelectorIndex
                   : -1;
    }
    // Reads the first a_count rows. The numbers show both the state and the kind of choice: {0, 1}
    // is a single choice with the second row on, {2, 3} the same for several choices.
    std::vector<int> Marks(size_t a_count) {
        std::vector<int> marks;
        for (size_t i = 0; i < a_count; ++i) marks.push_back(Mark(i));
        return marks;
    }
    // Presses the button component directly, so it says nothing about whether a touch would reach
    // the row; tests that care use ui.Tap. The frames afterwards give the list time to show the
    // new marks.
    void TapRow(size_t a_index) {
        if (HScrollItem* row = Row(a_index))
            row->object().FindChild("Button")->GetComponent<Button>()->Press();
        StepFrames(3);
    }
    // Looks the button up by name in the top picker. A missing picker or button is reported as a
    // test failure and gives null, so Press can skip it.
    Button* Btn(const char* a_szName) {
        PopupPicker* p = Picker();
        Button* b = p ? p->Buttons[a_szName] : nullptr;
        if (!b) ADD_FAILURE() << "no button " << a_szName;
        return b;
    }
    // Steps no frame, so the checks that follow see what the press did at once, before the popup
    // has settled.
    void Press(const char* a_szName) {
        if (Button* b = Btn(a_szName)) b->Press();
    }
    // Returns null without failing the test when the row has no field, because plain rows are
    // expected to have none.
    NativeKeyboardField* FieldOf(size_t a_index) {
        HScrollItem* row = Row(a_index);
        Object* field = row ? row->object().Find("Label/InputField") : nullptr;
        return field ? field->GetComponent<NativeKeyboardField>() : nullptr;
    }
    // Selects the field, types, and ends the editing with enter when asked.
    void TypeInto(NativeKeyboardField* a_field, const std::string& a_strText, bool a_bEnter = true) {
        // A fatal assertion leaves just this helper, not the test that called it; it is here so
        // that the lines below do not use a null field.
        ASSERT_NE(a_field, nullptr);
        a_field->Select();
        ui.Type(a_strText);
        // The newline is what ends the editing. Without it the field stays in editing, which the
        // tests for realtime search and for closing during typing need.
        if (a_bEnter) ui.Type("\n");
        StepFrames(3);
    }
    // Needs a picker on top, because the result of Picker() is used directly. A picker without the
    // search mark gives null.
    NativeKeyboardField* SearchField() {
        vesko::HDicMark* mark = Picker()->DicMarks["InputSearch"];
        return mark ? mark->object().GetComponent<NativeKeyboardField>() : nullptr;
    }
    // Sends the real key through the input, so the navigation decides what the back key closes,
    // and then lets the closing finish.
    void Back() {
        ui.Key(KeyCode::Escape);
        Settle();
    }
};

}  // namespace

// Opens each of the three packaged templates with the search asked for, and checks the named
// widgets the picker looks up. A renamed or missing object in a template shows up here first, with
// the template's name in the message.
TEST(PopupPickerTest, EachTemplateHoldsTheWidgetsThePickerUses) {
    struct Case {
        const char* what;
        PushCall call;
        bool grid;
        // Whether the picker fits its layout to a short list. The full-screen template has this
        // off, and its layout test depends on that.
        bool autoResize;
    };
    const Case cases[] = {
        {"sheet", kPicker, false, true},
        {"full screen", kPickerFull, false, false},
        {"grid sheet", kPicker2, true, true},
    };
    for (const Case& c : cases) {
        // A new world for each case, so no popup or answer of one template reaches the next.
        PickerWorld w;
        // Installed before the popup opens, because the check further down wants real pictures
        // behind all four mark states and not just four entries.
        vesko::engine::InstallPackagedSpriteLoader(w.engine());
        PopupPicker* p = w.Open(Items({"One", "Two"}), 1, true, c.call);
        ASSERT_NE(p, nullptr) << c.what;
        EXPECT_EQ(p->UseAutoResize, c.autoResize) << c.what;
        EXPECT_FALSE(p->UseRealtimeSearch) << c.what;
        ASSERT_NE(p->Texts["TextTitle"], nullptr) << c.what;
        EXPECT_EQ(p->Texts["TextTitle"]->text(), "Pick") << c.what;
        ASSERT_NE(p->Images["Search"], nullptr) << c.what;
        EXPECT_TRUE(p->Images["Search"]->object().activeSelf()) << c.what << ": asked for";
        EXPECT_NE(p->DicMarks["LayoutRoot"], nullptr) << c.what;
        EXPECT_NE(w.SearchField(), nullptr) << c.what << ": the search is a native-keyboard field";
        for (const char* name : {"BtnSearch", "BtnClose", "BtnCancel", "BtnDone"})
            EXPECT_NE(p->Buttons[name], nullptr) << c.what << ": " << name;
        EXPECT_EQ(w.ui.TextOf(p->Buttons["BtnDone"]->object()), "Done") << c.what;
        EXPECT_EQ(w.ui.TextOf(p->Buttons["BtnCancel"]->object()), "Cancel") << c.what;

        const vesko::ScrollRectFaster* view = p->Scroll->scrollRect.Get();
        ASSERT_NE(view, nullptr) << c.what;
        EXPECT_EQ(view->content()->object().GetComponent<GridLayoutGroup>() != nullptr, c.grid) << c.what;
        // The one custom scroll item is the template for text-field rows; the ordinary row
        // template is held separately in ScrollItemObj.
        ASSERT_EQ(p->Scroll->CustomScrollItems.size(), 1u) << c.what;
        EXPECT_NE(p->Scroll->CustomScrollItems[0]->GetComponent<NativeKeyboardField>(), nullptr) << c.what;
        ASSERT_EQ(p->Scroll->ItemList().size(), 2u) << c.what;
        Object& row = w.Row(1)->object();
        EXPECT_EQ(w.ui.TextOf(*row.FindChild("Label")), "Two") << c.what;
        EXPECT_NE(row.FindChild("Button")->GetComponent<Button>(), nullptr) << c.what;
        auto* check = row.FindChild("Check")->GetComponent<vesko::HSpriteSelector>();
        ASSERT_NE(check, nullptr) << c.what;
        // Two pictures for a single choice and two for several: indexes 0 and 1, then 2 and 3.
        ASSERT_EQ(check->SourceSprites.size(), 4u) << c.what;
        for (int i = 0; i < 4; ++i)
            EXPECT_NE(check->SpriteAt(i), nullptr) << c.what << ": packaged sprite " << i;
        // Goes through the input rather than Press, so something lying over the row would make it
        // fail. Two rows and one choice then give the marks {0, 1}.
        EXPECT_TRUE(w.ui.Tap(*row.FindChild("Button"))) << c.what << ": a real tap reaches the row";
        w.StepFrames(2);
        EXPECT_EQ(w.Marks(2), (std::vector<int>{0, 1})) << c.what;
    }
}

// Opening with more checked items than a single choice allows changes the caller's items: {true,
// false, true} becomes {true, false, false}. After that the choice can move but cannot be taken
// away by a tap.
TEST(PopupPickerTest, ASingleChoiceKeepsTheFirstCheckedItemAndMovesWithTheTap) {
    PickerWorld w;
    ItemList items = Items({"A", "B", "C"}, {true, false, true});
    w.Open(items);
    EXPECT_EQ(Checks(items), (Flags{true, false, false})) << "the second checked item is unchecked";
    EXPECT_EQ(w.Marks(3), (std::vector<int>{1, 0, 0}));
    ASSERT_EQ(w.Picker()->m_selItems.size(), 1u);
    // Compares pointers, so the selection has to hold the caller's own item and not a copy with
    // the same label.
    EXPECT_EQ(w.Picker()->m_selItems[0], items[0]);

    w.TapRow(1);
    EXPECT_EQ(Checks(items), (Flags{false, true, false}));
    EXPECT_EQ(w.Marks(3), (std::vector<int>{0, 1, 0}));
    // A second tap on the checked row must not uncheck it, or a single choice could end up empty
    // through taps.
    w.TapRow(1);
    EXPECT_EQ(Checks(items), (Flags{false, true, false})) << "tapping the checked item keeps it";

    // No frame is stepped after the press: the answer has arrived and the popup has left the count
    // by the time the press returns.
    w.Press("BtnDone");
    EXPECT_EQ(w.answers.codes, std::vector<Code>{Code::OK});
    EXPECT_EQ(w.answers.selections, std::vector<Labels>{{"B"}});
    EXPECT_EQ(w.answers.titles, Labels{"Pick"}) << "the popup's bag goes with the answer";
    EXPECT_EQ(w.nav->GetPopupCount(), 0);
}

// With a limit of 3, taps beyond the limit are ignored instead of pushing out an older choice.
// Room appears only when a checked row is tapped again.
TEST(PopupPickerTest, SeveralChoicesStopAtTheSelectCountUntilOneIsUnchecked) {
    PickerWorld w;
    ItemList items = Items({"A", "B", "C", "D", "E"});
    w.Open(items, 3);
    EXPECT_EQ(w.Marks(5), (std::vector<int>{2, 2, 2, 2, 2})) << "the boxes of several choices";
    // Tapped as E, A, C on purpose, out of list order, so that an answer built in tap order would
    // differ from one built in list order.
    for (size_t i : {4u, 0u, 2u}) {
        ASSERT_TRUE(w.ui.Tap(*w.Row(i)->object().FindChild("Button")));
        w.StepFrames(2);
    }
    EXPECT_EQ(Checks(items), (Flags{true, false, true, false, true}));
    EXPECT_EQ(w.Marks(5), (std::vector<int>{3, 2, 3, 2, 3}));

    w.TapRow(1);
    EXPECT_EQ(Checks(items), (Flags{true, false, true, false, true})) << "a fourth row does not react";
    EXPECT_EQ(w.Mark(1), 2);

    // Tapping C unchecks it and leaves A and E, so D fits as the third choice. The next tap on B
    // finds the selection full again.
    w.TapRow(2);
    w.TapRow(3);
    EXPECT_EQ(Checks(items), (Flags{true, false, false, true, true})) << "unchecking frees a slot";
    w.TapRow(1);
    EXPECT_EQ(Checks(items), (Flags{true, false, false, true, true}));

    w.Press("BtnDone");
    EXPECT_EQ(w.answers.selections, (std::vector<Labels>{{"A", "D", "E"}})) << "in list order";
}

// Covers taps that arrive before the rows are all there. They must be handled in the order they
// came, each against the selection left by the one before.
TEST(PopupPickerTest, TapsWhileTheListIsStillBuiltCountAgainstTheLimitInTheirOrder) {
    PickerWorld w;
    ItemList items = Items(Labels(25, "Row"));
    // Push with a single frame instead of Open: 25 rows at ten a frame need at least three frames,
    // so the build is still under way after the first.
    w.Push(items, 2);
    w.StepFrame();
    ASSERT_TRUE(w.Picker()->Scroll->IsListUpdating()) << "ten rows a frame: the first build still runs";
    // Rows 0 to 2 belong to the first ten and already exist. With a limit of 2, rows 2 and 1 take
    // the slots and row 0 comes too late; handling them in list order would wrongly choose rows 0
    // and 1.
    for (size_t i : {2u, 1u, 0u}) w.Row(i)->object().FindChild("Button")->GetComponent<Button>()->Press();
    w.Settle();
    Flags expected(items.size(), false);
    expected[1] = expected[2] = true;
    EXPECT_EQ(Checks(items), expected) << "the third tap came with the selection full";
    EXPECT_EQ(w.Marks(3), (std::vector<int>{2, 3, 3}));
}

// Leaving without Done puts the items' checks back to what they were at opening, while the
// callback still hears which items were selected at that moment.
TEST(PopupPickerTest, CancelCloseAndTheBackKeyRestoreTheChecksAndAnswerCancelOnce) {
    enum class How { Cancel, Close, BackKey };
    for (How how : {How::Cancel, How::Close, How::BackKey}) {
        PickerWorld w;
        // A second popup underneath shows that each way out closes the picker alone and not the
        // rest of the stack.
        w.nav->PushPopup(w.Popup("Below"));
        w.Settle();
        ItemList items = Items({"A", "B", "C", "D"}, {false, true, false, true});
        w.Open(items, 3);
        // B and D are checked at the start. Tapping A adds it as the third of three, and tapping B
        // removes it, leaving A and D; both the restored checks and the reported selection
        // therefore differ from a plain copy of each other.
        w.TapRow(0);
        w.TapRow(1);
        ASSERT_EQ(Checks(items), (Flags{true, false, false, true}));
        if (how == How::Cancel) w.Press("BtnCancel");
        if (how == How::Close) w.Press("BtnClose");
        if (how == How::BackKey) w.Back();
        w.Settle();
        const int n = static_cast<int>(how);
        // Compared after settling, so a second answer given during the closing frames would show
        // up as an extra code.
        EXPECT_EQ(w.answers.codes, std::vector<Code>{Code::Cancel}) << n;
        EXPECT_EQ(Checks(items), (Flags{false, true, false, true})) << n << ": the checks at opening";
        EXPECT_EQ(w.answers.selections, (std::vector<Labels>{{"A", "D"}}))
            << n << ": the selection as it stood";
        EXPECT_EQ(w.nav->GetPopupCount(), 1) << n << ": the popup below stays";
        EXPECT_EQ(w.nav->GetViewCount(), 1) << n;
        HPopup* top = w.nav->GetCurPopup();
        ASSERT_NE(top, nullptr) << n;
        EXPECT_EQ(top->object().name(), "Below") << n;
    }
}

// Done has closed the picker, but its object may still receive the back key in the same frame.
// That key must neither answer a second time nor fall through to the screen below.
TEST(PopupPickerTest, DoneAndTheBackKeyInTheSameFrameAnswerOnce) {
    PickerWorld w;
    PopupPicker* p = w.Open(Items({"A", "B"}));
    // A Ref reads as null once its object is destroyed, and keeps the popup within reach after it
    // has left the navigation's stack.
    Ref<HPopup> popup(p->ViewComponent.Get());
    w.TapRow(1);
    w.Press("BtnDone");
    // The handler is called by hand first to check its return value; the real key then runs the
    // whole path through the navigation.
    EXPECT_FALSE(popup->OnBtnEscape()) << "the back-key handler lets the navigation pop nothing";
    w.ui.Key(KeyCode::Escape);
    w.Settle();
    EXPECT_EQ(w.answers.codes, std::vector<Code>{Code::OK});
    EXPECT_EQ(w.nav->GetViewCount(), 1);
    EXPECT_EQ(w.nav->GetPopupCount(), 0);
}

// The labels hold "ab" in the middle, in capitals, at the end, at the start and not at all. Only
// the capitals and "q" must drop out, which shows a substring match that respects case.
TEST(PopupPickerTest, TheSearchShowsTheRowsWhoseLabelHoldsTheTextCaseSensitively) {
    PickerWorld w;
    ItemList items = Items({"xaby", "AB", "cab", "abc", "q"});
    PopupPicker* p = w.Open(items, 1, true);
    NativeKeyboardField* field = w.SearchField();
    ASSERT_NE(field, nullptr);
    // Reads the rows and not the items, so the test also notices when the filter has marked an
    // item but its row was not updated.
    auto rowsShown = [&] {
        Flags shown;
        for (size_t i = 0; i < items.size(); ++i) shown.push_back(w.Row(i)->object().activeSelf());
        return shown;
    };

    field->Select();
    w.ui.Type("ab");
    EXPECT_EQ(Actives(items), (Flags{true, true, true, true, true})) << "not before the editing ends";
    w.ui.Type("\n");
    // The loading popup is up as soon as the editing ends, and has to be gone again once the rows
    // are bound.
    EXPECT_TRUE(w.nav->IsShowPopupLoading()) << "while the rows are bound again";
    w.StepFrames(3);
    EXPECT_FALSE(w.nav->IsShowPopupLoading());
    EXPECT_EQ(Actives(items), (Flags{true, false, true, true, false}));
    EXPECT_EQ(rowsShown(), (Flags{true, false, true, true, false}));

    // The field still holds "ab", so two backspaces empty it and the newline starts a search for
    // the empty text.
    w.TypeInto(field, "\b\b");
    EXPECT_EQ(rowsShown(), (Flags{true, true, true, true, true})) << "an empty text shows every row";

    // Setting the text neither edits nor ends editing, so the previous result stays. Pressing the
    // search button then finds "c" in "cab" and "abc".
    field->SetText("c");
    w.StepFrames(2);
    EXPECT_EQ(Actives(items), (Flags{true, true, true, true, true})) << "a change alone searches nothing";
    w.Press("BtnSearch");
    w.StepFrames(3);
    EXPECT_EQ(rowsShown(), (Flags{false, false, true, true, false}))
        << "the button searches the field's text";
    EXPECT_EQ(p->Params.GetString("Title"), "Pick");
}

// The same typing as in the ordinary search, but without the closing newline: the filter must
// follow the text while the field is still being edited.
TEST(PopupPickerTest, ARealtimeSearchFiltersAsTheTextChanges) {
    PickerWorld w;
    ItemList items = Items({"xaby", "AB", "cab"});
    PopupPicker* p = w.Push(items, 1, true);
    // Changed after the push and before the first frame, so the flag is in place when the popup
    // sets itself up.
    p->UseRealtimeSearch = true;
    w.Open();
    w.TypeInto(w.SearchField(), "AB", false);
    EXPECT_EQ(Actives(items), (Flags{false, true, false}));
}

// A text-field row has no tap of its own to choose it: ending the editing with text in it checks
// the row, and ending it empty unchecks it. The typed text becomes the item's label and so the
// answer.
TEST(PopupPickerTest, TypedTextChecksATextFieldRowAndAnEmptyTextUnchecksIt) {
    PickerWorld w;
    ItemList items = Items({"A", "B"}, {true, false});
    HParams extra;
    extra.SetString("Placeholder", "Other");
    // The extra bag travels with the item, and the row takes the field's placeholder from its
    // "Placeholder" key.
    items.push_back(std::make_shared<Item>(2, "", false, extra, Item::PopupPickerItemType::InputField));
    w.Open(items);

    Object* label = w.Row(2)->object().FindChild("Label");
    NativeKeyboardField* field = w.FieldOf(2);
    ASSERT_NE(field, nullptr) << "the text-field part sits on the label";
    EXPECT_EQ(field->placeholder(), "Other");
    EXPECT_FALSE(label->GetComponent<Text>()->enabled()) << "the field shows instead of the label";
    auto* element = label->GetComponent<LayoutElement>();
    ASSERT_NE(element, nullptr);
    EXPECT_FLOAT_EQ(element->minHeight(), 100) << "the text-field template's height";
    EXPECT_FLOAT_EQ(element->preferredHeight(), 100);
    EXPECT_EQ(w.FieldOf(0), nullptr) << "plain rows get none";
    EXPECT_TRUE(w.ui.Tap(field->object())) << "the field takes taps, not the row's button";
    EXPECT_TRUE(field->isEditing());
    // Starting to type must not cost the user the present choice, so A stays checked until a text
    // has been entered.
    EXPECT_EQ(Checks(items), (Flags{true, false, false})) << "a tap on the field is no tap on the row";

    w.ui.Type("Hello\n");
    w.StepFrames(3);
    EXPECT_EQ(items[2]->Label, "Hello");
    EXPECT_EQ(Checks(items), (Flags{false, false, true})) << "with one choice the typed row takes it";
    EXPECT_EQ(w.Marks(3), (std::vector<int>{0, 0, 1}));

    // Five backspaces remove "Hello". The row loses its check, and A, which it replaced, does not
    // come back, so nothing is selected.
    w.TypeInto(field, "\b\b\b\b\b");
    EXPECT_EQ(items[2]->Label, "");
    EXPECT_EQ(Checks(items), (Flags{false, false, false}));
    EXPECT_EQ(w.Mark(2), 0);

    // The answer carries the label typed last, which shows that the item is read when Done is
    // pressed.
    w.TypeInto(field, "Mine");
    w.Press("BtnDone");
    EXPECT_EQ(w.answers.selections, std::vector<Labels>{{"Mine"}});
}

// The column count is held between 1 and 2, and counts only where the template has a grid. The
// positions of three rows then show whether the list really lies in that many columns.
TEST(PopupPickerTest, AGridTakesOneOrTwoColumnsAndSizesItsCells) {
    struct Case {
        PushCall call;
        int columnCount;
        float cellHeight;
        int columns;
        bool grid;
        float cellWidth;      // (1080 - 24 x (columns - 1) - 36 - 36) / columns
        float cellHeightSet;  // the grid's own: two lines of label
    };
    // Two columns: (1080 - 24 - 72) / 2 = 492. One column: 1080 - 72 = 1008. A count of 3 becomes
    // 2 and 0 becomes 1; a cell height of 0 keeps the grid's own 176, while 200 is taken as given.
    // The plain sheet stays at one column although 2 were asked for.
    const Case cases[] = {
        {kPicker2, 3, 0, 2, true, 492, 176},  {kPicker2, 2, 200, 2, true, 492, 200},
        {kPicker2, 1, 0, 1, true, 1008, 176}, {kPicker2, 0, 0, 1, true, 1008, 176},
        {kPicker, 2, 0, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        PickerWorld w;
        PopupPicker* p = w.Push(Items({"A", "B", "C"}), 1, false, c.call, c.columnCount, c.cellHeight);
        w.Open();
        const std::string what =
            std::to_string(c.columnCount) + (c.grid ? " with a grid" : " without a grid");
        EXPECT_EQ(p->ColumnCount(), c.columns) << what;
        auto* grid = p->Scroll->scrollRect->content()->object().GetComponent<GridLayoutGroup>();
        ASSERT_EQ(grid != nullptr, c.grid) << what;
        if (grid) {
            EXPECT_FLOAT_EQ(grid->cellSize().x, c.cellWidth) << what;
            EXPECT_FLOAT_EQ(grid->cellSize().y, c.cellHeightSet) << what;
        }
        const Vec3 first = RectTransform::Of(w.Row(0)->object())->localPosition();
        const Vec3 second = RectTransform::Of(w.Row(1)->object())->localPosition();
        const Vec3 third = RectTransform::Of(w.Row(2)->object())->localPosition();
        // In two columns the second cell starts one cell and one gap to the right, 492 + 24 = 516,
        // and the third goes back to the first column, a line lower.
        if (c.columns == 2) {
            EXPECT_FLOAT_EQ(second.y, first.y) << what << ": side by side";
            EXPECT_FLOAT_EQ(second.x - first.x, c.cellWidth + 24) << what;
            EXPECT_FLOAT_EQ(third.x, first.x) << what << ": the next line";
        } else {
            EXPECT_FLOAT_EQ(second.x, first.x) << what << ": one column";
            EXPECT_LT(second.y, first.y) << what;
        }
        EXPECT_LT(third.y, first.y) << what;
    }
}

// A list shorter than its view moves the sheet down by the unused height and needs no scrolling.
// The rows must be laid out before that height is known, so the sheet waits out of sight until it
// has been measured.
TEST(PopupPickerTest, AShortListLowersTheLayoutByItsFreeHeightAndStopsScrolling) {
    struct Case {
        int rows;
        float rowHeight;
        float shift;  // 300 - (rows x height + 15) when that is not negative
        bool scrolls;
    };
    // One row: 300 - (100 + 15) = 185. Three rows of 95: 300 - (285 + 15) = 0, which still counts
    // as fitting, so nothing moves but scrolling stops. Four rows: 300 - 415 is negative, so the
    // layout stays put and scrolls.
    const Case cases[] = {{1, 100, 185, false}, {3, 95, 0, false}, {4, 100, 0, true}};
    for (const Case& c : cases) {
        PickerWorld w;
        Labels labels(static_cast<size_t>(c.rows), "Row");
        PopupPicker* p = w.Push(Items(labels));
        // A 300 high view and rows of the case's height, as a template would have them.
        Object& list = p->Scroll->object();
        // Minimum, preferred and actual height are all set before the first frame, so the view
        // measures 300 whichever of them the layout goes by.
        list.GetComponent<LayoutElement>()->SetMinHeight(300);
        list.GetComponent<LayoutElement>()->SetPreferredHeight(300);
        RectTransform::Of(list)->SetSizeDelta({0, 300});
        auto* rowElement = p->Scroll->ScrollItemObj->GetComponent<LayoutElement>();
        rowElement->SetMinHeight(c.rowHeight);
        rowElement->SetPreferredHeight(c.rowHeight);
        RectTransform* root = RectTransform::Of(*p->object().Find("Canvas/Body/LayoutRoot"));
        // Taken before the first frame, because the picker moves the root sideways during its
        // setup; the final position is compared with this one.
        const Vec3 before = root->localPosition();

        w.StepFrame();
        EXPECT_FLOAT_EQ(root->localPosition().x, PopupPicker::kOutOfSight)
            << c.rows << ": out of sight meanwhile";
        w.Settle();
        EXPECT_TRUE(p->m_bResizCheckEnd);
        EXPECT_FLOAT_EQ(p->Scroll->scrollRect->content()->rect().height, c.rows * c.rowHeight) << c.rows;
        EXPECT_FLOAT_EQ(root->localPosition().x, before.x) << c.rows;
        // Y grows upwards here, so lowering the sheet means subtracting the free height, while x
        // must be back at its old value.
        EXPECT_FLOAT_EQ(root->localPosition().y, before.y - c.shift) << c.rows;
        EXPECT_EQ(p->Scroll->scrollRect->enabled(), c.scrolls) << c.rows;
    }
}

// The counterpart to the short-list test: one row leaves plenty of free height, yet with auto
// resize off the layout neither hides, moves nor loses its scrolling.
TEST(PopupPickerTest, TheFullScreenPickerKeepsItsLayout) {
    PickerWorld w;
    PopupPicker* p = w.Push(Items({"A"}), 1, false, kPickerFull);
    RectTransform* root = RectTransform::Of(*p->object().Find("Canvas/Body/LayoutRoot"));
    const Vec3 before = root->localPosition();
    w.StepFrame();
    EXPECT_FLOAT_EQ(root->localPosition().x, before.x) << "never out of sight";
    w.Settle();
    EXPECT_FLOAT_EQ(root->localPosition().y, before.y);
    EXPECT_TRUE(p->Scroll->scrollRect->enabled());
    EXPECT_EQ(p->Scroll->ItemList().size(), 1u);
}

// An open picker switches UseFlexibleFrameRate off, and each of five ways of closing must switch
// it on again. It must happen once per picker, because a late second time would disturb the next
// picker.
TEST(PopupPickerTest, TheFlexibleFrameRateComesBackOnceWhicheverWayThePopupCloses) {
    enum class How { Done, BackKey, PopPopupAll, PopAll, EngineDestroy };
    for (How how : {How::Done, How::BackKey, How::PopPopupAll, How::PopAll, How::EngineDestroy}) {
        const int n = static_cast<int>(how);
        PickerWorld w;
        PopupPicker* first = w.Open(Items({"A"}));
        Ref<HPopup> popup(first->ViewComponent.Get());
        EXPECT_FALSE(w.nav->UseFlexibleFrameRate) << n << ": off while the picker is open";
        switch (how) {
            case How::Done:
                w.Press("BtnDone");
                break;
            case How::BackKey:
                w.Back();
                break;
            case How::PopPopupAll:
                w.nav->PopPopupAll();
                break;
            case How::PopAll:
                w.nav->PopAll();
                break;
            // Destroys the object without telling the navigation, so the flag can come back only
            // through the picker's own end.
            case How::EngineDestroy:
                Object::Destroy(&popup->object());
                w.StepFrame();
                break;
        }
        EXPECT_TRUE(w.nav->UseFlexibleFrameRate) << n;
        // Only Done and the back key are the user's decision and give an answer; when code removes
        // the popup the callback stays silent.
        EXPECT_EQ(w.answers.codes.size(), how == How::Done || how == How::BackKey ? 1u : 0u) << n;

        // The next picker opens while the first may not be destroyed yet. If the end of the first
        // switched the flag on again, it would be on here although the second picker is still
        // open.
        w.Open(Items({"B"}));
        EXPECT_FALSE(w.nav->UseFlexibleFrameRate) << n;
        w.Settle();
        w.StepFrames(2);
        EXPECT_EQ(popup.Get(), nullptr) << n << ": the first picker is gone";
        EXPECT_FALSE(w.nav->UseFlexibleFrameRate) << n << ": its end does not switch it on a second time";
        w.Press("BtnDone");
        EXPECT_TRUE(w.nav->UseFlexibleFrameRate) << n;
    }
}

// Closing also ends the editing in the focused field. That end must not be taken for a finished
// entry, or it would check a row or start a search on a popup that is going away.
TEST(PopupPickerTest, EditingThatEndsBecauseThePopupClosesChangesNothing) {
    {
        // The back key while a free answer is being typed.
        PickerWorld w;
        ItemList items = Items({"A"}, {true});
        items.push_back(
            std::make_shared<Item>(1, "", false, HParams(), Item::PopupPickerItemType::InputField));
        w.Open(items);
        // Typed without the newline, so "Hel" is in the field but has not reached the item when
        // the back key closes the picker.
        w.TypeInto(w.FieldOf(1), "Hel", false);
        ASSERT_TRUE(w.FieldOf(1)->isEditing());
        w.Back();
        EXPECT_EQ(w.answers.codes, std::vector<Code>{Code::Cancel});
        EXPECT_EQ(Checks(items), (Flags{true, false})) << "still the checks at opening";
        EXPECT_EQ(items[1]->Label, "");
    }
    {
        // Another screen closes the picker while a search text is being typed.
        PickerWorld w;
        ItemList items = Items({"A", "B"});
        PopupPicker* p = w.Open(items, 1, true);
        w.TypeInto(w.SearchField(), "x", false);
        // Closed by code and not by the user, so no answer is expected. A search for "x" matches
        // neither A nor B, so if one had run, both items would be inactive.
        w.nav->PopPopup(p->ViewComponent.Get());
        EXPECT_FALSE(w.nav->IsShowPopupLoading());
        EXPECT_EQ(Actives(items), (Flags{true, true})) << "no search ran";
        EXPECT_TRUE(w.answers.codes.empty());
    }
}

// A search asked for during the first build shows its loading popup and waits. If the picker is
// destroyed before the search can finish, the loading popup still has to be taken down.
TEST(PopupPickerTest, ALoadingPopupOfASearchDoesNotOutliveThePicker) {
    PickerWorld w;
    PopupPicker* p = w.Push(Items(Labels(25, "Row")), 1, true);
    // One frame builds only part of the 25 rows, which keeps the search waiting when the button is
    // pressed.
    w.StepFrame();
    ASSERT_TRUE(p->Scroll->IsListUpdating()) << "the search waits for the first build";
    w.SearchField()->SetText("A");
    w.Press("BtnSearch");
    ASSERT_TRUE(w.nav->IsShowPopupLoading());
    Object::Destroy(&p->object());
    w.StepFrames(4);
    EXPECT_FALSE(w.nav->IsShowPopupLoading());
}

// Runs each stock call against five inputs it must refuse, each with one warning and no popup, and
// then checks that good arguments arrive in the popup's bag unchanged.
TEST(PopupPickerTest, TheStockCallsFillTheBagAndRefuseWhatThePickerCannotShow) {
    const PushCall calls[] = {kPicker, kPickerFull, kPicker2};
    const char* names[] = {"PushPopupPicker", "PushPopupPickerFull", "PushPopupPicker2"};
    struct Refusal {
        const char* why;
        bool callback;
        ItemList items;
        int selectCount;
    };
    // The reason is the exact text expected after the call's name in the warning, as in
    // "PushPopupPicker: no callback". A null entry is refused even when the other items are good.
    const Refusal refusals[] = {
        {"no callback", false, Items({"A"}), 1},
        {"a select count below 1", true, Items({"A"}), 0},
        {"a select count below 1", true, Items({"A"}), -2},
        {"an empty item list", true, {}, 1},
        {"a missing item in the list", true, ItemList{std::make_shared<Item>(0, "A", false), nullptr}, 1},
    };
    for (size_t k = 0; k < 3; ++k) {
        for (const Refusal& r : refusals) {
            PickerWorld w;
            LogCapture log;
            // A default-built callback is empty, which stands for a caller that passes none.
            PopupPicker::CallbackResult cb =
                r.callback ? w.answers.Callback() : PopupPicker::CallbackResult();
            EXPECT_FALSE((w.nav->*calls[k])(cb, r.items, r.selectCount, "T", false, 1, 0))
                << names[k] << r.why;
            EXPECT_EQ(w.nav->GetPopupCount(), 0) << names[k] << r.why;
            EXPECT_EQ(log.Count(LogLevel::Warning, std::string(names[k]) + ": " + r.why), 1)
                << names[k] << r.why;
        }
        PickerWorld w;
        ItemList items = Items({"A", "B"});
        ASSERT_TRUE((w.nav->*calls[k])(w.answers.Callback(), items, 2, "Title", true, 2, 120.5f)) << names[k];
        const HParams& bag = w.nav->GetCurPopup()->Params;
        EXPECT_EQ(bag.GetInt("SelectCount"), 2);
        EXPECT_EQ(bag.GetInt("ColumnCount"), 2);
        EXPECT_FLOAT_EQ(bag.GetFloat("CellHeight"), 120.5f);
        EXPECT_EQ(bag.GetString("Title"), "Title");
        EXPECT_TRUE(bag.GetBool("UseSearch"));
        ASSERT_NE(bag.TryGet<ItemList>("ListItems"), nullptr);
        // Comparing vectors of shared pointers compares the pointers, so equality means the same
        // item objects, which is what lets a caller see the checks change.
        EXPECT_EQ(*bag.TryGet<ItemList>("ListItems"), items) << "the caller's own items";
        EXPECT_NE(bag.TryGet<PopupPicker::CallbackResult>("Callback"), nullptr);

        // Called while the first popup is still open, so a reused instance would leave the count
        // at 1.
        ASSERT_TRUE((w.nav->*calls[k])(w.answers.Callback(), items, 1, "Select", false, 1, 0));
        EXPECT_EQ(w.nav->GetPopupCount(), 2) << "every call makes a fresh instance";
    }
    PickerWorld w;
    // Called by name and not through a pointer, since that is the only way the default arguments
    // come into play: title "Select", one choice, one column, cell height 0 and no search.
    ASSERT_TRUE(w.nav->PushPopupPicker(w.answers.Callback(), Items({"A"})));
    const HParams& bag = w.nav->GetCurPopup()->Params;
    EXPECT_EQ(bag.GetString("Title"), "Select");
    EXPECT_EQ(bag.GetInt("SelectCount"), 1);
    EXPECT_EQ(bag.GetInt("ColumnCount"), 1);
    EXPECT_FLOAT_EQ(bag.GetFloat("CellHeight"), 0);
    EXPECT_FALSE(bag.GetBool("UseSearch"));
}

// The picker must cope with an empty callback. Closing still follows the usual rule for the
// checks: Done keeps them and Cancel restores them.
TEST(PopupPickerTest, WithoutACallbackDoneAndCancelOnlyClose) {
    for (const char* button : {"BtnDone", "BtnCancel"}) {
        PickerWorld w;
        ItemList items = Items({"A", "B"});
        PopupPicker* p = w.Push(items);
        // The stock call refuses an empty callback, so a good one is pushed and then replaced in
        // the bag before the first frame sets the popup up.
        p->ViewComponent->Params.Set("Callback", PopupPicker::CallbackResult());
        w.Open();
        w.TapRow(1);
        w.Press(button);
        EXPECT_EQ(w.nav->GetPopupCount(), 0) << button;
        EXPECT_EQ(items[1]->Check, std::string(button) == "BtnDone") << button;
    }
}
