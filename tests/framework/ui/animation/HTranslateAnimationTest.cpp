/*
 * Checks moves to a place and by a distance, in local and in world positions, from the offset
 * through the arrival to the callback. Updates move the object frame by frame, but the callback is
 * handed on and runs in a dispatcher pass, which does not come in each frame; the tests therefore
 * count frames for positions and passes for callbacks. Further tests cover a move made by other
 * code on the way, a start from template fields and an object under a canvas.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "framework/ui/animation/HTranslateAnimation.h"
#include "tests/support/framework/InlineTemplate.h"
#include "tests/support/framework/ScreenFixture.h"

using namespace vesko::test::ui;
using vesko::HTranslateAnimation;

namespace {

// 64 frames a second: a frame is 1/64 s and the steps below are exact. About one frame in five has no
// fixed step, and so no dispatcher pass.
constexpr int kFps = 64;

// Places the object before the component is added, and needs a ScreenWorld to exist. at() leaves z
// out; tests that care about z read it from the object.
struct Moved {
    Object* obj = Object::Create("Moved");
    HTranslateAnimation* anim = nullptr;
    explicit Moved(Vec3 a_at) {
        obj->SetPosition(a_at);
        anim = obj->AddComponent<HTranslateAnimation>();
    }
    Vec2 at() const { return {obj->position().x, obj->position().y}; }
};

}  // namespace

TEST(HTranslateAnimationTest, AGotoArrivesWaitsItsAfterDelayAndCallsBackAtTheNextDispatcherPass) {
    struct Case {
        // Counted from the arrival in frame 64: 0.5 s is 32 frames and gives 96, while 0.515625 s
        // is 33/64 s and gives 97. The two cases thus end in a frame without a pass and in one
        // with a pass, and both call back in frame 97.
        float afterDelay;
        int idleFrame;      // the first frame that reads as not animating
        int callbackFrame;  // the first frame from then on with a dispatcher pass
    };
    // Frame 96 of this world has no dispatcher pass, frame 97 has one.
    const Case cases[] = {{0.5f, 96, 97}, {0.515625f, 97, 97}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.afterDelay);
        ScreenWorld w(kFps);
        auto& engine = w.de.te().engine();
        Moved m({40, 10, 5});
        // The frame about to be stepped counts as 1, so that the numbers in the table do not
        // depend on how many frames the engine ran before.
        const int64_t first = engine.frameCount() + 1;
        auto frame = [&] { return static_cast<int>(engine.frameCount() - first + 1); };
        std::vector<int> callbacks;
        m.anim->AddGotoAnimation(100, 0, 1, false, 0, c.afterDelay, [&] { callbacks.push_back(frame()); });
        w.StepFrame();
        EXPECT_EQ(m.at(), (Vec2{40 + 60 / 64.f, 10 - 10 / 64.f})) << "(60, -10) per second";
        // 1 + 62 = 63 frames, one short of the second that the move takes.
        w.StepFrames(62);
        EXPECT_NE(m.at(), (Vec2{100, 0}));
        w.StepFrame();
        EXPECT_EQ(m.at(), (Vec2{100, 0})) << "after one second";
        EXPECT_EQ(m.obj->position().z, 5);

        int idleFrame = 0;
        int firstPassAfter = 0;
        // The limit of 120 frames ends the loop if the item never becomes idle; the checks below
        // then fail on the zeros left in idleFrame and firstPassAfter.
        while (frame() < 120) {
            // Looked at before each step, so a callback from any frame earlier than the expected
            // one is caught.
            EXPECT_TRUE(callbacks.empty()) << "frame " << frame();
            w.StepFrame();
            if (!idleFrame && !m.anim->IsAnimating()) idleFrame = frame();
            // Not an else: the frame that turns idle may itself have the pass, as in the case
            // where both numbers are 97.
            if (idleFrame && !firstPassAfter && engine.frameHadFixedStep()) firstPassAfter = frame();
            if (firstPassAfter) break;
        }
        EXPECT_EQ(idleFrame, c.idleFrame);
        EXPECT_EQ(firstPassAfter, c.callbackFrame);
        EXPECT_EQ(callbacks, (std::vector<int>{c.callbackFrame}));
        EXPECT_EQ(m.at(), (Vec2{100, 0}));
    }
}

TEST(HTranslateAnimationTest, AMoveByOtherMeansIsCarriedAlongAndTheArrivalSnaps) {
    ScreenWorld w(kFps);
    Moved m({40, 10, 0});
    int callbacks = 0;
    m.anim->AddGotoAnimation(100, 0, 1, false, 0, 0, [&] { ++callbacks; });
    // Half of the second: x is 40 + 30 = 70 and y is 10 - 5 = 5.
    w.StepFrames(32);
    EXPECT_EQ(m.at(), (Vec2{70, 5}));
    // Moves y by 50 in the middle of the item while x stays on its way.
    m.obj->SetPosition({70, 55, 0});
    w.StepFrame();
    EXPECT_EQ(m.at(), (Vec2{70 + 60 / 64.f, 55 - 10 / 64.f})) << "stepped from where it stands now";
    // The 64th update. Stepping alone would end at y = 55 - 32 x 10/64 = 50, so reading 0 shows
    // that the arrival sets the destination and does not just add the last step.
    w.StepFrames(31);
    EXPECT_EQ(m.at(), (Vec2{100, 0})) << "the destination fixed when the item was taken";
    EXPECT_TRUE(m.anim->IsAnimating()) << "until an update finds the queue empty";
    w.StepPasses(1);
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(m.anim->IsAnimating());
}

TEST(HTranslateAnimationTest, MovesByADistanceOrToAPlaceInLocalOrWorldPositions) {
    struct Case {
        const char* name;
        bool byDistance;
        bool local;
        Vec2 arg;
        // The parent is neither turned nor scaled, so a distance is the same in both spaces: (10,
        // 10) + (30, -10) = (40, 0). A place does differ: world x 1030 is 30 under the parent at
        // 1000.
        Vec2 endLocal;
    };
    // The object stands at (10, 10) under a parent at (1000, 0).
    const Case cases[] = {
        {"by a distance, local", true, true, {30, -10}, {40, 0}},
        {"by a distance, world", true, false, {30, -10}, {40, 0}},
        {"to a local place", false, true, {30, -10}, {30, -10}},
        {"to a world place", false, false, {1030, -10}, {30, -10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenWorld w(kFps);
        Object* parent = Object::Create("Parent");
        parent->SetPosition({1000, 0, 0});
        Object* o = Object::Create("Moved", parent);
        o->SetLocalPosition({10, 10, 0});
        auto* anim = o->AddComponent<HTranslateAnimation>();
        if (c.byDistance)
            anim->AddTranslateAnimation(c.arg.x, c.arg.y, 0.5f, c.local);
        else
            anim->AddGotoAnimation(c.arg.x, c.arg.y, 0.5f, c.local);
        // 16 of the 32 frames. Starting at local x 10, the cases ending at 40 stand at 25 and
        // those ending at 30 stand at 20.
        w.StepFrames(16);
        EXPECT_FLOAT_EQ(o->localPosition().x, (10 + c.endLocal.x) / 2) << "half way";
        w.StepFrames(16);
        EXPECT_FLOAT_EQ(o->localPosition().x, c.endLocal.x);
        EXPECT_FLOAT_EQ(o->localPosition().y, c.endLocal.y);
    }
}

TEST(HTranslateAnimationTest, NothingToMoveArrivesAtOnceWhateverTheOffset) {
    ScreenWorld w(kFps);
    Moved m({40, 10, 0});
    int callbacks = 0;
    // The offset of 0.5 s would hold a real move for 32 frames. With no distance to cover it is
    // not waited for, and the callback comes with the first dispatcher pass.
    m.anim->AddTranslateAnimation(0, 0, 1, false, 0.5f, 0, [&] { ++callbacks; });
    w.StepPasses(1);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(m.at(), (Vec2{40, 10}));
}

TEST(HTranslateAnimationTest, TheEditorFieldsStartAGotoAndTheDispatcherItemNeedsNoComponent) {
    ScreenWorld w(kFps);
    InlineTemplate t;
    Object* root = t.Build(R"({"name": "Moved", "position": [0, 0, 0], "components": [
        {"type": "HTranslateAnimation", "fields": {"TargetPosX": 32, "TargetPosY": 16, "Duration": 0.5,
         "Offset": 0.25, "IsLocalPos": true, "AutoStart": true}}]})");
    ASSERT_TRUE(root);
    // The offset of 0.25 s takes 16 frames. The move of 0.5 s takes 32 more, so the next check
    // falls at its middle, (16, 8), and the last at its end.
    w.StepFrames(16);
    EXPECT_EQ(root->localPosition(), (Vec3{0, 0, 0})) << "a quarter second of offset";
    w.StepFrames(16);
    EXPECT_EQ(root->localPosition(), (Vec3{16, 8, 0}));
    w.StepFrames(16);
    EXPECT_EQ(root->localPosition(), (Vec3{32, 16, 0}));

    int calls = 0;
    // Called without an object, since the function is static. It runs the function held in the
    // std::any; an empty function and a value of another type are passed over without a call or an
    // exception, which leaves the count at 1.
    HTranslateAnimation::OnProcCallback(std::any(vesko::HRunnable::Func([&] { ++calls; })));
    HTranslateAnimation::OnProcCallback(std::any(vesko::HRunnable::Func()));
    HTranslateAnimation::OnProcCallback(std::any(std::string("not a callback")));
    EXPECT_EQ(calls, 1);
}

TEST(HTranslateAnimationTest, AnInterfaceObjectKeepsItsPlaceThroughTheLayout) {
    ScreenWorld w(kFps);
    Canvas* canvas = MakeCanvas("Canvas");
    Image* image = MakeImage(&canvas->object(), "Badge", {0, 0}, {100, 100});
    auto* anim = image->object().AddComponent<HTranslateAnimation>();
    anim->AddTranslateAnimation(100, -50, 0.25f, true);
    // Half of the 16 frames, so half of (100, -50).
    w.StepFrames(8);
    EXPECT_EQ(image->rectTransform().anchoredPosition(), (Vec2{50, -25}));
    // Two frames more than the move needs: the layout runs again after the arrival and must not
    // pull the image back to where it was made.
    w.StepFrames(10);
    EXPECT_EQ(image->rectTransform().anchoredPosition(), (Vec2{100, -50}));
    EXPECT_EQ(image->object().localPosition(), (Vec3{100, -50, 0}));
}
