/*
 * Checks how a rectangle's size and position follow from its anchors, pivot, offsets and parent,
 * and how they behave when any of these change. Most tests place a child under a parent of known
 * size, change one side, and read the derived values back at once. Frames are stepped only where a
 * destroyed component has to disappear. A test engine is created first in each test, before any
 * object.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/support/TestEngine.h"

using namespace vesko::engine;
using vesko::test::TestEngine;

namespace {

// Compares both axes with a tolerance of 0.001, since the values go through float arithmetic; the
// two texts name the quantity and the case in a failure.
void ExpectNear(Vec2 a_got, Vec2 a_want, const char* a_what, const std::string& a_case) {
    EXPECT_NEAR(a_got.x, a_want.x, 1e-3f) << a_case << ": " << a_what << ".x";
    EXPECT_NEAR(a_got.y, a_want.y, 1e-3f) << a_case << ": " << a_what << ".y";
}

Vec2 XY(Vec3 a_v) { return {a_v.x, a_v.y}; }

// A 400 x 200 parent with its pivot in the middle, at the world origin.
struct Parent {
    // The declaration order matters: object is initialised before rect, whose initialiser uses it,
    // and the constructor body then sizes the rectangle.
    Object* object = Object::Create("Parent");
    RectTransform* rect = object->AddComponent<RectTransform>();
    Parent() { rect->SetSizeDelta({400, 200}); }
    // The object is created under the parent before Set runs, so the anchors already refer to the
    // parent's rectangle.
    RectTransform* Child(const char* a_name, Vec2 a_min, Vec2 a_max, Vec2 a_pivot, Vec2 a_pos, Vec2 a_size) {
        RectTransform* rt = Object::Create(a_name, object)->AddComponent<RectTransform>();
        rt->Set(a_min, a_max, a_pivot, a_pos, a_size);
        return rt;
    }
};

}  // namespace

TEST(RectTransformTest, AnchorAndPivotTable) {
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        // Size is the anchor span times the parent's size plus sizeDelta. Local position is the
        // pivot's place relative to the parent's pivot, and rectMin is minus pivot times size,
        // measured from the child's own pivot.
        Vec2 size, localPosition, rectMin;
        // Values tied to an edge or a stretch change with the parent, while a fixed size and a
        // centred position stay.
        Vec2 sizeAfterGrow, localPositionAfterGrow;  // parent grown to 600 x 300
    };
    // Take the last row, x axis: the anchors span the full 400, so the width is 400 - 20 = 380.
    // With pivot 0 the position counts from the parent's left edge, -200 + 10 = -190. In a parent
    // 600 wide these become 580 and -300 + 10 = -290.
    const Case cases[] = {
        {"centred",
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {100, 50},
         {100, 50},
         {0, 0},
         {-50, -25},
         {100, 50},
         {0, 0}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {.5f, .5f},
         {0, 0},
         {-20, -10},
         {380, 190},
         {0, 0},
         {-190, -95},
         {580, 290},
         {0, 0}},
        {"upper left, pivot upper left",
         {0, 1},
         {0, 1},
         {0, 1},
         {10, -20},
         {100, 50},
         {100, 50},
         {-190, 80},
         {0, -50},
         {100, 50},
         {-290, 130}},
        {"bottom edge stretched",
         {0, 0},
         {1, 0},
         {.5f, 0},
         {0, 5},
         {-40, 30},
         {360, 30},
         {0, -95},
         {-180, 0},
         {560, 30},
         {0, -145}},
        {"upper right, pivot upper right",
         {1, 1},
         {1, 1},
         {1, 1},
         {-5, -5},
         {50, 50},
         {50, 50},
         {195, 95},
         {-50, -50},
         {50, 50},
         {295, 145}},
        {"stretched horizontally, pivot left",
         {0, .5f},
         {1, .5f},
         {0, .5f},
         {10, 0},
         {-20, 40},
         {380, 40},
         {-190, 0},
         {0, -20},
         {580, 40},
         {-290, 0}},
    };
    for (const auto& c : cases) {
        TestEngine te;
        Parent p;
        RectTransform* rt =
            p.Child(c.name, c.anchorMin, c.anchorMax, c.pivot, c.anchoredPosition, c.sizeDelta);
        ExpectNear(rt->size(), c.size, "size", c.name);
        ExpectNear(XY(rt->object().localPosition()), c.localPosition, "local position", c.name);
        ExpectNear({rt->rect().x, rt->rect().y}, c.rectMin, "rect min", c.name);
        // No frame is stepped afterwards, so the child's new size and position have to be
        // available immediately.
        p.rect->SetSizeDelta({600, 300});
        ExpectNear(rt->size(), c.sizeAfterGrow, "size after the parent grew", c.name);
        ExpectNear(XY(rt->object().localPosition()), c.localPositionAfterGrow,
                   "position after the parent grew", c.name);
        ExpectNear(rt->anchoredPosition(), c.anchoredPosition, "anchored position kept", c.name);
    }
}

TEST(RectTransformTest, ParentPivotMovesChildrenWithTheRectangle) {
    TestEngine te;
    Parent p;
    // Anchored to the parent's lower left corner, which lies at (-200, -100) while the parent's
    // pivot is in the middle.
    RectTransform* rt = p.Child("C", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    ExpectNear(XY(rt->object().localPosition()), {-200, -100}, "before", "pivot");
    p.rect->SetPivot({0, 0});  // the parent's rectangle now starts at its own origin
    ExpectNear(XY(rt->object().localPosition()), {0, 0}, "after", "pivot");
}

TEST(RectTransformTest, SizeSettersKeepTheAnchorsAndEdgesTable) {
    TestEngine te;
    Parent p;
    RectTransform* stretch = p.Child("S", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    // Axis 0 is the width. The stretched anchors already give 400, so reaching 300 takes a
    // sizeDelta of -100; the height and the anchors are untouched.
    stretch->SetSizeWithCurrentAnchors(0, 300);
    ExpectNear(stretch->size(), {300, 200}, "size", "with current anchors");
    ExpectNear(stretch->sizeDelta(), {-100, 0}, "size delta", "with current anchors");
    EXPECT_EQ(stretch->anchorMax(), (Vec2{1, 1}));

    RectTransform* edge = p.Child("E", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {10, 10});
    // Acts on the vertical axis alone: the width stays 10, and the centre lands at 100 - 20 - 25 =
    // 55.
    edge->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 20, 50);
    ExpectNear(edge->size(), {10, 50}, "size", "from the top edge");
    // Top of the child 20 below the parent's top (y = 100).
    ExpectNear(XY(edge->object().localPosition()), {0, 100 - 20 - 25}, "position", "from the top edge");
    // The second call changes x and the width but must keep the y of 55 set by the first.
    edge->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 30, 100);
    ExpectNear(XY(edge->object().localPosition()), {-200 + 30 + 50, 55}, "position",
               "then from the left edge");

    RectTransform* off = p.Child("O", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    // Offsets are distances from the anchored corners. The rectangle runs from (-190, -80) to
    // (170, 60), hence a size of 360 x 140 and a centre at (-10, -10).
    off->SetOffsetMin({10, 20});
    off->SetOffsetMax({-30, -40});
    ExpectNear(off->size(), {360, 140}, "size", "offsets");
    ExpectNear(off->offsetMin(), {10, 20}, "offset min", "offsets");
    ExpectNear(off->offsetMax(), {-30, -40}, "offset max", "offsets");
    ExpectNear(XY(off->object().localPosition()), {-10, -10}, "position", "offsets");
}

TEST(RectTransformTest, ScreenPointToLocalPointFollowsScaleRotationAndParents) {
    TestEngine te;
    Parent p;
    // Puts the child's centre at (600, 300) in the world, 100 to the right of the parent's origin.
    p.object->SetLocalPosition({500, 300, 0});
    RectTransform* rt = p.Child("C", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 0}, {40, 20});
    rt->SetLocalScale({2, 2, 1});
    rt->SetLocalEulerAngles({0, 0, 90});
    Vec2 local;
    ASSERT_TRUE(rt->ScreenPointToLocalPoint({600, 310}, local));
    // 10 up from the child's centre; rotated by 90 degrees and scaled by 2 that is 5 along the child's x.
    ExpectNear(local, {5, 0}, "local", "rotated and scaled");
    EXPECT_TRUE(rt->ContainsScreenPoint({600, 310}));
    // 50 above the centre is 25 along the child's x after undoing the scale of 2, and its half
    // width is 20.
    EXPECT_FALSE(rt->ContainsScreenPoint({600, 350})) << "beyond the rotated half width of 20 x 2";
    Vec3 corners[4];
    rt->GetWorldCorners(corners);
    // The local corner (-20, -10) is scaled to (-40, -20), and the quarter turn makes that (20,
    // -40) from the centre at (600, 300).
    ExpectNear(XY(corners[0]), {620, 260}, "lower-left corner", "rotated and scaled");

    rt->SetLocalScale({0, 1, 1});
    // With an x scale of 0, many local points share one screen point, so the call reports failure
    // and its output is not read.
    EXPECT_FALSE(rt->ScreenPointToLocalPoint({600, 310}, local)) << "a flattened rectangle has no inverse";
}

TEST(RectTransformTest, ReparentKeepsAnchoredPositionOrWorldPosition) {
    TestEngine te;
    Parent a;
    Parent b;
    b.rect->SetSizeDelta({800, 400});
    b.object->SetLocalPosition({1000, 0, 0});

    RectTransform* kept = a.Child("Kept", {0, 0}, {1, 0}, {.5f, 0}, {0, 10}, {0, 20});
    // With false the anchored values stay and the rectangle is worked out again in the new parent:
    // the width becomes 800, and y is -200 + 10 = -190.
    kept->object().SetParent(b.object, false);
    ExpectNear(kept->anchoredPosition(), {0, 10}, "anchored position", "reparent, local values kept");
    ExpectNear(kept->size(), {800, 20}, "size follows the new parent", "reparent, local values kept");
    ExpectNear(XY(kept->object().localPosition()), {0, -190}, "local position",
               "reparent, local values kept");

    RectTransform* world = a.Child("World", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {50, 0}, {10, 10});
    // With true the world position stays at 50, so under a parent at x 1000 the anchored position
    // must become 50 - 1000 = -950.
    world->object().SetParent(b.object, true);
    ExpectNear(XY(world->object().position()), {50, 0}, "world position",
               "reparent keeping the world position");
    ExpectNear(world->anchoredPosition(), {-950, 0}, "anchored position",
               "reparent keeping the world position");
}

TEST(RectTransformTest, DirectObjectMovesAndClonesStayConsistent) {
    TestEngine te;
    Parent p;
    RectTransform* rt = p.Child("C", {1, 1}, {1, 1}, {.5f, .5f}, {0, 0}, {10, 10});
    // Moving the object directly has to update the anchored position. The anchor is the parent's
    // upper right corner, (200, 100), which gives 150 - 200 = -50 and 60 - 100 = -40; z passes
    // through unchanged.
    rt->object().SetLocalPosition({150, 60, 3});
    ExpectNear(rt->anchoredPosition(), {-50, -40}, "anchored position", "moved on the object");
    EXPECT_EQ(rt->anchoredPosition3D().z, 3);

    // A stretched row with a child pinned to its right edge, cloned under a wider parent.
    Object* holder = Object::Create("Holder");
    holder->AddComponent<RectTransform>()->SetSizeDelta({100, 100});
    Object* row = Object::Create("Row", holder);
    row->AddComponent<RectTransform>()->Set({0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 30});
    Object* tag = Object::Create("Tag", row);
    tag->AddComponent<RectTransform>()->Set({1, .5f}, {1, .5f}, {1, .5f}, {-5, 0}, {20, 20});
    // Cloned straight into the 400 wide parent, so the row stretches to 400 and the tag's right
    // edge moves to 200 - 5 = 195. In the 100 wide holder it was 50 - 5 = 45, and the source must
    // keep that.
    Object* clone = Object::Instantiate(*row, p.object);
    RectTransform* cloneRect = RectTransform::Of(*clone);
    RectTransform* cloneTag = RectTransform::Of(*clone->FindChild("Tag"));
    ExpectNear(cloneRect->size(), {400, 30}, "row size", "clone under a wider parent");
    ExpectNear(XY(cloneTag->object().localPosition()), {195, -15}, "tag position",
               "clone under a wider parent");
    ExpectNear(XY(RectTransform::Of(*tag)->object().localPosition()), {45, -15}, "template's tag untouched",
               "clone under a wider parent");
}

TEST(RectTransformTest, ChildrenFollowWhenTheParentRectangleComesOrGoes) {
    TestEngine te;
    Object* parent = Object::Create("Parent");
    Object* child = Object::Create("Child", parent);
    RectTransform* rt = child->AddComponent<RectTransform>();
    rt->Set({0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-10, -10});
    // Without a parent rectangle the anchors have nothing to span, so the size is the bare
    // sizeDelta, negative values included.
    EXPECT_EQ(rt->size(), (Vec2{-10, -10})) << "no parent rectangle: nothing to stretch over";
    RectTransform* prt = parent->AddComponent<RectTransform>();
    prt->SetSizeDelta({200, 100});
    EXPECT_EQ(rt->size(), (Vec2{190, 90}));
    Object::Destroy(prt);
    // Destroying the component takes effect with this frame; only then does the child lose its
    // parent rectangle and fall back to the bare sizeDelta.
    te.StepFrame();
    EXPECT_EQ(rt->size(), (Vec2{-10, -10}));
}

TEST(RectTransformTest, TheObjectsRectangleIsFoundAgainAfterItWasDestroyedAndReplaced) {
    vesko::test::TestEngine te;
    Object* o = Object::Create("O");
    RectTransform* first = o->AddComponent<RectTransform>();
    EXPECT_EQ(RectTransform::Of(*o), first);
    Object::Destroy(first);
    // A lookup that remembers the component has to keep returning it until it is really gone, and
    // must then neither return the old pointer nor miss the replacement.
    EXPECT_EQ(RectTransform::Of(*o), first) << "still there until the end of the frame";
    te.StepFrame();
    EXPECT_EQ(RectTransform::Of(*o), nullptr);
    // The object has no rectangle at this point, so Ensure has to add one, which Of then finds.
    RectTransform* second = RectTransform::Ensure(*o);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(RectTransform::Of(*o), second);
    Object* clone = Object::Instantiate(*o);
    EXPECT_NE(RectTransform::Of(*clone), second) << "a clone has its own";
    // Checks the owner as well: the clone's rectangle must belong to the clone, not refer back to
    // the source object.
    EXPECT_EQ(&RectTransform::Of(*clone)->object(), clone);
}
