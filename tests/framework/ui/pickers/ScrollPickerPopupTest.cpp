/*
 * Tests the wheel picker popup from push to answer. A test hands columns to a navigation world,
 * opens the popup, moves wheels or types into the field, then presses a button and compares what
 * the recorded callback received with the columns it still holds. Columns are shared objects, so
 * the popup's writes show up in the caller's copies, and several checks depend on when a write
 * happens relative to the callback. Further tests cover the layout of the row, empty or absent
 * columns, destruction before set-up has finished, and the parameter bag the stock call fills.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/data/HParams.h"
#include "framework/ui/animation/HFrameMarker.h"
#include "framework/ui/pickers/MassiveScrollPicker.h"
#include "framework/ui/pickers/PopupScrollPicker.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/engine/ui/Input.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/PickerScrollRect.h"
#include "platform/engine/ui/StringPickerItem.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/framework/PopupWorld.h"

using namespace vesko::test::ui;
using vesko::HParams;
using vesko::HPopup;
using vesko::MassiveScrollPicker;
using vesko::PopupScrollPicker;
using vesko::engine::PickerScrollRect;
using vesko::engine::StringPickerItem;

namespace {

using Column = PopupScrollPicker::ColumnItem;
using Columns = PopupScrollPicker::ColumnItems;
using Code = PopupScrollPicker::ResultCode;

// The index is stored unchecked, so a test can start a column out of range, such as 15 with ten
// entries, and watch what the popup makes of it.
std::shared_ptr<Column> MakeColumn(std::vector<std::string> a_items, int a_nSelected,
                                   std::string a_strUnit = "") {
    auto c = std::make_shared<Column>();
    c->ListItems = std::move(a_items);
    c->SelectedIndex = a_nSelected;
    c->UnitString = std::move(a_strUnit);
    return c;
}

// Entry i reads a_nFrom + i: Numbers(35, 8) runs from "35" to "42", so index 4 reads "39".
std::vector<std::string> Numbers(int a_nFrom, int a_nCount) {
    std::vector<std::string> out;
    for (int i = 0; i < a_nCount; ++i) out.push_back(std::to_string(a_nFrom + i));
    return out;
}

// What the callback was handed, and what the caller's own columns read at that moment.
struct Answer {
    int calls = 0;
    Code code = Code::OK;
    // A placeholder no answer uses, so that an empty text handed over by Cancel can be told from a
    // callback that never ran.
    std::string text = "<none>";
    Columns handed;
    // Plain integers copied during the callback. The pointers in "handed" would show later writes
    // as well, and so could not prove what was set at that moment.
    std::vector<int> callersIndices;
};

// A navigation with a screen and the packaged wheel picker template.
struct PickerWorld : PopupWorld {
    PickerWorld() { nav->_PopupScrollPicker.path = "Popup/PopupScrollPicker"; }
    PopupScrollPicker* Script() { return TopScript<PopupScrollPicker>(); }
    // Gives null when no picker is on top, when it has no wheels object, or when the column lies
    // past the last wheel. Middle turns that into a text; tests that dereference the result
    // directly need an opened popup and a valid column.
    PickerScrollRect* Wheel(size_t a_nColumn) {
        PopupScrollPicker* s = Script();
        if (!s || !s->m_picker || a_nColumn >= s->m_picker->_PickerScrollRect.size()) return nullptr;
        return s->m_picker->_PickerScrollRect[a_nColumn].Get();
    }
    // The text of the entry in the middle of the wheel.
    std::string Middle(size_t a_nColumn) {
        PickerScrollRect* wheel = Wheel(a_nColumn);
        if (!wheel) return "<no wheel>";
        // Entries are matched by their own index and not by their place in the visible list, so
        // the order of that list does not matter.
        for (StringPickerItem* item : wheel->VisibleItems())
            if (item->index() == wheel->lastSelectedIndex()) return item->text();
        return "<none>";
    }
    // Records the answer and, at that moment, the caller's columns.
    PopupScrollPicker::CallbackResult Recorder(Answer& a_answer, const Columns& a_callers) {
        // The answer is captured by reference and must outlive every call of the callback. The
        // columns are captured by value, but that copies only the shared pointers, so the loop
        // below reads the caller's live objects.
        return [&a_answer, a_callers](Code a_code, const Columns& a_columns, const std::string& a_strText) {
            ++a_answer.calls;
            a_answer.code = a_code;
            a_answer.text = a_strText;
            a_answer.handed = a_columns;
            // Cleared on each call, so a repeated answer shows up in "calls" and not as extra
            // indices.
            a_answer.callersIndices.clear();
            for (const auto& c : a_callers) a_answer.callersIndices.push_back(c->SelectedIndex);
        };
    }
};

}  // namespace

// Clamping happens during set-up, not on OK: the columns are already corrected before any exit is
// taken, which is why Cancel and the back key also report {9, 0}. The typed text, by contrast,
// reaches the callback only with OK.
TEST(PopupScrollPickerTest, StartIndicesAreClampedIntoTheCallersColumnsWhateverTheAnswer) {
    struct Case {
        const char* exit;
        Code code;
        std::string text;  // the field holds "37.5"
    };
    const Case cases[] = {
        {"Buttons/BtnOK", Code::OK, "37.5"},
        {"Buttons/BtnCancel", Code::Cancel, ""},
        {"back key", Code::Cancel, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exit);
        PickerWorld w;
        // Ten entries have 9 as their last index, so 15 becomes 9; -2 becomes 0, whose entry reads
        // "100".
        const Columns columns = {MakeColumn(Numbers(0, 10), 15), MakeColumn(Numbers(100, 3), -2)};
        Answer a;
        ASSERT_TRUE(w.nav->PushPopupScrollPicker(columns, w.Recorder(a, columns)));
        w.Open();
        EXPECT_EQ(columns[0]->SelectedIndex, 9) << "written into the caller's column";
        EXPECT_EQ(columns[1]->SelectedIndex, 0);
        EXPECT_EQ(w.Wheel(0)->lastSelectedIndex(), 9);
        EXPECT_EQ(w.Middle(0), "9");
        EXPECT_EQ(w.Middle(1), "100");
        w.Script()->m_inputCustom->SetText("37.5");

        // The exit string is both the trace label and the button path; "back key" is the one value
        // that is no path and goes through the keyboard.
        if (std::string(c.exit) == "back key")
            w.ui.Key(KeyCode::Escape);
        else
            w.Press(c.exit);
        w.Settle();
        EXPECT_EQ(a.calls, 1);
        EXPECT_EQ(a.code, c.code);
        EXPECT_EQ(a.text, c.text);
        EXPECT_EQ(a.callersIndices, (std::vector<int>{9, 0}));
        ASSERT_EQ(a.handed.size(), 2u);
        EXPECT_EQ(a.handed[0].get(), columns[0].get()) << "the caller's own objects";
        EXPECT_EQ(columns[0]->SelectedItem(), "9");
        EXPECT_EQ(w.nav->GetPopupCount(), 0);
    }
}

// Both runs move the wheels in the same way and differ only in the button, so any difference in
// the columns comes from the answer. The first column starts at 2 ("37") and is moved to 4 ("39");
// the second goes from 5 to 8.
TEST(PopupScrollPickerTest, OKWritesThePickedEntriesBeforeTheCallbackAndCancelKeepsTheStart) {
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        PickerWorld w;
        const Columns columns = {MakeColumn(Numbers(35, 8), 2, "."), MakeColumn(Numbers(0, 10), 5, "C")};
        Answer a;
        w.nav->PushPopupScrollPicker(columns, w.Recorder(a, columns), "Done", "Back");
        w.Open();
        w.Wheel(0)->ScrollToIndexImmediately(4);
        // Three entries up with the finger, slowly, so that it snaps where it is let go.
        const float entry = w.Wheel(1)->itemHeight();
        // With a height of zero the drag below would cover no distance and the wheel would stay at
        // 5.
        ASSERT_GT(entry, 0);
        w.ui.Drag(w.ui.ScreenCentreOf(w.Wheel(1)->object()), {0, 3 * entry}, 150);
        // Capped at 300 frames, so a wheel that never comes to rest fails the next assertion
        // instead of hanging the run.
        for (int i = 0; i < 300 && w.Wheel(1)->IsMoving(); ++i) w.StepFrame();
        ASSERT_EQ(w.Wheel(1)->lastSelectedIndex(), 8);
        EXPECT_EQ(w.Middle(1), "8");
        EXPECT_EQ(columns[0]->SelectedIndex, 2) << "nothing is written before the answer";

        w.Press(ok ? "Buttons/BtnOK" : "Buttons/BtnCancel");
        EXPECT_EQ(a.calls, 1);
        // The indices were recorded inside the callback, so {4, 8} proves that OK writes first and
        // calls afterwards.
        EXPECT_EQ(a.callersIndices, ok ? (std::vector<int>{4, 8}) : (std::vector<int>{2, 5}));
        EXPECT_EQ(columns[0]->SelectedItem(), ok ? "39" : "37");
    }
}

// A unit label is added behind its wheel only when the column has a unit. Three columns with the
// units ".", none and "C" therefore give five children, not six. The two cases switch the optional
// parts of the bag on and off together.
TEST(PopupScrollPickerTest, TheRowReadsWheelLabelWheelAndTheBagShapesThePopup) {
    struct Case {
        const char* what;
        std::string neg;
        bool customInput;
        std::optional<RectOffset> padding;
    };
    const Case cases[] = {
        {"both buttons, the field, a padding", "Cancel", true, RectOffset{50, 50, 10, 0}},
        {"no Cancel, no field, no padding", "", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PickerWorld w;
        const Columns columns = {MakeColumn(Numbers(35, 8), 2, "."), MakeColumn(Numbers(0, 10), 5, ""),
                                 MakeColumn(Numbers(0, 2), 0, "C")};
        Answer a;
        ASSERT_TRUE(w.nav->PushPopupScrollPicker(columns, w.Recorder(a, columns), "OK", c.neg, "Title",
                                                 c.padding, 12, c.customInput, 4));
        w.Open();
        Object* row = w.At("Picker/ColumnLayout");
        ASSERT_TRUE(row);
        std::vector<std::string> read;
        for (size_t i = 0; i < row->childCount(); ++i) {
            Object* child = row->GetChild(i);
            // The wheel is looked for first, so a child that holds both a wheel and texts counts
            // as a wheel and not as a label.
            if (child->GetComponentInChildren<PickerScrollRect>(true))
                read.push_back("wheel");
            else if (auto* t = child->GetComponentInChildren<Text>(true))
                read.push_back("label " + t->text());
        }
        EXPECT_EQ(read, (std::vector<std::string>{"wheel", "label .", "wheel", "wheel", "label C"}));
        auto* group = row->GetComponent<HorizontalLayoutGroup>();
        EXPECT_EQ(group->padding(), c.padding.value_or(RectOffset{}));
        EXPECT_FLOAT_EQ(group->spacing(), 12);

        EXPECT_EQ(w.Shown("Buttons/BtnCancel"), !c.neg.empty());
        EXPECT_TRUE(w.Shown("Buttons/BtnOK"));
        EXPECT_EQ(w.ui.TextOf(*w.At("Buttons/BtnOK")), "OK") << "passed unchanged";
        EXPECT_EQ(w.Shown("InputFieldCustom"), c.customInput);
        NativeKeyboardField* field = w.Script()->m_inputCustom.Get();
        ASSERT_TRUE(field);
        // Both cases pass keyboard type 4. With the field hidden the type still reads 2, so the
        // argument is applied only together with a visible field.
        EXPECT_EQ(field->keyboardType(), c.customInput ? 4 : 2) << "set only when shown";
        for (size_t i = 0; i < columns.size(); ++i)
            EXPECT_TRUE(w.Wheel(i)->GetComponent<vesko::HFrameMarker>()) << "watched by the governor, " << i;
        EXPECT_TRUE(w.nav->WatchesScrollView());

        // A hidden field still answers its text.
        field->SetText("typed");
        w.Press("Buttons/BtnOK");
        EXPECT_EQ(a.text, "typed");
        EXPECT_EQ(a.code, Code::OK);
    }
}

// Missing data must not leave the popup stuck: in both blocks it opens, its buttons work and the
// callback still runs.
TEST(PopupScrollPickerTest, ColumnsWithoutEntriesOrWithoutAnyColumnShowNothingAndAnswer) {
    {
        SCOPED_TRACE("a column without entries");
        PickerWorld w;
        // No index is valid in an empty column, so its start of 3 becomes -1 and not 0. The second
        // column is unaffected: index 1 of "1" to "4" reads "2".
        const Columns columns = {MakeColumn({}, 3), MakeColumn(Numbers(1, 4), 1)};
        Answer a;
        w.nav->PushPopupScrollPicker(columns, w.Recorder(a, columns));
        w.Open();
        EXPECT_EQ(columns[0]->SelectedIndex, -1);
        EXPECT_TRUE(w.Wheel(0)->VisibleItems().empty());
        // Lookups with nothing behind them give an empty string.
        EXPECT_EQ(w.Script()->m_picker->GetText(0, 0), "");
        EXPECT_EQ(w.Script()->m_picker->GetText(5, 0), "");
        EXPECT_EQ(w.Middle(1), "2");
        w.Press("Buttons/BtnOK");
        EXPECT_EQ(a.callersIndices, (std::vector<int>{-1, 1}));
        // Read last on purpose: SelectedItem itself resets an invalid index to 0, which would hide
        // the -1 if it ran before the callback recorded the indices.
        EXPECT_EQ(columns[0]->SelectedItem(), "");
    }
    {
        SCOPED_TRACE("no \"ColumnItems\" in the bag");
        PickerWorld w;
        // Has to exist before the push, or the message about the absent key could be logged before
        // anything is listening.
        LogCapture log;
        Answer a;
        HParams bag;
        // Built by hand, because the stock call takes the columns as an argument and puts them
        // into the bag itself.
        bag.Set("Callback", w.Recorder(a, {}))
            .SetString("PosBtnText", "OK")
            .SetString("NegBtnText", "Cancel");
        ASSERT_TRUE(w.PushTemplate("Popup/PopupScrollPicker", bag));
        w.Open();
        EXPECT_TRUE(log.Contains("ColumnItems"));
        EXPECT_EQ(w.At("Picker/ColumnLayout")->childCount(), 0u);
        w.Press("Buttons/BtnCancel");
        EXPECT_EQ(a.calls, 1);
        EXPECT_TRUE(a.handed.empty());
    }
}

// Reading has a side effect: an index outside the entries is set to 0, not to the nearest end.
// Index 2 of two entries reads "a" and leaves 0, whereas the popup's own set-up clamps to the last
// entry. An empty list reads "" and also ends at 0.
TEST(PopupScrollPickerTest, SelectedItemNeverReadsOutsideTheEntries) {
    struct Case {
        std::vector<std::string> items;
        int index;
        std::string read;
        int after;
    };
    const Case cases[] = {
        {{"a", "b", "c"}, 1, "b", 1},
        {{"a", "b"}, 2, "a", 0},
        {{"a"}, -1, "a", 0},
        {{}, 0, "", 0},
        {{}, -1, "", 0},
    };
    for (const Case& c : cases) {
        Column column;
        column.ListItems = c.items;
        column.SelectedIndex = c.index;
        // The text must be compared first, since this call is what changes the index checked next.
        EXPECT_EQ(column.SelectedItem(), c.read) << c.index << " of " << c.items.size();
        EXPECT_EQ(column.SelectedIndex, c.after) << c.index << " of " << c.items.size();
    }
}

TEST(PopupScrollPickerTest, WheelsDestroyedBeforeTheQueuedScrollReadAsNone) {
    PickerWorld w;
    const Columns columns = {MakeColumn(Numbers(0, 10), 3), MakeColumn(Numbers(0, 10), 4)};
    Answer a;
    w.nav->PushPopupScrollPicker(columns, w.Recorder(a, columns));
    // A single frame only: the wheels exist by then, but the scroll to the start index is still
    // waiting. A full Open would let it run and the test would prove nothing.
    w.StepFrame();
    Ref<PickerScrollRect> wheel(w.Wheel(0));
    ASSERT_TRUE(wheel);
    // Gone at the end of this frame, before the scroll the set-up queued two passes ahead.
    Object::Destroy(&w.Top()->object());
    w.StepFrame();
    EXPECT_EQ(wheel.Get(), nullptr);
    // Enough passes for the queued scroll to come due with its wheel already gone.
    w.Settle();
    w.Settle();
    EXPECT_EQ(a.calls, 0) << "a destroyed popup does not answer";
    EXPECT_EQ(columns[0]->SelectedIndex, 3);
}

// The first half checks that a refused push leaves no popup behind; the second reads the bag
// straight after the push, without opening, so it sees what the call stored and not what the popup
// did with it.
TEST(PopupScrollPickerTest, TheStockCallRefusesWithoutCallbackAndFillsItsBag) {
    PickerWorld w;
    const Columns columns = {MakeColumn(Numbers(0, 3), 0)};
    LogCapture log;
    EXPECT_FALSE(w.nav->PushPopupScrollPicker(columns, {}));
    EXPECT_EQ(w.nav->GetPopupCount(), 0) << "nothing is shown";
    EXPECT_TRUE(log.Contains("PushPopupScrollPicker"));

    Answer a;
    ASSERT_TRUE(w.nav->PushPopupScrollPicker(columns, w.Recorder(a, columns), "OK", "Cancel", "Weight"));
    const HParams& b = w.Top()->Params;
    EXPECT_TRUE(b.TryGet<PopupScrollPicker::CallbackResult>("Callback"));
    const Columns* stored = b.TryGet<Columns>("ColumnItems");
    ASSERT_TRUE(stored);
    // The bag holds the same column object as the caller. A deep copy would cut the caller off
    // from the picked indices.
    EXPECT_EQ(stored->front().get(), columns.front().get());
    const RectOffset* padding = b.TryGet<RectOffset>("Padding");
    ASSERT_TRUE(padding) << "present even when none is given";
    EXPECT_EQ(*padding, (RectOffset{0, 0, 0, 0}));
    EXPECT_FLOAT_EQ(b.GetFloat("Spacing"), 0);
    EXPECT_EQ(b.GetString("TitleText"), "Weight");
    EXPECT_EQ(b.GetString("PosBtnText"), "OK") << "no string-table replacement";
    EXPECT_EQ(b.GetString("NegBtnText"), "Cancel");
    EXPECT_TRUE(b.GetBool("UseCustomInput"));
    EXPECT_EQ(b.GetInt("KeyboardType"), 2) << "numbers and punctuation";
    EXPECT_TRUE(w.Top()->GetComponent<PopupScrollPicker>());
}
