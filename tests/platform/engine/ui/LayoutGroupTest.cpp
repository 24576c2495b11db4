/*
 * Checks the layout pass: how groups place and size children, how a fitter sizes its own rectangle
 * to its content, and how often the pass runs. Most tests build a small tree under a canvas,
 * change it, step one frame and read sizes and insets, since changes are gathered and laid out
 * during the frame. Forcing a rebuild is the way to get a result without a step. Counting
 * components record how many times the pass reached them.
 */
#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "platform/engine/ui/ContentSizeFitter.h"
#include "platform/engine/ui/GridLayoutGroup.h"
#include "platform/engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/engine/ui/LayoutElement.h"
#include "platform/engine/ui/LayoutRebuilder.h"
#include "tests/platform/engine/ui/UiFixture.h"

using namespace vesko::test::ui;

namespace {

// The tolerance absorbs rounding in float positions; each axis is reported by itself so a failure
// shows which one is off.
void ExpectNear(Vec2 a_got, Vec2 a_want, const std::string& a_what) {
    EXPECT_NEAR(a_got.x, a_want.x, 1e-3f) << a_what << " x";
    EXPECT_NEAR(a_got.y, a_want.y, 1e-3f) << a_what << " y";
}

// The rectangle starts at 10 by 10, unlike the preferred sizes in most tests, so a row that shows
// its preferred size got it from the group.
RectTransform* Row(Object* a_parent, const char* a_name, float a_w, float a_h) {
    RectTransform* rt = MakeRect(a_parent, a_name, {0, 0}, {10, 10});
    auto* le = rt->object().AddComponent<LayoutElement>();
    le->SetPreferredWidth(a_w);
    le->SetPreferredHeight(a_h);
    return rt;
}

// Counts how often the layout pass runs it.
class CountingController : public Component, public LayoutController {
public:
    // Enabling asks for a pass, which is how the first frame after adding the component comes to
    // count 1.
    void OnEnable() override { LayoutRebuilder::MarkLayoutForRebuild(*RectTransform::Of(object())); }
    void SetLayoutHorizontal() override { ++horizontal; }
    void SetLayoutVertical() override { ++vertical; }
    int horizontal = 0;
    int vertical = 0;
};

// Many component classes, each a class of its own: more than the layout keeps answers for at once, so that
// classes of either kind come to share its places.
constexpr int kKinds = 96;

// Each N gives a separate class that has no part in layout, so it must be neither run by the pass
// nor asked for a size.
template <int N>
class PlainKind : public Component {};

// Indexed by the class number and shared by the whole program, so a test has to clear it before it
// counts.
std::array<int, kKinds> g_kindPasses{};

template <int N>
class ControllerKind : public Component, public LayoutController {
public:
    // Only the horizontal half counts, so one pass over a group adds exactly one.
    void SetLayoutHorizontal() override { ++g_kindPasses[N]; }
    void SetLayoutVertical() override {}
};

struct KindRow {
    RectTransform* group;
    LayoutElement* leaf;
};

template <int... Ns>
std::array<KindRow, kKinds> MakeKindRows(Object* a_canvas, std::integer_sequence<int, Ns...>) {
    std::array<KindRow, kKinds> rows{};
    auto make = [&](auto a_n) {
        // A function parameter is not a constant expression, so the number is taken from the
        // argument's type, which lets it serve as a template argument below.
        constexpr int n = decltype(a_n)::value;
        RectTransform* group = MakeRect(a_canvas, "Group" + std::to_string(n), {0, 0}, {100, 100});
        group->object().AddComponent<PlainKind<n>>();
        group->object().AddComponent<ControllerKind<n>>();
        RectTransform* leaf = Row(&group->object(), "Leaf", 10, 10);
        // The leaf gets the plain class but no controller, while its group gets both, so the two
        // kinds are asked about side by side.
        leaf->object().AddComponent<PlainKind<n>>();
        rows[n] = {group, leaf->object().GetComponent<LayoutElement>()};
    };
    (make(std::integral_constant<int, Ns>{}), ...);
    return rows;
}

}  // namespace

