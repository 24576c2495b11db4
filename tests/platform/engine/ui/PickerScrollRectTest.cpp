/*
 * Exercises a scrolling wheel picker by simulating frames, touches and mouse-wheel turns against a
 * live UI world. A scene is built in code, a first frame lays the wheel out and selects the
 * initial entry, and a test then moves the wheel and compares its position, its live entries and
 * the recorded selections. Selections reach the tests through the wheel's event, either by a
 * listener in the scene or by a method binding read from a JSON template. The world has to exist
 * before the scene, and the scene needs one frame before its entries can be inspected.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/Registry.h"
#include "platform/engine/templates/Templates.h"
#include "platform/engine/ui/PickerScrollRect.h"
#include "platform/engine/ui/StringPicker.h"
#include "platform/engine/ui/StringPickerItem.h"
#include "platform/engine/ui/Text.h"
#include "tests/platform/engine/ui/UiFixture.h"
#include "tests/support/TempDir.h"

using namespace vesko::test::ui;

namespace {

// Answers "<column>:<index>" and keeps what was selected through the registered method.
class LabelPicker : public StringPicker {
public:
    // Filled through the binding in the JSON template; the scenes built in code record into
    // WheelScene::events instead.
    std::vector<int> selected;
    // Putting both numbers in the text lets a test notice a reused copy that still shows its
    // former entry or asks for the wrong column.
    std::string GetText(int a_nColumnIndex, int a_nIndex) override {
        return std::to_string(a_nColumnIndex) + ":" + std::to_string(a_nIndex);
    }
    void OnSelectItem(int a_nIndex) override { selected.push_back(a_nIndex); }
};

}  // namespace

// The name given here is what the template's "type": "LabelPicker" refers to, and the declared
// base is what makes the IsA check in the template test hold.
VESKO_COMPONENT(LabelPicker, .Base<StringPicker>());

namespace {

constexpr float kItem = 100;
// Five entries' worth of height, so with one entry centred the view reaches 2.5 entries to either
// side.
constexpr float kView = 500;

// A picker with one wheel, 300 x 500 in the middle of the screen, whose entries are 100 high; the entry
// template is an inactive object beside the wheel.
struct WheelScene {
    // Only sets things up: no entry exists and nothing is selected until the next frame. The
    // listener captures this, so a scene must stay at the address where it was built.
    explicit WheelScene(int a_nCount, int a_nInitial = 0, int a_nColumn = 0) {
        Canvas* canvas = MakeCanvas("Canvas");
        picker =
            MakeRect(&canvas->object(), "Picker", {0, 0}, {1080, 1920})->object().AddComponent<LabelPicker>();
        // A child of the picker and not of the wheel, which keeps the template itself out of
        // Copies().
        RectTransform* source = MakeRect(&picker->object(), "Entry", {0, 0}, {300, kItem});
        source->object().AddComponent<StringPickerItem>()->ColumnIndex = a_nColumn;
        MakeRect(&source->object(), "Label", {0, 0}, {300, kItem})->object().AddComponent<Text>();
        source->object().SetActive(false);
        Image* view = MakeImage(&picker->object(), "Wheel", {0, 0}, {300, kView});
        wheel = view->object().AddComponent<PickerScrollRect>();
        wheel->SetItemSource(&source->object());
        wheel->SetItemCount(a_nCount);
        wheel->SetInitialIndex(a_nInitial);
        wheel->onSelectItem().AddListener([this](int a_n) {
            events.push_back(a_n);
            // Runs inside the event, so it checks the order within the wheel: the stored index has
            // to change before listeners are called.
            EXPECT_EQ(wheel->lastSelectedIndex(), a_n) << "updated before the event";
        });
    }

    // The live entries' indices, in ascending order.
    std::vector<int> Shown() const {
        std::vector<int> out;
        for (StringPickerItem* item : wheel->VisibleItems()) out.push_back(item->index());
        // Sorting makes the result independent of the order in which copies are reused, so front()
        // and back() are the lowest and highest live index.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Every object below the wheel: the entry copies, spare ones included.
    size_t Copies() const { return wheel->object().childCount(); }
    // The live entry whose centre is in the middle of the wheel, none when none is.
    StringPickerItem* Middle() const {
        for (StringPickerItem* item : wheel->VisibleItems()) {
            auto* rt = RectTransform::Of(item->object());
            // An entry's offset from the middle is its anchored y. Between two entries none is
            // within 0.01, so the result is null and this is of use only for a wheel at rest.
            if (std::fabs(rt->anchoredPosition().y) < 0.01f) return item;
        }
        return nullptr;
    }
    void Settle(UiWorld& a_w) {
        // The limit of 500 frames turns a wheel that never rests into a failed expectation instead
        // of a hang.
        for (int i = 0; i < 500 && wheel->IsMoving(); ++i) a_w.ui.StepFrame();
        EXPECT_FALSE(wheel->IsMoving()) << "comes to rest";
    }
    Vec2 Centre(UiWorld& a_w) const { return a_w.ui.ScreenCentreOf(wheel->object()); }

    LabelPicker* picker = nullptr;
    PickerScrollRect* wheel = nullptr;
    std::vector<int> events;
};

}  // namespace

TEST(PickerScrollRectTest, FirstLayoutSelectsTheClampedInitialIndexAndMakesOnlyTheEntriesInView) {
    struct Case {
        int count, initial, column, selected;
        std::vector<int> shown;  // 2.5 entries each side of the middle, and one more
    };
    // An initial index of 15 in a list of 10 becomes 9, and -3 becomes 0. Around 500 four entries
    // are live on either side, 496 to 504; at an end of the list the side without entries is
    // simply absent, so 9 leaves 5 to 9.
    const Case cases[] = {
        {10, 15, 0, 9, {5, 6, 7, 8, 9}},
        {10, -3, 1, 0, {0, 1, 2, 3, 4}},
        {1000, 500, 2, 500, {496, 497, 498, 499, 500, 501, 502, 503, 504}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initial);
        UiWorld w;
        WheelScene s(c.count, c.initial, c.column);
        EXPECT_EQ(s.wheel->lastSelectedIndex(), -1) << "nothing before the first layout";
        EXPECT_TRUE(s.Shown().empty());
        w.ui.StepFrame();
        EXPECT_EQ(s.events, std::vector<int>{c.selected});
        EXPECT_EQ(s.wheel->lastSelectedIndex(), c.selected);
        EXPECT_FALSE(s.wheel->IsMoving());
        EXPECT_EQ(s.Shown(), c.shown);
        EXPECT_EQ(s.Copies(), c.shown.size()) << "no spare copies";
        ASSERT_TRUE(s.Middle());
        EXPECT_EQ(s.Middle()->index(), c.selected);
        EXPECT_EQ(s.Middle()->text(), std::to_string(c.column) + ":" + std::to_string(c.selected));
        EXPECT_EQ(RectTransform::Of(s.Middle()->object())->rect().height, kItem);
        // Further frames must not repeat the selection that the first layout made.
        w.ui.StepFrames(3);
        EXPECT_EQ(s.events.size(), 1u) << "a still wheel selects nothing more";
    }
}

TEST(PickerScrollRectTest, ScrollToIndexImmediatelyClampsMovesAtOnceAndAlwaysSelects) {
    UiWorld w;
    WheelScene s(10, 2);
    w.ui.StepFrame();
    // No frame is stepped between the jumps, so the results below come from the calls themselves.
    // The leading 2 in the events is the initial selection; then 42 is clamped to 9 and -1 to 0.
    for (int asked : {7, 7, 42, -1}) s.wheel->ScrollToIndexImmediately(asked);
    EXPECT_EQ(s.events, (std::vector<int>{2, 7, 7, 9, 0})) << "the same index is selected again";
    EXPECT_EQ(s.wheel->position(), 0.f);
    EXPECT_EQ(s.Middle()->index(), 0) << "placed before the event, not at the next frame";

    WheelScene empty(0);
    empty.wheel->ScrollToIndexImmediately(3);
    w.ui.StepFrame();
    EXPECT_TRUE(empty.events.empty()) << "no entry, no selection";
    EXPECT_EQ(empty.wheel->lastSelectedIndex(), -1);
    EXPECT_TRUE(empty.Shown().empty());
}

TEST(PickerScrollRectTest, ADragMovesTheEntriesWithTheFingerAndSnapsToTheNearest) {
    struct Case {
        const char* what;
        int start;
        float by;  // screen pixels, up is positive
        int selected;
    };
    // The expected entry is start plus distance in entries, rounded and then clamped: 2 + 0.8 =
    // 2.8 rests on 3, 2 + 0.3 = 2.3 goes back to 2, and 7 + 5 = 12 ends on 9.
    const Case cases[] = {
        {"three entries up shows later entries", 2, 3 * kItem, 5},
        {"two entries down", 6, -2 * kItem, 4},
        {"a little short of one entry", 2, 0.8f * kItem, 3},
        {"less than half an entry goes back", 2, 0.3f * kItem, 2},
        {"past the top springs back to the first", 1, -4 * kItem, 0},
        {"past the bottom springs back to the last", 7, 5 * kItem, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiWorld w;
        WheelScene s(10, c.start);
        w.ui.StepFrame();
        s.events.clear();
        const Vec2 from = s.Centre(w);
        w.ui.Press(from);
        w.ui.StepFrame();
        const int frames = 20;
        for (int i = 1; i <= frames; ++i) {
            // Each target is computed from the press point, so rounding does not add up over the
            // 20 steps. A drag of 300 pixels advances 15 per frame.
            w.ui.MoveTo({from.x, from.y + c.by * static_cast<float>(i) / frames});
            w.ui.StepFrame();
        }
        // Held still for a moment, so that nothing carries on after the release.
        w.ui.StepFrames(30);
        const float held = s.wheel->position();
        // The table uses 0 and 9 only for drags beyond an end, so the selected index decides which
        // check applies. An ordinary drag landing exactly on 0 or 9 would fail the other branch.
        if (c.selected > 0 && c.selected < 9) {
            EXPECT_NEAR(held, static_cast<float>(c.start) + c.by / kItem, 0.01f) << "under the finger";
        } else {
            // From entry 1, four entries down would put the wheel at -3 if it followed the finger
            // fully. It has to be visibly past 0, yet less than 4 entries away from it.
            EXPECT_GT(std::fabs(held - static_cast<float>(c.selected)), 0.1f) << "pulled past the end";
            EXPECT_LT(std::fabs(held - static_cast<float>(c.selected)), std::fabs(c.by) / kItem)
                << "by less than the finger";
        }
        // A held wheel counts as moving even when the finger is still, so IsMoving() turns false
        // only after the release and the snap.
        EXPECT_TRUE(s.wheel->IsMoving());
        EXPECT_TRUE(s.events.empty()) << "nothing is selected while held";
        w.ui.Release();
        s.Settle(w);
        EXPECT_EQ(s.events, std::vector<int>{c.selected});
        EXPECT_EQ(s.wheel->position(), static_cast<float>(c.selected)) << "exactly on the entry";
        ASSERT_TRUE(s.Middle());
        EXPECT_EQ(s.Middle()->text(), "0:" + std::to_string(c.selected));
    }
}

TEST(PickerScrollRectTest, AFlickCarriesOnWithInertiaAndStillRestsOnAnEntry) {
    UiWorld w;
    WheelScene s(1000, 100);
    w.ui.StepFrame();
    s.events.clear();
    // Two entries in a tenth of a second.
    w.ui.Drag(s.Centre(w), {0, 2 * kItem}, 2000);
    // Position and speed are read before another frame runs, as the baseline for the slowing and
    // the carrying on checked next.
    const float released = s.wheel->position();
    const float speed = s.wheel->velocity();
    // Without a release speed above the snap speed, the checks below could pass on the snap alone
    // and say nothing about inertia.
    EXPECT_GT(speed, PickerScrollRect::kSnapSpeed);
    w.ui.StepFrame();
    EXPECT_LT(s.wheel->velocity(), speed) << "it slows down";
    EXPECT_GT(s.wheel->position(), released) << "and carries on";
    s.Settle(w);
    ASSERT_EQ(s.events.size(), 1u) << "one selection, at the end";
    // The drag covers two entries, from 100 to 102, so resting on 104 or later needs inertia.
    EXPECT_GT(s.events[0], 103) << "further than the drag itself";
    EXPECT_EQ(s.wheel->position(), static_cast<float>(s.events[0]));
    // Nine entries are live at rest, which leaves room for one spare copy however many entries
    // went by.
    EXPECT_LE(s.Copies(), 10u) << "entries are recycled, not made per entry passed";
    const std::vector<int> shown = s.Shown();
    EXPECT_EQ(shown.front(), s.events[0] - 4);
    EXPECT_EQ(shown.back(), s.events[0] + 4);
    for (StringPickerItem* item : s.wheel->VisibleItems())
        EXPECT_EQ(item->text(), "0:" + std::to_string(item->index()))
            << "recycled copies show their new entry";
}

TEST(PickerScrollRectTest, AFingerStopsATurningWheelAndTheMouseWheelTurnsByEntries) {
    UiWorld w;
    WheelScene s(1000, 100);
    w.ui.StepFrame();
    w.ui.Drag(s.Centre(w), {0, 2 * kItem}, 2000);
    w.ui.StepFrames(2);
    // An assertion, because pressing a wheel that has already slowed down would not show that the
    // finger stops it.
    ASSERT_GT(std::fabs(s.wheel->velocity()), PickerScrollRect::kSnapSpeed);
    // Taken before the press, since the snap moves the wheel afterwards. At 103.4, for example,
    // the wheel should rest on 103.
    const float pressedAt = s.wheel->position();
    w.ui.Press(s.Centre(w));
    w.ui.StepFrame();
    EXPECT_LE(std::fabs(s.wheel->velocity()), PickerScrollRect::kSnapSpeed) << "only the snap moves it now";
    w.ui.Release();
    s.Settle(w);
    const int stopped = s.wheel->lastSelectedIndex();
    EXPECT_EQ(stopped, std::lround(pressedAt)) << "the entry nearest to where the finger stopped it";
    EXPECT_EQ(s.wheel->position(), static_cast<float>(stopped));

    s.events.clear();
    // A negative turn raises the index: -2 moves two entries on, and the +1 below moves one back.
    w.ui.Wheel(s.Centre(w), -2);
    s.Settle(w);
    EXPECT_EQ(s.events, std::vector<int>{stopped + 2}) << "turned towards the user: later entries";
    w.ui.Wheel(s.Centre(w), 1);
    s.Settle(w);
    EXPECT_EQ(s.events, (std::vector<int>{stopped + 2, stopped + 1}));
}

TEST(PickerScrollRectTest, ANewCountKeepsThePositionInRangeAndNoEntriesSelectNothing) {
    UiWorld w;
    WheelScene s(10, 8);
    w.ui.StepFrame();
    s.events.clear();

    // Growing the list from 10 to 20 leaves 8 valid, so neither an event nor a move is due.
    s.wheel->SetItemCount(20);
    EXPECT_TRUE(s.events.empty()) << "still in range: the wheel stays where it is";
    EXPECT_EQ(s.Middle()->index(), 8);

    // Index 8 no longer exists among five entries, so the wheel goes to 4 and selects it within
    // the call, without a frame.
    s.wheel->SetItemCount(5);
    EXPECT_EQ(s.events, std::vector<int>{4});
    EXPECT_EQ(s.wheel->lastSelectedIndex(), 4);
    EXPECT_EQ(s.Shown(), (std::vector<int>{0, 1, 2, 3, 4}));

    // Emptying the list resets the last index to -1 but raises no event; the final comparison, {4,
    // 1}, would show an extra one.
    s.wheel->SetItemCount(0);
    w.ui.StepFrame();
    EXPECT_EQ(s.wheel->lastSelectedIndex(), -1);
    EXPECT_TRUE(s.Shown().empty());
    EXPECT_FALSE(s.wheel->IsMoving());
    w.ui.Drag(s.Centre(w), {0, kItem}, 500);
    EXPECT_EQ(s.wheel->lastSelectedIndex(), -1) << "an empty wheel does not turn";

    // Set before the count, so that the wheel filling up again starts at 1 and not at its former
    // entry 4.
    s.wheel->SetInitialIndex(1);
    s.wheel->SetItemCount(3);
    w.ui.StepFrame();
    EXPECT_EQ(s.events, (std::vector<int>{4, 1})) << "laid out anew at the initial index";
}

TEST(PickerScrollRectTest, TemplatesSetTheWheelAndItsEventReachesThePicker) {
    UiWorld w;
    vesko::test::TempDir folder;
    std::filesystem::create_directories(folder.Path() / "Widget");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // Templates::Get reads it.
    std::ofstream(folder.Path() / "Widget" / "Wheel.json") << R"({
      "name": "Wheel",
      "rect": {"sizeDelta": [1080, 1920]},
      "components": [{"type": "Canvas"}, {"type": "LabelPicker"}],
      "children": [
        {"name": "Entry", "active": false, "rect": {"sizeDelta": [300, 80]},
         "components": [{"type": "StringPickerItem", "fields": {"ColumnIndex": 3}}],
         "children": [{"name": "Label", "rect": {}, "components": [{"type": "Text"}]}]},
        {"name": "Column", "rect": {"sizeDelta": [300, 400]},
         "components": [
           {"type": "Image"},
           {"type": "PickerScrollRect", "fields": {
             "ItemCount": 12, "ItemSource": "Entry", "InitialIndex": 6,
             "OnSelectItem": [{"target": "", "component": "LabelPicker", "method": "OnSelectItem",
                               "eventArg": true}]}}]}
      ]
    })";
    std::vector<std::string> errors;
    auto tmpl = Templates::Get(folder.Path(), "Widget/Wheel", &errors);
    ASSERT_TRUE(tmpl) << (errors.empty() ? "" : errors.front());
    Object* root = Templates::Build(*tmpl, nullptr);
    ASSERT_TRUE(root);
    w.ui.StepFrame();
    auto* picker = root->GetComponent<LabelPicker>();
    auto* wheel = root->Find("Column")->GetComponent<PickerScrollRect>();
    EXPECT_EQ(picker->selected, std::vector<int>{6});
    EXPECT_EQ(wheel->itemCount(), 12);
    // The template's entry is 80 high, unlike kItem, so a fixed height of 100 would be noticed.
    EXPECT_EQ(wheel->itemHeight(), 80.f) << "the source's own height";
    wheel->ScrollToIndexImmediately(11);
    EXPECT_EQ(picker->selected, (std::vector<int>{6, 11}));
    std::vector<std::string> texts;
    // The entry source has ColumnIndex 3, so the jump to 11 must give "3:11" straight away. This
    // shows that the field was copied into the entries.
    for (StringPickerItem* item : wheel->VisibleItems()) texts.push_back(item->text());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "3:11"), texts.end());
    EXPECT_TRUE(ComponentRegistry::Instance().IsA("LabelPicker", "StringPicker"));
}
