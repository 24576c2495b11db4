/*
 * Steps a test engine frame by frame and checks in which frame, and where in it, a coroutine task
 * resumes, and what ends it. A component starts a task and owns it, so deactivating or destroying
 * its object ends the task; Spawn runs one without such an owner. Tasks report through raw
 * pointers to locals of the test body, which must live as long as the task can still run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Task.h"
#include "tests/support/TestEngine.h"

using namespace vesko::engine;
using vesko::test::TestEngine;

namespace {

// Owner for the tasks. Its hooks write to the same list a task can write to, so one vector shows
// the order of both.
class Host : public Component {
public:
    void Update() override { m_events.push_back("Update"); }
    void LateUpdate() override { m_events.push_back("LateUpdate"); }
    std::vector<std::string> m_events;
};

// Counts before it waits, so the count is 1 as soon as the task starts and 1 + n after n more
// frames.
FrameTask CountFrames(int* a_count) {
    for (;;) {
        ++*a_count;
        co_await NextFrame{};
    }
}

// Waits before it counts, so the count equals the fixed steps run since the start.
FrameTask CountFixedSteps(int* a_count) {
    for (;;) {
        co_await FixedStep{};
        ++*a_count;
    }
}

Task<int> AddLater(int a_a, int a_b) {
    co_await NextFrame{};
    co_return a_a + a_b;
}

// Throws only after its wait, so the exception starts inside a frame step and not in the call that
// starts the task.
Task<int> Fails() {
    co_await NextFrame{};
    throw std::runtime_error("no answer");
}

}  // namespace

TEST(FrameTaskTest, FixedStepsPerFrameRate) {
    // In these rows frames equals fps, so a run covers one virtual second and must give 50 steps.
    // framesWithStep is the smaller of fps and 50: at 100 fps half the frames have no step.
    struct Case {
        int fps;
        int frames;
        int framesWithStep;
        int steps;
    };
    // 0.02 s steps: at 60 fps one frame in six has none; at 20 fps each frame has two or three.
    const Case cases[] = {
        {50, 50, 50, 50}, {60, 60, 50, 50}, {100, 100, 50, 50}, {30, 30, 30, 50}, {20, 20, 20, 50}};
    for (const auto& c : cases) {
        TestEngine te(c.fps);
        auto* host = Object::Create("H")->AddComponent<Host>();
        int steps = 0;
        host->StartFrameTask(CountFixedSteps(&steps));
        te.StepFrames(c.frames);
        EXPECT_EQ(te.framesWithFixedStep(), c.framesWithStep) << c.fps << " fps";
        EXPECT_EQ(steps, c.steps) << c.fps << " fps";
    }
}

TEST(FrameTaskTest, RunsAtOnceToItsFirstWaitThenOncePerFrame) {
    TestEngine te;
    auto* host = Object::Create("H")->AddComponent<Host>();
    int frames = 0;
    auto handle = host->StartFrameTask(CountFrames(&frames));
    EXPECT_EQ(frames, 1);
    te.StepFrames(3);
    EXPECT_EQ(frames, 4);
    host->StopFrameTask(handle);
    te.StepFrames(3);
    EXPECT_EQ(frames, 4) << "a stopped task never resumes";
    EXPECT_FALSE(host->IsFrameTaskRunning(handle));
}

TEST(FrameTaskTest, EndsForGoodWhenItsObjectIsDeactivatedOrDestroyed) {
    TestEngine te;
    Object* parent = Object::Create("P");
    auto* host = Object::Create("H", parent)->AddComponent<Host>();
    int frames = 0;
    host->StartFrameTask(CountFrames(&frames));
    te.StepFrame();
    parent->SetActive(false);  // deactivated through its parent
    te.StepFrames(2);
    parent->SetActive(true);
    te.StepFrames(2);
    EXPECT_EQ(frames, 2) << "not resumed by a later activation";
    EXPECT_EQ(host->FrameTaskCount(), 0u);

    int other = 0;
    host->StartFrameTask(CountFrames(&other));
    // The task counts once at its start and once in the first of the three frames, at whose end
    // the object goes: 2.
    Object::Destroy(parent);
    te.StepFrames(3);
    EXPECT_EQ(other, 2) << "runs until the end of the frame of destruction";
    EXPECT_EQ(te.engine().Tasks().Count(), 0u);

    Object* off = Object::Create("Off");
    off->SetActive(false);
    auto* sleeping = off->AddComponent<Host>();
    int never = 0;
    vesko::engine::Log::SetConsoleEnabled(false);
    // The start is refused on an inactive object and the handle tests false. The count of 0 also
    // shows that calling a task function creates the coroutine without running its body.
    EXPECT_FALSE(sleeping->StartFrameTask(CountFrames(&never)));
    vesko::engine::Log::SetConsoleEnabled(true);
    EXPECT_EQ(never, 0);
}

TEST(FrameTaskTest, WaitsResumeWhereTheFrameOrderSays) {
    TestEngine te(50);
    auto* host = Object::Create("H")->AddComponent<Host>();
    te.StepFrame();
    host->m_events.clear();

    // The host is a parameter because a coroutine keeps its own copies of parameters, while
    // captures stay in the closure object and die with it.
    auto waits = [](Host* a_h) -> FrameTask {
        co_await EndOfFrame{};
        a_h->m_events.push_back("EndOfFrame");
        co_await NextFrame{};
        a_h->m_events.push_back("NextFrame");
        co_await FixedStep{};
        a_h->m_events.push_back("FixedStep");
        // Begun right after a fixed step, before the frame's own phase: still one whole frame away.
        co_await NextFrame{};
        a_h->m_events.push_back("NextFrameAfterFixedStep");
    };
    host->StartFrameTask(waits(host));
    // NextFrame resumes between Update and LateUpdate, FixedStep before Update. The last wait
    // begins in the fixed step of frame 3 and lets that frame's own resume point pass, so its
    // event falls in frame 4.
    te.StepFrames(4);
    const std::vector<std::string> expected = {"Update",     "LateUpdate",
                                               "EndOfFrame",  // frame 1
                                               "Update",     "NextFrame",
                                               "LateUpdate",  // frame 2
                                               "FixedStep",  "Update",
                                               "LateUpdate",  // frame 3
                                               "Update",     "NextFrameAfterFixedStep",
                                               "LateUpdate"};  // frame 4
    EXPECT_EQ(host->m_events, expected);
}

TEST(FrameTaskTest, SecondsAndConditionsOnTheVirtualClock) {
    struct Case {
        int fps;
        double seconds;
        int frames;  // frames after the start at which the task resumes
    };
    // 0.5 s at 50 fps is 25 frames of 0.02 s. Zero seconds still waits one frame, and 0.1 s at 30
    // fps must end on the third frame, not be rounded on to a fourth.
    const Case cases[] = {{50, 0.5, 25}, {20, 0.5, 10}, {60, 0.0, 1}, {30, 0.1, 3}};
    for (const auto& c : cases) {
        TestEngine te(c.fps);
        auto* host = Object::Create("H")->AddComponent<Host>();
        bool done = false;
        auto wait = [](double a_s, bool* a_done) -> FrameTask {
            co_await Seconds{a_s};
            *a_done = true;
        };
        host->StartFrameTask(wait(c.seconds, &done));
        te.StepFrames(c.frames - 1);
        EXPECT_FALSE(done) << c.fps << " fps, " << c.seconds << " s";
        te.StepFrame();
        EXPECT_TRUE(done) << c.fps << " fps, " << c.seconds << " s";
    }

    TestEngine te;
    auto* host = Object::Create("H")->AddComponent<Host>();
    std::atomic<bool> flag{false};
    bool seen = false;
    auto waitFlag = [](std::atomic<bool>* a_f, bool* a_seen) -> FrameTask {
        co_await WaitFlag(*a_f);
        *a_seen = true;
    };
    host->StartFrameTask(waitFlag(&flag, &seen));
    te.StepFrames(5);
    EXPECT_FALSE(seen);
    std::thread([&] { flag = true; }).join();
    te.StepFrame();
    EXPECT_TRUE(seen);
}

TEST(FrameTaskTest, AwaitablesNestReturnValuesAndCarryFailures) {
    TestEngine te;
    auto* host = Object::Create("H")->AddComponent<Host>();
    std::vector<std::string> log;
    auto outer = [](std::vector<std::string>* a_log) -> FrameTask {
        // Resumes in frame 1 with 5. Fails is then awaited within that frame, and its own wait
        // ends in frame 2, where the exception comes out of the co_await.
        const int sum = co_await AddLater(2, 3);
        a_log->push_back("sum " + std::to_string(sum));
        try {
            co_await Fails();
        } catch (const std::exception& e) {
            a_log->push_back(std::string("caught ") + e.what());
        }
    };
    host->StartFrameTask(outer(&log));
    EXPECT_TRUE(log.empty());
    te.StepFrames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"sum 5", "caught no answer"}));
    EXPECT_EQ(te.engine().Tasks().Count(), 0u);

    // Stopping the owner's task destroys the awaitable it is suspended in.
    int frames = 0;
    auto deep = [](int* a_frames) -> Task<void> {
        for (;;) {
            ++*a_frames;
            co_await NextFrame{};
        }
    };
    auto top = [&deep](int* a_frames) -> FrameTask { co_await deep(a_frames); };
    // The nested task runs to its first wait within the start, so frames is 1 here and 2 after one
    // step. If it outlived the stop, the two later steps would make it 4.
    auto handle = host->StartFrameTask(top(&frames));
    te.StepFrame();
    host->StopFrameTask(handle);
    te.StepFrames(2);
    EXPECT_EQ(frames, 2);

    int result = 0;
    Spawn(AddLater(20, 22), std::function<void(int)>([&](int a_v) { result = a_v; }));
    te.StepFrame();
    EXPECT_EQ(result, 42);

    // An uncaught failure ends the task and is logged.
    LogCapture capture;
    Log::SetConsoleEnabled(false);
    auto failing = []() -> FrameTask { co_await Fails(); };
    host->StartFrameTask(failing());
    te.StepFrame();
    Log::SetConsoleEnabled(true);
    EXPECT_EQ(capture.Count(LogLevel::Exception, "no answer"), 1);
}

TEST(FrameTaskTest, WorkPostedFromAnotherThreadRunsOnTheMainThreadNextFrame) {
    TestEngine te;
    std::thread::id ranOn;
    // Joining first means the work is already queued at the check below, so an empty id there
    // shows that posting did not run it.
    std::thread([&] { te.engine().Post([&] { ranOn = std::this_thread::get_id(); }); }).join();
    EXPECT_EQ(ranOn, std::thread::id{});
    te.StepFrame();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}