TEST(LayoutGroupTest, EveryComponentClassIsTakenForWhatItIsAmongManyClasses) {
    UiWorld w;
    Canvas* canvas = MakeCanvas("Canvas");
    const std::array<KindRow, kKinds> rows =
        MakeKindRows(&canvas->object(), std::make_integer_sequence<int, kKinds>{});
    w.ui.StepFrame();
    // The first frame lays out everything just created; clearing the counts here leaves only the
    // passes caused by the rounds below.
    g_kindPasses.fill(0);
    // Each change asks the classes of a leaf and of its group in turn, so that the answers for one class
    // are asked again after those of many others.
    for (int round = 0; round < 2; ++round) {
        // The width goes from 10 to 20 and then to 21, so each round is a real change. Every group
        // is then due one pass in the coming frame, and the counts add up to 1 and then 2.
        for (const KindRow& row : rows) row.leaf->SetPreferredWidth(20.f + round);
        w.ui.StepFrame();
        for (int n = 0; n < kKinds; ++n)
            EXPECT_EQ(g_kindPasses[n], round + 1)
                << "the group of class " << n << " laid out in round " << round;
        for (const KindRow& row : rows)
            EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(*RectTransform::Of(row.leaf->object())),
                            20.f + round)
                << row.group->object().name() << ": only its element has a say in the leaf's size";
    }
}

TEST(LayoutGroupTest, VerticalGroupAlignmentPaddingAndInactiveChildTable) {
    struct Case {
        const char* name;
        TextAnchor alignment;
        bool expandWidth;
        Vec2 a, b, d;  // insets of the three active children
        float width;   // of child a
    };
    // Insets are measured from the top left. Padding is left 10, right 20, top 30, bottom 40,
    // which leaves 270 by 130. The active rows need 20 + 5 + 30 + 5 + 15 = 75 in height, so middle
    // puts A at 30 + (130 - 75) / 2 = 57.5 and lower at 200 - 40 - 75 = 85. Centred, A starts at
    // 10 + (270 - 50) / 2 = 120.
    const Case cases[] = {
        {"upper left", TextAnchor::UpperLeft, false, {10, 30}, {10, 55}, {10, 90}, 50},
        {"upper centre", TextAnchor::UpperCenter, false, {120, 30}, {105, 55}, {125, 90}, 50},
        {"middle centre", TextAnchor::MiddleCenter, false, {120, 57.5f}, {105, 82.5f}, {125, 117.5f}, 50},
        {"lower centre", TextAnchor::LowerCenter, false, {120, 85}, {105, 110}, {125, 145}, 50},
        {"lower right", TextAnchor::LowerRight, false, {230, 85}, {200, 110}, {240, 145}, 50},
        {"upper left, widths expanded", TextAnchor::UpperLeft, true, {10, 30}, {10, 55}, {10, 90}, 270},
    };
    for (const auto& c : cases) {
        UiWorld w;
        MakeCanvas("Canvas");
        RectTransform* panel = MakeRect(w.ui.Find("Canvas"), "Panel", {0, 0}, {300, 200});
        auto* group = panel->object().AddComponent<VerticalLayoutGroup>();
        group->SetPadding({10, 20, 30, 40});
        group->SetSpacing(5);
        group->SetChildAlignment(c.alignment);
        group->SetChildForceExpandWidth(c.expandWidth);
        // With heights expanded, the rows would take up the spare 55 and leave the vertical
        // alignment nothing to move.
        group->SetChildForceExpandHeight(false);
        RectTransform* a = Row(&panel->object(), "A", 50, 20);
        RectTransform* b = Row(&panel->object(), "B", 80, 30);
        RectTransform* hidden = Row(&panel->object(), "C", 60, 10);
        // While inactive, C takes neither its height of 10 nor a gap, so D follows B directly.
        hidden->object().SetActive(false);
        RectTransform* d = Row(&panel->object(), "D", 40, 15);
        w.ui.StepFrame();
        ExpectNear(InsetInParent(*a), c.a, std::string(c.name) + ": A");
        ExpectNear(InsetInParent(*b), c.b, std::string(c.name) + ": B");
        ExpectNear(InsetInParent(*d), c.d, std::string(c.name) + ": D");
        EXPECT_FLOAT_EQ(a->width(), c.width) << c.name;
        EXPECT_FLOAT_EQ(b->height(), 30) << c.name;

        hidden->object().SetActive(true);
        w.ui.StepFrame();
        // The distance from B to D is compared, not D's own inset, because a taller content also
        // shifts the rows when they are centred or aligned low.
        EXPECT_NEAR(InsetInParent(*d).y - InsetInParent(*b).y, 30 + 5 + 10 + 5, 1e-3f)
            << c.name << ": the child made active takes its room";
    }
}

