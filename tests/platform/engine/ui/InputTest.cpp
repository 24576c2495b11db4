/*
 * Checks that raw input reports, which may come at any moment between frames, are turned into a
 * state that holds steady for one frame. Tests feed button, key, touch, wheel and text reports,
 * step the engine, and read the result; nothing is read before a step. Edges such as down, up and
 * Began last a single frame, while held state carries on until a new report.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/ui/Input.h"
#include "tests/support/TestEngine.h"

using namespace vesko::engine;
using vesko::test::TestEngine;

namespace {

struct Sample {
    bool down, held, up;
    bool operator==(const Sample&) const = default;
};

Sample Primary(const Input& a_in) {
    return {a_in.GetMouseButtonDown(0), a_in.GetMouseButton(0), a_in.GetMouseButtonUp(0)};
}
Sample KeyOf(const Input& a_in, KeyCode a_k) {
    return {a_in.GetKeyDown(a_k), a_in.GetKey(a_k), a_in.GetKeyUp(a_k)};
}

}  // namespace

TEST(InputTest, ButtonsAndKeysReadPerFrameTable) {
    struct Case {
        const char* name;
        // An empty inner list means no report came, so the held state carries over. There must be
        // an entry for each expected frame, since both lists are read with the same index.
        std::vector<std::vector<bool>> reportsPerFrame;  // button states reported before each frame
        std::vector<Sample> frames;
    };
    // Held follows the last report, while down and up each remember that such an edge occurred.
    // Press and release within one gap therefore give down and up without held, and release then
    // press gives all three.
    const Case cases[] = {
        {"press, hold, release",
         {{true}, {}, {false}, {}},
         {{true, true, false}, {false, true, false}, {false, false, true}, {false, false, false}}},
        {"press and release between two frames",
         {{true, false}, {}},
         {{true, false, true}, {false, false, false}}},
        {"release and press again between two frames",
         {{true}, {false, true}, {false}},
         {{true, true, false}, {true, true, true}, {false, false, true}}},
    };
    for (const auto& c : cases) {
        TestEngine te;
        Input& in = *Input::Current();
        for (size_t f = 0; f < c.frames.size(); ++f) {
            for (bool state : c.reportsPerFrame[f]) {
                in.SetMouseButton(0, state);
                in.SetKey(KeyCode::Escape, state);
            }
            te.StepFrame();
            EXPECT_EQ(Primary(in), c.frames[f]) << c.name << ", frame " << f;
            EXPECT_EQ(KeyOf(in, KeyCode::Escape), c.frames[f]) << c.name << ", frame " << f << ", key";
        }
    }
}

TEST(InputTest, TouchPhasesAndThePrimaryPointer) {
    TestEngine te;
    Input& in = *Input::Current();
    in.TouchDown(3, {100, 200});
    te.StepFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(in.GetMouseButtonDown(0)) << "the first touch is the primary pointer";
    EXPECT_EQ(in.mousePosition(), (Vec2{100, 200}));
    te.StepFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
    // The finger id stays 3 while GetTouch takes a position in the list. The delta is measured
    // from the last frame: 110 - 100 = 10 and 190 - 200 = -10.
    in.TouchMove(3, {110, 190});
    in.TouchDown(4, {500, 500});
    te.StepFrame();
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vec2{10, -10}));
    EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Began);
    in.TouchUp(3);
    te.StepFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    // An ended touch stays listed for the one frame that shows Ended; the next step drops it and
    // finger 4 moves up to position 0.
    te.StepFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, 4);

    in.SetMultiTouchEnabled(false);
    in.TouchDown(5, {1, 1});
    te.StepFrame();
    EXPECT_EQ(in.touchCount(), 1) << "one finger only without multi-touch";

    in.TouchUp(4);
    in.TouchUp(5);
    // Two steps are needed to empty the list, one to show finger 4 as ended and one to remove it.
    te.StepFrame();
    te.StepFrame();
    in.TouchDown(6, {7, 7});
    // Both reports fall in one gap, yet the phases are spread over frames: Began, then Ended, then
    // gone.
    in.TouchUp(6);
    te.StepFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began)
        << "a touch lifted before any frame saw it still begins";
    te.StepFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    te.StepFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(InputTest, WheelAndTextLastOneFrame) {
    TestEngine te;
    Input& in = *Input::Current();
    in.AddWheel(1);
    in.AddWheel(0.5f);
    in.AddText("가a");
    // The byte 0xff cannot occur in valid UTF-8. It is added to the text already waiting, so one
    // bad byte does not cost the good characters before it.
    in.AddText("\xff");
    te.StepFrame();
    EXPECT_FLOAT_EQ(in.mouseScrollDelta(), 1.5f);
    EXPECT_EQ(in.inputString(), U"가a\uFFFD") << "malformed bytes become the replacement character";
    te.StepFrame();
    EXPECT_FLOAT_EQ(in.mouseScrollDelta(), 0);
    EXPECT_TRUE(in.inputString().empty());
}
