/*
 * Tests how pointer input becomes handler calls: which object receives a press, drag, wheel step
 * or hover, and in what order. The small components log each call as "Object.event" through Note
 * into the fixture's log, and Take hands that log over for comparison. ListWithItem provides the
 * usual target, a clickable item inside a draggable list. Input comes from the UI driver's
 * gestures, except in the last test, which calls ExecuteEvents directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/ui/EventHandlers.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Input.h"
#include "platform/engine/ui/Selectable.h"
#include "tests/platform/engine/ui/UiFixture.h"

using namespace vesko::test::ui;

namespace {

// Points at the running test's log and is null between tests, when Note drops what it is given.
std::vector<std::string>* g_log = nullptr;

void Note(const Component& a_c, const char* a_what) {
    if (g_log) g_log->push_back(a_c.object().name() + "." + a_what);
}

// Takes presses and clicks.
class Clicker : public Component,
                public PointerDownHandler,
                public PointerUpHandler,
                public PointerClickHandler {
public:
    void OnPointerDown(PointerEventData&) override { Note(*this, "down"); }
    void OnPointerUp(PointerEventData&) override { Note(*this, "up"); }
    void OnPointerClick(PointerEventData&) override { Note(*this, "click"); }
};

// Takes drags and wheel steps; counts drag events and their total movement.
class Dragger : public Component,
                public InitializePotentialDragHandler,
                public BeginDragHandler,
                public DragHandler,
                public EndDragHandler,
                public ScrollHandler {
public:
    void OnInitializePotentialDrag(PointerEventData&) override { Note(*this, "potential"); }
    void OnBeginDrag(PointerEventData&) override { Note(*this, "begin"); }
    // Drag events are tallied and not logged, so the expected event lists do not depend on how
    // many frames a drag takes.
    void OnDrag(PointerEventData& a_data) override {
        ++drags;
        moved = moved + a_data.delta;
        fromPress = a_data.position - a_data.pressPosition;
    }
    void OnEndDrag(PointerEventData&) override { Note(*this, "end"); }
    void OnScroll(PointerEventData& a_data) override {
        Note(*this, "scroll");
        wheel += a_data.scrollDelta.y;
    }
    int drags = 0;
    Vec2 moved{};
    Vec2 fromPress{};
    float wheel = 0;
};

class Hover : public Component, public PointerEnterHandler, public PointerExitHandler {
public:
    void OnPointerEnter(PointerEventData&) override { Note(*this, "enter"); }
    void OnPointerExit(PointerEventData&) override { Note(*this, "exit"); }
};

struct EventSystemTest : ::testing::Test {
    void SetUp() override { g_log = &log; }
    void TearDown() override { g_log = nullptr; }
    // Leaves the log empty, so each comparison sees only the events since the previous Take.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
    std::vector<std::string> log;
};

using Lines = std::vector<std::string>;

// A draggable list with a clickable item in the middle of the screen.
struct ListWithItem {
    // The item is a child of the list and has no drag handler, so a press on it goes to the
    // Clicker while the drag is offered to the Dragger above.
    Canvas* canvas = MakeCanvas("Canvas");
    Image* list = MakeImage(&canvas->object(), "List", {0, 0}, {800, 1200});
    Image* item = MakeImage(&list->object(), "Item", {0, 0}, {600, 200});
    Dragger* dragger = list->object().AddComponent<Dragger>();
    Clicker* clicker = item->object().AddComponent<Clicker>();
};

constexpr Vec2 kCentre{540, 960};

}  // namespace

TEST_F(EventSystemTest, ClickVersusDragThresholdTable) {
    struct Case {
        const char* name;
        int threshold;
        float distance;
        Lines events;
    };
    // Reaching the threshold already starts a drag: 10 of 10 pixels begins one, 9 of 10 remains a
    // click. Once a drag has begun the item still gets its "up", but no click follows.
    const Case cases[] = {
        {"no movement", 10, 0, {"Item.down", "List.potential", "Item.up", "Item.click"}},
        {"below the threshold", 10, 9, {"Item.down", "List.potential", "Item.up", "Item.click"}},
        {"at the threshold", 10, 10, {"Item.down", "List.potential", "List.begin", "Item.up", "List.end"}},
        {"well beyond", 10, 60, {"Item.down", "List.potential", "List.begin", "Item.up", "List.end"}},
        {"within a raised threshold", 20, 15, {"Item.down", "List.potential", "Item.up", "Item.click"}},
    };
    for (const auto& c : cases) {
        UiWorld w;
        ListWithItem scene;
        EventSystem::current()->SetPixelDragThreshold(c.threshold);
        Take();
        // The speed is ten times the distance per second, or a fifth of it per frame: 60 pixels at
        // 600 a second are 12 a frame.
        w.ui.Drag(kCentre, {0, c.distance}, c.distance * 10);  // over five frames at 50 fps
        EXPECT_EQ(Take(), c.events) << c.name;
        // Without a drag OnDrag is not called and fromPress stays zero, so the end point is
        // checked only for rows that reach the threshold.
        if (c.distance >= c.threshold) {
            EXPECT_NEAR(scene.dragger->fromPress.y, c.distance, 1e-3f)
                << c.name << ": the drag reached the end";
        }
    }
}

TEST_F(EventSystemTest, EventsGoToTheNearestHandlerUpTheHierarchy) {
    UiWorld w;
    ListWithItem scene;
    MakeImage(&scene.item->object(), "Icon", {0, 0}, {50, 50});
    Take();
    EXPECT_TRUE(w.ui.Tap("Canvas/List/Item/Icon"));
    EXPECT_EQ(Take(), (Lines{"Item.down", "List.potential", "Item.up", "Item.click"}))
        << "the icon has no handler; the item above it takes the tap";

    // The item under the pointer has no scroll handler, so the wheel step passes up to the list.
    w.ui.Wheel(kCentre, -2);
    EXPECT_EQ(Take(), (Lines{"List.scroll"}));
    EXPECT_FLOAT_EQ(scene.dragger->wheel, -2);

    // A press that ends elsewhere does not click.
    w.ui.Press(kCentre);
    w.ui.StepFrame();
    w.ui.MoveTo({kCentre.x, kCentre.y + 500});
    // Raised before the frame that handles the movement, so that 500 pixels do not turn into a
    // drag. The release lies outside the item, which reaches only 100 pixels above the centre; the
    // item gets its "up" all the same, but no click.
    EventSystem::current()->SetPixelDragThreshold(100000);
    w.ui.StepFrame();
    w.ui.Release();
    w.ui.StepFrame();
    EXPECT_EQ(Take(), (Lines{"Item.down", "List.potential", "Item.up"}));
}

TEST_F(EventSystemTest, PressSelectsAndPressElsewhereDeselects) {
    UiWorld w;
    Canvas* canvas = MakeCanvas("Canvas");
    // Fills the screen behind A and has no Selectable, so the tap at (10, 10) hits an object that
    // cannot be selected and the selection is cleared.
    MakeImage(&canvas->object(), "Back", {0, 0}, {1080, 1920});
    Image* a = MakeImage(&canvas->object(), "A", {0, 300}, {200, 100});
    a->object().AddComponent<Selectable>();
    EventSystem* es = EventSystem::current();
    w.ui.Tap("Canvas/A");
    EXPECT_EQ(es->currentSelectedGameObject(), &a->object());
    w.ui.TapAt({10, 10});
    EXPECT_EQ(es->currentSelectedGameObject(), nullptr);

    a->object().GetComponent<Selectable>()->SetInteractable(false);
    w.ui.Tap("Canvas/A");
    EXPECT_EQ(es->currentSelectedGameObject(), nullptr) << "a selectable that cannot be used is not selected";
}

TEST_F(EventSystemTest, MouseHoverEntersAndLeavesDownToTheCommonAncestor) {
    UiWorld w;
    Canvas* canvas = MakeCanvas("Canvas");
    Image* panel = MakeImage(&canvas->object(), "Panel", {0, 0}, {800, 800});
    Image* left = MakeImage(&panel->object(), "Left", {-200, 0}, {300, 300});
    Image* right = MakeImage(&panel->object(), "Right", {200, 0}, {300, 300});
    for (Object* o : {&panel->object(), &left->object(), &right->object()}) o->AddComponent<Hover>();
    Input& in = w.ui.input();
    // Left spans 350 to 50 pixels left of the centre and Right mirrors it, so an offset of 200
    // falls in the middle of either. Entering runs from the outer object inwards and leaving from
    // the inner one outwards.
    in.SetMousePosition({kCentre.x - 200, kCentre.y});
    w.ui.StepFrame();
    EXPECT_EQ(Take(), (Lines{"Panel.enter", "Left.enter"}));
    in.SetMousePosition({kCentre.x + 200, kCentre.y});
    w.ui.StepFrame();
    EXPECT_EQ(Take(), (Lines{"Left.exit", "Right.enter"})) << "the panel stays entered";
    // The panel begins 140 pixels from the screen's left edge, so this point is outside it and
    // both objects are left.
    in.SetMousePosition({5, 5});
    w.ui.StepFrame();
    EXPECT_EQ(Take(), (Lines{"Right.exit", "Panel.exit"}));
}

TEST_F(EventSystemTest, DriverGesturesTakeTheFramesTheirSpeedGives) {
    UiWorld w;  // 50 frames a second
    ListWithItem scene;
    // The path (300, -400) is 500 pixels long, and 2500 pixels a second at 50 frames a second are
    // 50 a frame, hence ten drag events.
    w.ui.Drag(kCentre, {300, -400}, 2500);  // 500 pixels at 50 pixels a frame
    EXPECT_EQ(scene.dragger->drags, 10);
    EXPECT_NEAR(scene.dragger->moved.x, 300, 1e-3f);
    EXPECT_NEAR(scene.dragger->moved.y, -400, 1e-3f);

    int seen = 0;
    float lastDistance = 0;
    // Counts the frames in which exactly two touches are down and keeps their latest distance.
    // Both pointers must be set before such a frame runs, since Update writes through them.
    struct Watch : Component {
        int* seen;
        float* distance;
        void Update() override {
            Input* in = Input::Current();
            if (in->touchCount() != 2) return;
            ++*seen;
            const Vec2 d = in->GetTouch(1).position - in->GetTouch(0).position;
            *distance = std::sqrt(d.x * d.x + d.y * d.y);
        }
    };
    auto* watch = Object::Create("Watch")->AddComponent<Watch>();
    watch->seen = &seen;
    watch->distance = &lastDistance;
    // The fingers go from 100 to 400 pixels apart in six moves. With the press and lift frames
    // that makes 1 + 6 + 1 = 8 sightings, and the last distance seen is 400.
    w.ui.Pinch(kCentre, 100, 400, 6);
    EXPECT_EQ(seen, 8) << "two fingers in the press frame, the six moves and the lift";
    EXPECT_FLOAT_EQ(lastDistance, 400);
}

TEST_F(EventSystemTest, ExplicitDeliveryToEveryAncestor) {
    UiWorld w;
    ListWithItem scene;
    Object* outer = &scene.canvas->object();
    // The canvas now has a Clicker as the item does. Delivery starts at the item's parent, so only
    // "Canvas.down" is logged; the list in between has no press handler and is passed over.
    outer->AddComponent<Clicker>();
    Take();
    PointerEventData data;
    ExecuteEvents::ExecuteAncestors<PointerDownHandler>(
        &scene.item->object(), [&](PointerDownHandler& h) { h.OnPointerDown(data); });
    EXPECT_EQ(Take(), (Lines{"Canvas.down"}))
        << "the item itself is skipped; ancestors without the handler too";
    ExecuteEvents::ExecuteAncestors<InitializePotentialDragHandler>(
        &scene.item->object(), [&](InitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
    EXPECT_EQ(Take(), (Lines{"List.potential"}));
}