TEST(LayoutGroupTest, FitterSizesToContentAndLeavesTheSizeWhenDisabled) {
    UiWorld w;
    MakeCanvas("Canvas");
    RectTransform* list = MakeRect(w.ui.Find("Canvas"), "List", {0, 0}, {300, 10});
    auto* group = list->object().AddComponent<VerticalLayoutGroup>();
    group->SetPadding({0, 0, 5, 5});
    group->SetSpacing(2);
    // The fitter sits on the same object as the group and takes the height the group works out
    // from its rows and padding.
    auto* fitter = list->object().AddComponent<ContentSizeFitter>();
    fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    Row(&list->object(), "R1", 10, 40);
    Row(&list->object(), "R2", 10, 60);
    w.ui.StepFrame();
    EXPECT_FLOAT_EQ(list->height(), 5 + 40 + 2 + 60 + 5);

    fitter->SetEnabled(false);
    RectTransform* r2 = RectTransform::Of(*w.ui.Find("Canvas/List/R2"));
    // The rows now want 112 + 2 + 30 = 144, but the height stays at 112, so they have to give way.
    RectTransform* r3 = Row(&list->object(), "R3", 10, 30);
    w.ui.StepFrame();
    EXPECT_FLOAT_EQ(list->height(), 112) << "a disabled fitter leaves the size as it was";
    EXPECT_LT(r2->height(), 60) << "the rows are squeezed into the size that was left";
    EXPECT_NEAR(InsetInParent(*r3).y, InsetInParent(*r2).y + r2->height() + 2, 1e-3f)
        << "the group still lays out the new row";

    group->SetEnabled(false);
    RectTransform* r4 = Row(&list->object(), "R4", 10, 30);
    // Read before the step, so the comparison shows whether the frame moved the row.
    const Vec2 before = InsetInParent(*r4);
    w.ui.StepFrame();
    ExpectNear(InsetInParent(*r4), before, "a disabled group leaves its new child where it was");

    fitter->SetEnabled(true);
    group->SetEnabled(true);
    w.ui.StepFrame();
    // Both parts are back on, so all four rows count at their full preferred heights, 176 in
    // total.
    EXPECT_FLOAT_EQ(list->height(), 5 + 40 + 2 + 60 + 2 + 30 + 2 + 30 + 5);
}

TEST(LayoutGroupTest, LayoutRunsOncePerFrameAndOnlyWhenSomethingChanged) {
    UiWorld w;
    MakeCanvas("Canvas");
    RectTransform* rt = MakeRect(w.ui.Find("Canvas"), "Counted", {0, 0}, {100, 100});
    auto* counter = rt->object().AddComponent<CountingController>();
    w.ui.StepFrame();
    EXPECT_EQ(counter->horizontal, 1);
    EXPECT_EQ(counter->vertical, 1);
    // The calls all fall between two frames and only mark the rectangle, so they share the pass of
    // the next step.
    for (int i = 0; i < 5; ++i) rt->SetSizeDelta({100.f + i, 100});
    w.ui.StepFrame();
    EXPECT_EQ(counter->horizontal, 2) << "five changes, one pass";
    w.ui.StepFrame();
    EXPECT_EQ(counter->horizontal, 2) << "nothing changed, no pass";
    rt->object().SetActive(false);
    // The resize comes after the object is made inactive; in the other order the change would have
    // been made on an active one.
    rt->SetSizeDelta({50, 50});
    w.ui.StepFrame();
    EXPECT_EQ(counter->horizontal, 2) << "an inactive subtree is not laid out";
}

