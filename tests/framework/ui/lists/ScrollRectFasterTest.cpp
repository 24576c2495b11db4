/*
 * Checks a scroll view that multiplies the speed of fast vertical flicks, together with its
 * elastic edges, normalized positions, change events and auto-hidden scrollbar. The tests with a
 * scene run one frame to put the layout in place, then drag, press or set a position, and read the
 * velocity and where the content lies. A maximum factor of 1 switches the boost off and serves as
 * the plain scroll view to compare with.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/ui/lists/ScrollRectFaster.h"
#include "tests/support/framework/ScrollScene.h"

using namespace vesko::test::ui;
using vesko::ScrollRectFaster;

namespace {

// The velocity a scroll view keeps right after a flick of the given speed.
Vec2 VelocityAfterFlick(float a_fMaxVelocityMul, Vec2 a_from, Vec2 a_by, float a_fSpeed) {
    UiWorld w;
    // The content is far larger than the screen both ways, so that its edges do not take speed
    // from the flick. A new world for each call gives both runs the same start.
    ScrollScene<> s({20000, 20000});
    s.scroll->SetMaxVelocityMul(a_fMaxVelocityMul);
    w.ui.StepFrame();
    w.ui.Drag(a_from, a_by, a_fSpeed);
    EXPECT_FALSE(s.scroll->dragging());
    return s.scroll->velocity();
}

}  // namespace

TEST(ScrollRectFasterTest, FlingFactorFollowsTheSummedVerticalSpeed) {
    struct Case {
        const char* name;
        float velocityY, newVelocityY, maxMul, factor;
    };
    // The expected factor is the size of the sum over 8000, held between 1 and maxMul: (4000 +
    // 12000) / 8000 = 2, while 50000 / 8000 = 6.25 is cut to 3. The sign drops out, so -16000
    // gives 2 as well.
    const Case cases[] = {
        {"below 8000: as a plain scroll view", 0, 7999, 3, 1},
        {"resting: at least 1", 0, 0, 3, 1},
        {"16000 summed: twice", 4000, 12000, 3, 2},
        {"24000: the full factor", 0, 24000, 3, 3},
        {"beyond: capped at the maximum", 10000, 40000, 3, 3},
        {"downwards counts alike", -6000, -10000, 3, 2},
        {"opposite speeds cancel", 20000, -20000, 3, 1},
        {"a maximum of 1 is a plain scroll view", 0, 30000, 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ScrollRectFaster::FlingFactor(c.velocityY, c.newVelocityY, c.maxMul), c.factor)
            << c.name;
}

TEST(ScrollRectFasterTest, FastVerticalFlicksCarryFurtherThanAPlainScrollView) {
    struct Case {
        const char* name;
        Vec2 from, by;
        float speed, ratio;
    };
    const Case cases[] = {
        {"fast upward flick: three times", {540, 300}, {0, 3000}, 30000, 3},
        {"slow upward drag: the same", {540, 300}, {0, 600}, 3000, 1},
        {"fast sideways flick: the same, the factor reads vertical speed only",
         {1000, 960},
         {-3000, 0},
         30000,
         1},
    };
    for (const auto& c : cases) {
        // The same flick runs with a maximum of 3 and of 1, so the ratio of the two speeds is the
        // factor that was used.
        const Vec2 faster = VelocityAfterFlick(3, c.from, c.by, c.speed);
        const Vec2 plain = VelocityAfterFlick(1, c.from, c.by, c.speed);
        const float plainSpeed = std::hypot(plain.x, plain.y);
        ASSERT_GT(plainSpeed, 100.f) << c.name;
        EXPECT_NEAR(std::hypot(faster.x, faster.y) / plainSpeed, c.ratio, 1e-3) << c.name;
    }
}

TEST(ScrollRectFasterTest, AFrameWithoutTimeLeavesTheVelocityAlone) {
    UiWorld w;
    ScrollScene<> s({1080, 20000});
    w.ui.StepFrame();
    w.ui.Press({540, 300});
    w.ui.StepFrame();
    // Three moves over normal frames build up a speed, so there is something to keep when the
    // clock stands still.
    for (float y : {350.f, 450.f, 550.f}) {
        w.ui.MoveTo({540, y});
        w.ui.StepFrame();
    }
    const Vec2 before = s.scroll->velocity();
    ASSERT_GT(before.y, 0.f);
    const float contentBefore = s.content->anchoredPosition().y;

    // A speed is distance over time, so a frame of length 0 could give an infinite value; the old
    // one must stay.
    w.ui.MoveTo({540, 700});
    w.te.engine().Step();  // the clock does not move

    EXPECT_GT(s.content->anchoredPosition().y, contentBefore) << "the drag itself still moves the content";
    EXPECT_TRUE(std::isfinite(s.scroll->velocity().y));
    EXPECT_EQ(s.scroll->velocity(), before);
    w.ui.Release();
    w.ui.StepFrame();
}

TEST(ScrollRectFasterTest, ElasticEdgeShowsAReducedOvershootAndSpringsBack) {
    UiWorld w;
    ScrollScene<> s({1080, 3000}, false, true);
    w.ui.StepFrame();
    const float top = s.content->anchoredPosition().y;
    w.ui.Press({540, 1000});
    w.ui.StepFrame();
    w.ui.MoveTo({540, 980});  // past the drag threshold: the drag starts here
    w.ui.StepFrame();
    w.ui.MoveTo({540, 580});  // 400 more, pulling the content down past its top edge
    w.ui.StepFrame();

    // The pull of 400 is damped: 400 * 0.55 = 220, 220 / 1920 + 1 = 1.1146, and (1 - 1 / 1.1146) *
    // 1920 gives about 197. However far the finger goes, the result stays below the view's height
    // of 1920.
    const float shown = (1 - 1 / (400 * 0.55f / 1920 + 1)) * 1920;
    EXPECT_NEAR(s.content->anchoredPosition().y, top - shown, 0.01);

    w.ui.Release();
    w.te.StepSeconds(2);
    EXPECT_NEAR(s.content->anchoredPosition().y, top, 0.5);
    EXPECT_EQ(s.scroll->velocity(), (Vec2{0, 0}));
}

TEST(ScrollRectFasterTest, NormalizedPositionPicksTheEndsOfTheContent) {
    UiWorld w;
    ScrollScene<> s({3000, 5000});
    s.content->SetAnchoredPosition({-700, 900});
    w.ui.StepFrame();
    struct Case {
        Vec2 normalized;
        int viewCorner,
            contentCorner;  // GetWorldCorners order: lower left, upper left, upper right, lower right
    };
    // A normalized 0 is the left or lower end and 1 the right or upper one, so {0, 1} brings the
    // upper left corners together.
    const Case cases[] = {{{0, 1}, 1, 1}, {{1, 0}, 3, 3}, {{0, 0}, 0, 0}, {{1, 1}, 2, 2}};
    for (const auto& c : cases) {
        s.scroll->SetNormalizedPosition(c.normalized);
        Vec3 view[4], content[4];
        s.view->GetWorldCorners(view);
        s.content->GetWorldCorners(content);
        EXPECT_NEAR(content[c.contentCorner].x, view[c.viewCorner].x, 0.01)
            << c.normalized.x << c.normalized.y;
        EXPECT_NEAR(content[c.contentCorner].y, view[c.viewCorner].y, 0.01)
            << c.normalized.x << c.normalized.y;
        const Vec2 read = s.scroll->normalizedPosition();
        EXPECT_NEAR(read.x, c.normalized.x, 1e-4);
        EXPECT_NEAR(read.y, c.normalized.y, 1e-4);
    }
}

TEST(ScrollRectFasterTest, DisablingStopsTheContentAndReportsEachMoveOnce) {
    UiWorld w;
    ScrollScene<> s({1080, 20000}, false, true);
    std::vector<Vec2> reported;
    s.scroll->onValueChanged().AddListener([&](Vec2 a_pos) { reported.push_back(a_pos); });
    w.ui.StepFrame();
    // Drops what the first frame reported, so that the list holds the drag's values alone.
    reported.clear();
    w.ui.Drag({540, 300}, {0, 1500}, 20000);
    ASSERT_GT(s.scroll->velocity().y, 0.f);
    ASSERT_FALSE(reported.empty());
    EXPECT_GT(reported.back().y, 0.f);
    EXPECT_LT(reported.back().y, 1.f) << "the top is 1, and the content has moved down from it";

    s.scroll->SetEnabled(false);
    EXPECT_EQ(s.scroll->velocity(), (Vec2{0, 0}));
    const float stopped = s.content->anchoredPosition().y;
    s.scroll->SetEnabled(true);
    reported.clear();
    // A leftover speed would carry the content on during these five frames and report new
    // positions.
    w.ui.StepFrames(5);
    EXPECT_EQ(s.content->anchoredPosition().y, stopped) << "enabled again from rest";
    EXPECT_TRUE(reported.empty()) << "nothing moved, so nothing is reported";
}

TEST(ScrollRectFasterTest, AutoHiddenScrollbarShowsOnlyWhenTheContentOverflows) {
    UiWorld w;
    ScrollScene<> s({1080, 960}, false, true);
    RectTransform* barRect = MakeRect(&s.view->object(), "Bar", {1, 0}, {1, 1}, {1, .5f}, {0, 0}, {20, 0});
    barRect->object().AddComponent<Image>();
    auto* bar = barRect->object().AddComponent<vesko::engine::Scrollbar>();
    // With this direction value 1 is the upper end, which matches a normalized position of 1 at
    // the top.
    bar->SetDirection(vesko::engine::Scrollbar::Direction::BottomToTop);
    s.scroll->SetVerticalScrollbar(bar);
    s.scroll->SetVerticalScrollbarVisibility(ScrollRectFaster::ScrollbarVisibility::AutoHide);
    w.ui.StepFrame();
    EXPECT_FALSE(barRect->object().activeSelf()) << "half the view's height fits";

    s.content->SetSizeDelta({1080, 3840});
    w.ui.StepFrame();
    EXPECT_TRUE(barRect->object().activeSelf());
    // The view shows 1920 of 3840, half of the content.
    EXPECT_FLOAT_EQ(bar->size(), 0.5f);
    EXPECT_FLOAT_EQ(bar->value(), 1.f) << "at the top";

    bar->SetValue(0);
    EXPECT_NEAR(s.scroll->verticalNormalizedPosition(), 0, 1e-4) << "the bar moves the content";
}
