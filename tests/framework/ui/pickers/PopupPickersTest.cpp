/*
 * Checks the simple pickers, in which a user takes one item from a list, and the select popup,
 * which reports button presses and stays open. A test pushes a popup with a stock call or directly
 * from its template, opens it, taps or presses, and compares the recorded answers with a full
 * expected list, so extra or missing answers fail too. The two picker classes have their own item
 * and callback types; Answers and Choices bring them to a common form so that one test body can
 * serve several kinds.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/core/data/HParams.h"
#include "framework/ui/pickers/PopupSimplePicker.h"
#include "framework/ui/pickers/PopupSimplePicker2.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/popups/PopupInputText.h"
#include "framework/ui/popups/PopupSelect.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Log.h"
#include "tests/support/framework/PopupWorld.h"

using namespace vesko::test::ui;
using vesko::HParams;
using vesko::HPopup;
using vesko::PopupSelect;
using vesko::PopupSimplePicker;
using vesko::PopupSimplePicker2;
using vesko::ToggleButton;
using vesko::engine::LogCapture;
using vesko::engine::LogLevel;

namespace {

using Code = PopupSimplePicker::ResultCode;
using Code2 = PopupSimplePicker2::ResultCode;

// What a picker answered: the code, the item's number, label and the caller's extra key "Code" (-1, "", ""
// without an item), and the bag's "Title".
struct Answer {
    // Kept as a number because the two pickers have separate result enums. In the expected answers
    // 0 stands for OK and 1 for Cancel.
    int code;
    int index;
    std::string label;
    std::string extra;
    std::string title;
    // Compares all five fields, so a right item with a wrong title still fails.
    bool operator==(const Answer&) const = default;
};

// Lets a failed comparison print readable answers. It stands in the same namespace as Answer so
// that the test library finds it by argument lookup.
std::ostream& operator<<(std::ostream& a_os, const Answer& a) {
    return a_os << "{" << a.code << ", " << a.index << ", '" << a.label << "', '" << a.extra << "', '"
                << a.title << "'}";
}

struct Answers {
    std::vector<Answer> all;
    template <class Item>
    void Note(int a_nCode, const std::optional<Item>& a_item, const HParams& a_bag) {
        // One template serves both item types, since they offer the same members. The -1 for a
        // missing item cannot be mistaken for a real one here, as the choices are numbered from
        // 10.
        all.push_back({a_nCode, a_item ? a_item->Index : -1, a_item ? a_item->Label : "",
                       a_item ? a_item->GetString("Code").value_or("") : "",
                       a_bag.GetString("Title").value_or("")});
    }
    // The callback holds a pointer to this object, so the Answers must outlive any popup that can
    // still answer.
    PopupSimplePicker::Callback One() {
        return [this](Code a_code, std::optional<PopupSimplePicker::PopupPickerItem> a_item,
                      const HParams& a_bag) { Note(static_cast<int>(a_code), a_item, a_bag); };
    }
    // Differs from One only in its types; both end in Note, so the answers of either picker
    // compare alike.
    PopupSimplePicker2::Callback Two() {
        return [this](Code2 a_code, std::optional<PopupSimplePicker2::PopupPickerItem> a_item,
                      const HParams& a_bag) { Note(static_cast<int>(a_code), a_item, a_bag); };
    }
};

// Three choices numbered 10, 20, 30, each carrying an extra key of the caller.
template <class Item>
std::vector<Item> Choices() {
    // The numbers 10, 20, 30 differ from the positions 0, 1, 2 on purpose: an answer that gave the
    // row's position instead of the item's number would be noticed.
    std::vector<Item> items;
    for (int i = 1; i <= 3; ++i) {
        Item item(i * 10, "Choice " + std::to_string(i));
        item.SetString("Code", "C" + std::to_string(i));
        items.push_back(std::move(item));
    }
    return items;
}

struct PickerWorld : PopupWorld {
    // The rows made under the list, in order.
    std::vector<Object*> Rows() {
        // The hidden row template lies outside the list and is not counted. If the list object is
        // missing the result is empty, which then fails the size check of a test that expects
        // rows.
        std::vector<Object*> rows;
        Object* list = At("LayoutList");
        for (size_t i = 0; list && i < list->childCount(); ++i) rows.push_back(list->GetChild(i));
        return rows;
    }
    // Each row must have a ToggleButton, so this is for the picker whose rows stay chosen and not
    // for the ones that answer on a tap.
    std::vector<bool> Toggles() {
        std::vector<bool> on;
        for (Object* row : Rows()) on.push_back(row->GetComponent<ToggleButton>()->On());
        return on;
    }
};

enum class Kind { Picker, PickerH, Picker2 };
// The names equal those of the template objects; the first test compares them with the name of the
// created clone.
const char* NameOf(Kind a_kind) {
    return a_kind == Kind::Picker    ? "PopupSimplePicker"
           : a_kind == Kind::PickerH ? "PopupSimplePickerH"
                                     : "PopupSimplePicker2";
}

// Builds a new list of choices for each call and passes on what the stock call returned. The cases
// are separate because the item type differs between the picker classes.
bool Push(PickerWorld& a_w, Kind a_kind, Answers& a_answers, const std::string& a_strTitle = "Title",
          const std::string& a_strContents = "Contents") {
    switch (a_kind) {
        case Kind::Picker:
            return a_w.nav->PushPopupSimplePicker(
                a_answers.One(), Choices<PopupSimplePicker::PopupPickerItem>(), a_strTitle, a_strContents);
        case Kind::PickerH:
            return a_w.nav->PushPopupSimplePickerH(
                a_answers.One(), Choices<PopupSimplePicker::PopupPickerItem>(), a_strTitle, a_strContents);
        case Kind::Picker2:
            return a_w.nav->PushPopupSimplePicker2(
                a_answers.Two(), Choices<PopupSimplePicker2::PopupPickerItem>(), a_strTitle, a_strContents);
    }
    // Not reached for the three kinds above; it gives the function a result on every path.
    return false;
}

constexpr Kind kAllKinds[] = {Kind::Picker, Kind::PickerH, Kind::Picker2};

}  // namespace

// In the plain and the H picker a tap is the whole decision: it answers and closes. The extra key
// shows that the item comes back with the caller's own data and not just its label.
TEST(PopupSimplePickerTest, ATapOnTheThirdRowAnswersOKWithTheThirdItemAndItsExtraKeys) {
    for (const Kind kind : {Kind::Picker, Kind::PickerH}) {
        PickerWorld w;
        Answers a;
        ASSERT_TRUE(Push(w, kind, a));
        w.Open();
        EXPECT_EQ(w.Top()->object().name(), std::string(NameOf(kind)) + "(Clone)");
        const std::vector<Object*> rows = w.Rows();
        ASSERT_EQ(rows.size(), 3u) << NameOf(kind);
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_TRUE(rows[i]->activeInHierarchy()) << NameOf(kind);
            EXPECT_EQ(w.ui.TextOf(*rows[i]), "Choice " + std::to_string(i + 1)) << NameOf(kind);
        }
        EXPECT_FALSE(w.Top()->object().Find("Canvas/Body/PickerRow")->activeSelf())
            << "the row template itself stays hidden";
        // Null after the popup's object is destroyed, so the last check proves that it is gone and
        // not merely off the stack.
        Ref<HPopup> popup(w.Top());
        w.StepFrames(2);
        EXPECT_TRUE(w.ui.Tap(*rows[2])) << NameOf(kind) << ": the row is not covered";
        // The third row gives the item's number 30. Checked before settling, so the answer must
        // come with the tap itself.
        EXPECT_EQ(a.all, (std::vector<Answer>{{0, 30, "Choice 3", "C3", "Title"}})) << NameOf(kind);
        w.Settle();
        EXPECT_EQ(w.nav->GetPopupCount(), 0) << NameOf(kind);
        EXPECT_EQ(popup.Get(), nullptr) << NameOf(kind);
    }
}

// Three kinds times two ways of leaving, each in a world of its own. The answer has to be the same
// in all six: Cancel with no item.
TEST(PopupSimplePickerTest, CloseAndTheBackKeyAnswerCancelWithoutAnItem) {
    for (const Kind kind : kAllKinds) {
        for (const bool back : {false, true}) {
            PickerWorld w;
            Answers a;
            ASSERT_TRUE(Push(w, kind, a));
            w.Open();
            // Chooses the second row first, so the Cancel answer below also shows that this choice
            // is dropped and not handed over.
            if (kind == Kind::Picker2) w.ui.Tap(*w.Rows()[1]);  // a choice does not count without OK
            if (back)
                w.Back();
            else
                w.Press("BtnClose");
            EXPECT_EQ(a.all, (std::vector<Answer>{{1, -1, "", "", "Title"}}))
                << NameOf(kind) << (back ? " back" : " close");
            w.Settle();
            EXPECT_EQ(w.nav->GetPopupCount(), 0);
            EXPECT_EQ(w.nav->GetViewCount(), 1) << "the screen below stays";
        }
    }
}

// The title and the contents are hidden independently of each other, so the cases have both empty
// and each one empty alone.
TEST(PopupSimplePickerTest, EmptyTitleAndContentsHideTheirTexts) {
    struct Case {
        std::string title, contents;
    };
    for (const Kind kind : kAllKinds) {
        for (const Case& c : {Case{"", ""}, Case{"T", ""}, Case{"", "C"}}) {
            PickerWorld w;
            Answers a;
            ASSERT_TRUE(Push(w, kind, a, c.title, c.contents));
            w.Open();
            EXPECT_EQ(w.Shown("TextTitle"), !c.title.empty()) << NameOf(kind) << " '" << c.title << "'";
            EXPECT_EQ(w.Shown("TextContents"), !c.contents.empty())
                << NameOf(kind) << " '" << c.contents << "'";
            // The text is compared as well, so a hidden object must also have been given the empty
            // text and not keep what the template held.
            EXPECT_EQ(w.TextAt("TextTitle"), c.title);
            EXPECT_EQ(w.TextAt("TextContents"), c.contents);
        }
    }
}

// In this picker a tap only marks a row, and the answer waits for OK. Marking a row clears the one
// marked before, and a second tap on it leaves it marked.
TEST(PopupSimplePicker2Test, RowsChooseExactlyOneAndOKAnswersTheChoice) {
    PickerWorld w;
    Answers a;
    ASSERT_TRUE(Push(w, Kind::Picker2, a));
    w.Open();
    w.StepFrames(2);
    // Fetched once and used through all the steps, so the row objects must stay the same while the
    // choice changes.
    const std::vector<Object*> rows = w.Rows();
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < rows.size(); ++i)
        for (auto* t : rows[i]->GetComponentsInChildren<Text>(true))
            EXPECT_EQ(t->text(), "Choice " + std::to_string(i + 1)) << "every label, on and off faces";
    EXPECT_EQ(w.Toggles(), (std::vector<bool>{false, false, false})) << "no row is chosen at the start";

    struct Step {
        const char* what;
        int tap;
        std::vector<bool> on;
    };
    // The steps build on each other: after the second row is chosen twice, the first takes over,
    // and that last state is what OK must answer.
    const Step steps[] = {
        {"choose the second", 1, {false, true, false}},
        {"tap it again: still chosen", 1, {false, true, false}},
        {"choose the first: switched", 0, {true, false, false}},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(w.ui.Tap(*rows[s.tap])) << s.what;
        EXPECT_EQ(w.Toggles(), s.on) << s.what;
        EXPECT_TRUE(a.all.empty()) << s.what << ": a choice alone answers nothing";
    }
    w.Press("BtnOK");
    EXPECT_EQ(a.all, (std::vector<Answer>{{0, 10, "Choice 1", "C1", "Title"}}));
    w.Settle();
    EXPECT_EQ(w.nav->GetPopupCount(), 0);
}

// No row is chosen at the start, so OK may find nothing to hand over; it then answers like a
// Cancel, with -1 and empty texts.
TEST(PopupSimplePicker2Test, OKWithoutAChoiceAnswersCancelWithoutAnItem) {
    PickerWorld w;
    Answers a;
    ASSERT_TRUE(Push(w, Kind::Picker2, a));
    w.Open();
    // Looked up before the press, because the popup is closing afterwards and the second click
    // still needs the button.
    Button* ok = w.At("BtnOK")->GetComponent<Button>();
    ok->Press();
    EXPECT_EQ(a.all, (std::vector<Answer>{{1, -1, "", "", "Title"}}));
    // Fires the click event once more on the closing popup, with no frame in between, as a quick
    // double press would. It must not add an answer.
    ok->onClick().Invoke();
    EXPECT_EQ(a.all.size(), 1u) << "one answer only";
    w.Settle();
    EXPECT_EQ(w.nav->GetPopupCount(), 0);
}

// Both reasons for refusal are tried on all three calls, making six refusals. Each one returns
// false, logs one warning and leaves the popup count at 0.
TEST(PopupSimplePickerTest, WithoutCallbackOrWithAnEmptyListTheStockCallsRefuse) {
    PickerWorld w;
    Answers a;
    LogCapture log;
    EXPECT_FALSE(w.nav->PushPopupSimplePicker({}, Choices<PopupSimplePicker::PopupPickerItem>()));
    EXPECT_FALSE(w.nav->PushPopupSimplePicker(a.One(), {}));
    EXPECT_FALSE(w.nav->PushPopupSimplePickerH({}, Choices<PopupSimplePicker::PopupPickerItem>()));
    EXPECT_FALSE(w.nav->PushPopupSimplePickerH(a.One(), {}));
    EXPECT_FALSE(w.nav->PushPopupSimplePicker2({}, Choices<PopupSimplePicker2::PopupPickerItem>()));
    EXPECT_FALSE(w.nav->PushPopupSimplePicker2(a.Two(), {}));
    EXPECT_EQ(w.nav->GetPopupCount(), 0) << "nothing is shown";
    EXPECT_EQ(log.Count(LogLevel::Warning, "nothing is shown"), 6);

    // Pushed by hand, the pickers show an empty list, and without a callback they only close.
    HParams bag;
    // The bag has a title but neither list nor callback. PushTemplate does not go through the
    // checks of the stock calls, so the popup itself has to cope with that.
    bag.SetString("Title", "Empty");
    ASSERT_TRUE(w.PushTemplate("Popup/PopupSimplePicker", bag));
    w.Open();
    EXPECT_TRUE(w.Rows().empty());
    w.Press("BtnClose");
    w.Settle();
    EXPECT_EQ(w.nav->GetPopupCount(), 0);
}

// The bag can hold a value of any type under a key, so a wrong list type shows up only when the
// popup reads it. It then logs one error and shows no rows, and closing still answers Cancel.
TEST(PopupSimplePickerTest, AListOfTheWrongTypeIsLoggedAndShownEmpty) {
    PickerWorld w;
    Answers a;
    LogCapture log;
    HParams bag;
    // The list holds the items of the other picker class. They look the same to a caller, but are
    // a different type to the bag.
    bag.Set("Callback", a.One()).Set("ListItems", Choices<PopupSimplePicker2::PopupPickerItem>());
    ASSERT_TRUE(w.PushTemplate("Popup/PopupSimplePicker", bag));
    w.Open();
    EXPECT_EQ(log.Count(LogLevel::Error, "\"ListItems\" holds a value of another type"), 1);
    EXPECT_TRUE(w.Rows().empty());
    w.Press("BtnClose");
    // The bag was given no "Title", so the recorded title is empty as well.
    EXPECT_EQ(a.all, (std::vector<Answer>{{1, -1, "", "", ""}}));
}

namespace {

struct SelectWorld : PopupWorld {
    // The reported numbers in the order of the presses, one for each entry in titles.
    std::vector<int> pressed;
    std::vector<std::string> titles;  // the bag's "Title" as each report saw it
    // Keeps a pointer to this world, so the world has to live as long as the popup can report.
    PopupSelect::CallbackResult Cb() {
        return [this](int a_nIndex, const HParams& a_bag) {
            pressed.push_back(a_nIndex);
            titles.push_back(a_bag.GetString("Title").value_or(""));
        };
    }
    std::string Group(int a_n) { return "Groups/Group" + std::to_string(a_n); }
    // Looks at groups 0 to 2 in order, so a group that was shown by mistake along with the right
    // one is noticed too.
    std::vector<bool> GroupsShown() {
        std::vector<bool> shown;
        for (int g = 0; g < 3; ++g) shown.push_back(Shown(Group(g)));
        return shown;
    }
};

}  // namespace

// The popup has no final answer: each press is reported, repeats included, and it stays open until
// something closes it. The back key closes it without a report.
TEST(PopupSelectTest, ReportsEveryPressWithTheButtonsNumberInTheShownGroupAndStaysOpen) {
    SelectWorld w;
    ASSERT_TRUE(w.nav->PushPopupSelect(1, w.Cb()));
    // Added to the popup's own bag after the push, to show that the callback is given this bag and
    // not one made up for the report.
    w.Top()->Params.SetString("Title", "opener");
    w.Open();
    EXPECT_EQ(w.GroupsShown(), (std::vector<bool>{false, true, false}));
    w.StepFrames(2);
    // Button 2 is tapped twice, with another in between, so a popup that reported each button just
    // once would fall short of four reports.
    for (int k : {2, 0, 2, 1}) EXPECT_TRUE(w.ui.Tap(*w.At(w.Group(1) + "/Btn" + std::to_string(k)))) << k;
    EXPECT_EQ(w.pressed, (std::vector<int>{2, 0, 2, 1}));
    EXPECT_EQ(w.titles, std::vector<std::string>(4, "opener")) << "the popup's bag comes with each report";
    EXPECT_EQ(w.nav->GetPopupCount(), 1) << "it stays open";

    w.Back();
    EXPECT_EQ(w.pressed.size(), 4u) << "the back key reports nothing";
    EXPECT_EQ(w.nav->GetPopupCount(), 0);
    EXPECT_EQ(w.nav->GetViewCount(), 1);
}

// The number is the button's place among the active ones, not the digit in its name. With Btn1
// switched off, Btn0 reports 0, Btn2 reports 1 and Btn3 reports 2.
TEST(PopupSelectTest, OnlyActiveButtonsAreNumbered) {
    SelectWorld w;
    ASSERT_TRUE(w.nav->PushPopupSelect(2, w.Cb()));
    // Switched off between push and open, so the popup finds the button inactive when it sets
    // itself up.
    w.At(w.Group(2) + "/Btn1")->SetActive(false);
    w.Open();
    w.Press(w.Group(2) + "/Btn2");
    w.Press(w.Group(2) + "/Btn3");
    w.Press(w.Group(2) + "/Btn0");
    EXPECT_EQ(w.pressed, (std::vector<int>{1, 2, 0}));
}

// The values lie just outside the three groups 0 to 2 on either side. The popup still opens and
// can be closed, with a warning that names the group.
TEST(PopupSelectTest, AGroupOutOfRangeShowsNoGroupAndIsLogged) {
    for (const int group : {-1, 3}) {
        SelectWorld w;
        LogCapture log;
        ASSERT_TRUE(w.nav->PushPopupSelect(group, w.Cb())) << "the call never refuses";
        w.Open();
        EXPECT_EQ(w.GroupsShown(), (std::vector<bool>{false, false, false})) << group;
        EXPECT_EQ(log.Count(LogLevel::Warning, "no group " + std::to_string(group)), 1) << group;
        w.Press("BtnClose");
        w.Settle();
        EXPECT_EQ(w.nav->GetPopupCount(), 0) << group << ": the close button still closes it";
        EXPECT_TRUE(w.pressed.empty());
    }
}

// A report may open another popup on top of this one. Closing must then remove the select popup
// itself and not whatever is uppermost.
TEST(PopupSelectTest, TheCloseButtonClosesThisPopupAndLeavesOneTheCallbackOpened) {
    SelectWorld w;
    ASSERT_TRUE(w.nav->PushPopupSelect(0, [&](int, const HParams&) { w.nav->PushPopupAlert("Chosen"); }));
    w.Open();
    // Taken while the select popup is still on top; after the callback has run, Top() would give
    // the alert.
    Ref<HPopup> select(w.Top());
    w.Press(w.Group(0) + "/Btn1");
    w.Open();
    ASSERT_EQ(w.nav->GetPopupCount(), 2);
    // The alert now lies on top, so the close handler is called directly on the select popup below
    // it.
    select->GetComponent<PopupSelect>()->OnBtnClose();
    w.Settle();
    EXPECT_EQ(select.Get(), nullptr);
    ASSERT_EQ(w.nav->GetPopupCount(), 1);
    // One popup is left, and this shows that it is the alert and not the select popup.
    EXPECT_TRUE(w.TopScript<vesko::PopupAlert>());
}