TEST(LayoutGroupTest, HorizontalGroupSharesSurplusByFlexibleSize) {
    UiWorld w;
    MakeCanvas("Canvas");
    RectTransform* bar = MakeRect(w.ui.Find("Canvas"), "Bar", {0, 0}, {300, 40});
    auto* group = bar->object().AddComponent<HorizontalLayoutGroup>();
    // With forced expansion off, the flexible widths alone decide the shares. Both children prefer
    // a width of 0, so all 300 is surplus and splits 1 to 2 into 100 and 200.
    group->SetChildForceExpandWidth(false);
    RectTransform* one = Row(&bar->object(), "One", 0, 40);
    RectTransform* two = Row(&bar->object(), "Two", 0, 40);
    one->object().GetComponent<LayoutElement>()->SetFlexibleWidth(1);
    two->object().GetComponent<LayoutElement>()->SetFlexibleWidth(2);
    w.ui.StepFrame();
    EXPECT_FLOAT_EQ(one->width(), 100);
    EXPECT_FLOAT_EQ(two->width(), 200);
    EXPECT_FLOAT_EQ(InsetInParent(*two).x, 100);

    // This leaves a total weight of 1, held by the first child, which therefore gets the whole
    // width.
    two->object().GetComponent<LayoutElement>()->SetIgnoreLayout(true);
    w.ui.StepFrame();
    EXPECT_FLOAT_EQ(one->width(), 300) << "a child that ignores layout takes no share";
}

TEST(LayoutGroupTest, GridFillsRowsByCellWidth) {
    UiWorld w;
    MakeCanvas("Canvas");
    RectTransform* grid = MakeRect(w.ui.Find("Canvas"), "Grid", {0, 0}, {350, 400});
    auto* g = grid->object().AddComponent<GridLayoutGroup>();
    g->SetCellSize({100, 50});
    g->SetSpacing({10, 5});
    RectTransform* cells[5];
    for (int i = 0; i < 5; ++i)
        cells[i] = MakeRect(&grid->object(), "Cell" + std::to_string(i), {0, 0}, {1, 1});
    w.ui.StepFrame();
    // Three cells need 3 * 100 + 2 * 10 = 320 of the 350, and a fourth would need 430. The third
    // cell starts at 2 * 110 = 220, and the next row at 50 + 5 = 55.
    ExpectNear(InsetInParent(*cells[2]), {220, 0}, "third cell ends the first row");
    ExpectNear(InsetInParent(*cells[3]), {0, 55}, "fourth cell starts the second row");
    ExpectNear(cells[4]->size(), {100, 50}, "cell size");

    g->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    // The fixed count overrides what the width would allow: the cell with index 4 falls in row 2,
    // column 0, at 2 * 55 = 110.
    g->SetConstraintCount(2);
    w.ui.StepFrame();
    ExpectNear(InsetInParent(*cells[4]), {0, 110}, "two columns: fifth cell on the third row");
}

TEST(LayoutGroupTest, ForceRebuildLaysOutAtOnce) {
    UiWorld w;
    MakeCanvas("Canvas");
    RectTransform* list = MakeRect(w.ui.Find("Canvas"), "List", {0, 0}, {100, 100});
    // Otherwise the spare height of 40 would be shared among the rows and push B below 30.
    list->object().AddComponent<VerticalLayoutGroup>()->SetChildForceExpandHeight(false);
    Row(&list->object(), "A", 10, 30);
    RectTransform* b = Row(&list->object(), "B", 10, 30);
    // No frame is stepped in this test, so B's place comes from this call alone: right below A,
    // with no spacing.
    LayoutRebuilder::ForceRebuildLayoutImmediate(*list);
    EXPECT_FLOAT_EQ(InsetInParent(*b).y, 30);
}
