/*
 * Fixes the dispatcher's timing, threading and lifetime rules. Queued work first waits in a
 * process-wide pending list; at its due pass it moves to the main-thread list, which that pass
 * runs, or to the worker list, from which the workers take it. Pending work can be cleared by tag,
 * due work can only be found, and both lists outlive the moment of queuing, so captured locals
 * must live until the work is done. The tests count passes from the moment of queuing and drive
 * them by hand through DispatcherEngine. Worker results arrive in real time and are therefore
 * awaited with StepUntil.
 */
#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/FrameworkDebug.h"
#include "framework/core/dispatch/HGameObject.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/dispatch/HProcManagerTesting.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/TestEngine.h"

using namespace vesko;
using engine::LogCapture;
using engine::LogLevel;
using engine::Object;
using engine::Ref;
using test::DispatcherEngine;
using test::TestEngine;
using Func = HProcManager::Func;

namespace {

// One-argument work that calls a_f only when it is given the 7 it was queued with.
HProcManager::FuncArg WithSeven(Func a_f) {
    // An argument of another type makes any_cast throw, so a_f is not called then either and the
    // case fails for want of a run.
    return [a_f](std::any a_obj) {
        if (std::any_cast<int>(a_obj) == 7) a_f();
    };
}

// Builds the expected passes of a repeating timer, both ends included: Every(3, 3, 30) gives 3, 6,
// 9 and so on up to 30.
std::vector<int> Every(int a_nStep, int a_nFirst, int a_nLast) {
    std::vector<int> out;
    for (int p = a_nFirst; p <= a_nLast; p += a_nStep) out.push_back(p);
    return out;
}

// Holds every worker inside a pinned item until released, so that due worker items stay in the worker list.
// Releases on destruction, before the engine joins the workers.
class WorkerBlock {
public:
    // Queues one blocking item per listed worker and returns once all of them are running or the
    // wait has failed. Callers must check held() first: without it, due work might be taken at
    // once instead of staying in the list.
    explicit WorkerBlock(DispatcherEngine& a_de, std::vector<int> a_workers = {0, 1, 2, 3}) {
        const int count = static_cast<int>(a_workers.size());
        for (int w : a_workers)
            HProcManager::RunInThread(
                [this] {
                    // Counted from inside the item, so the count proves that the worker is
                    // occupied and not merely that the item was queued.
                    ++m_running;
                    while (!m_release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                },
                0, 0, "block", w);
        // Let go once this wait gives up, just before the drain that follows the time-out waits for the
        // blocks.
        m_bHeld =
            a_de.StepUntil([this, count, end = std::chrono::steady_clock::now() + test::kRealTimeDeadline] {
                if (std::chrono::steady_clock::now() > end) Release();
                return m_running == count;
            });
    }
    ~WorkerBlock() { Release(); }
    void Release() { m_release = true; }
    bool held() const { return m_bHeld; }

private:
    // Raised on the workers and read by the main thread, hence atomic, as is the release flag.
    std::atomic<int> m_running{0};
    std::atomic<bool> m_release{false};
    bool m_bHeld = false;
};

// Marks the frame's late update in a shared event list, so that its order against a pass can be
// read off. The events pointer must be set before the first frame, since LateUpdate uses it
// unchecked.
class LateRecorder : public engine::Component {
public:
    void LateUpdate() override { events->push_back("late update"); }
    std::vector<std::string>* events = nullptr;
};

}  // namespace

// The pass (counted from 1 after queuing) at which main-thread work runs.
TEST(HProcManagerTest, DuePassOfEachQueueKind) {
    using Queue = std::function<void(Func)>;
    // One way of queuing, the frame rate it runs at, and the complete list of passes at which the
    // work is expected. A run too many fails just like a missing one.
    struct Case {
        const char* name;
        int fps;
        Queue queue;
        std::vector<int> passes;
    };
    // Must stay above the latest single due pass in the table, which is 25.
    constexpr int kPasses = 30;
    // At 50 fps a pass is 0.02 s, so 0.5 s is due at pass 25. With both a time and delay frames
    // the later one decides: 0.1 s with 8 frames gives 8, 0.2 s with 2 frames gives 10. Delay
    // frames 0 and 1 both mean the next pass, whereas skipping n passes means pass n + 1. A
    // repeating timer counts anew from the pass it fired in: 0.05 s gives 3, 6, 9, not the 3, 5, 8
    // of a fixed schedule, and it fires at most once a pass.
    const Case cases[] = {
        {"next frame, skip 0", 50, [](Func f) { HProcManager::RunNextFrameOnMainThread(f, 0); }, {1}},
        {"next frame, default skip", 50, [](Func f) { HProcManager::RunNextFrameOnMainThread(f); }, {2}},
        {"next frame, skip 2", 50, [](Func f) { HProcManager::RunNextFrameOnMainThread(f, 2); }, {3}},
        {"next frame, skip 2, 60 fps", 60, [](Func f) { HProcManager::RunNextFrameOnMainThread(f, 2); }, {3}},
        {"next frame with an argument, skip 2",
         50,
         [](Func f) { HProcManager::RunNextFrameOnMainThread(WithSeven(f), 7, "none", 2); },
         {3}},
        {"main thread, defaults", 50, [](Func f) { HProcManager::RunOnMainThread(f); }, {1}},
        {"main thread, 1 delay frame", 50, [](Func f) { HProcManager::RunOnMainThread(f, 0, 1); }, {1}},
        {"main thread, 3 delay frames", 50, [](Func f) { HProcManager::RunOnMainThread(f, 0, 3); }, {3}},
        {"main thread with an argument, 3 delay frames",
         50,
         [](Func f) { HProcManager::RunOnMainThread(WithSeven(f), 7, 0, 3); },
         {3}},
        {"main thread, 0.1 s", 50, [](Func f) { HProcManager::RunOnMainThread(f, 0.1); }, {5}},
        {"main thread, 0.5 s", 50, [](Func f) { HProcManager::RunOnMainThread(f, 0.5); }, {25}},
        {"main thread, 0.1 s, 20 fps", 20, [](Func f) { HProcManager::RunOnMainThread(f, 0.1); }, {2}},
        // At 60 fps one frame in six has no fixed step and so no pass: the sixth pass comes at 0.1333 s.
        {"main thread, 0.1 s, 60 fps", 60, [](Func f) { HProcManager::RunOnMainThread(f, 0.1); }, {6}},
        {"main thread, 0.1 s and 8 delay frames",
         50,
         [](Func f) { HProcManager::RunOnMainThread(f, 0.1, 8); },
         {8}},
        {"main thread, 0.2 s and 2 delay frames",
         50,
         [](Func f) { HProcManager::RunOnMainThread(f, 0.2, 2); },
         {10}},
        {"queued from inside a main-thread item",
         50,
         [](Func f) { HProcManager::RunOnMainThread([f] { HProcManager::RunOnMainThread(f); }); },
         {2}},
        {"timer 0.05 s", 50, [](Func f) { HProcManager::RunTimer(f, 0.05); }, {3}},
        {"repeating timer 0.05 s", 50, [](Func f) { HProcManager::RunTimer(f, 0.05, true, true); },
         Every(3, 3, kPasses)},
        {"repeating timer 0.04 s", 50, [](Func f) { HProcManager::RunTimer(f, 0.04, true, true); },
         Every(2, 2, kPasses)},
        {"repeating timer 0.005 s, shorter than a pass", 50,
         [](Func f) { HProcManager::RunTimer(f, 0.005, true, true); }, Every(1, 1, kPasses)},
        {"repeating timer 0.03 s, 20 fps", 20, [](Func f) { HProcManager::RunTimer(f, 0.03, true, true); },
         Every(1, 1, kPasses)},
    };
    for (const auto& c : cases) {
        // A new dispatcher for each case, so that a repeating timer of one case cannot run into
        // the next.
        DispatcherEngine de(c.fps);
        int pass = 0;
        std::vector<int> ran;
        // The work reads the pass number through the reference when it runs, so what it stores is
        // the pass it ran in, not the one it was queued in.
        c.queue([&] { ran.push_back(pass); });
        for (pass = 1; pass <= kPasses; ++pass) de.StepPasses(1);
        EXPECT_EQ(ran, c.passes) << c.name;
    }
}

// Worker items fall due by the same arithmetic: they leave the pending list at their due pass.
TEST(HProcManagerTest, WorkerItemsFallDueAtTheSamePasses) {
    using Queue = std::function<void(Func)>;
    struct Case {
        const char* name;
        Queue queue;
        // Only the handover to the workers is tied to a pass; the run itself follows whenever a
        // worker gets to it.
        int duePass;
    };
    const Case cases[] = {
        {"defaults", [](Func f) { HProcManager::RunInThread(f); }, 1},
        {"2 delay frames", [](Func f) { HProcManager::RunInThread(f, 0, 2); }, 2},
        {"0.1 s", [](Func f) { HProcManager::RunInThread(f, 0.1); }, 5},
        {"with an argument, 3 delay frames", [](Func f) { HProcManager::RunInThread(WithSeven(f), 7, 0, 3); },
         3},
        {"worker timer 0.06 s", [](Func f) { HProcManager::RunTimer(f, 0.06, false); }, 3},
    };
    for (const auto& c : cases) {
        DispatcherEngine de;
        std::atomic<int> ran{0};
        // Starts at -2 because -1 is what CurrentWorkerIndex answers off the workers; the two must
        // not be confused.
        std::atomic<int> ranOn{-2};
        c.queue([&] {
            // Stored before the count goes up, so the main thread can read it as soon as it sees
            // the count.
            ranOn = HProcManager::CurrentWorkerIndex();
            ++ran;
        });
        // Steps to the pass just before the due one; the item has to be pending after each of
        // them.
        for (int pass = 1; pass < c.duePass; ++pass) {
            de.StepPasses(1);
            EXPECT_EQ(HProcManager::PendingCount(), 1u) << c.name << ", pass " << pass;
        }
        EXPECT_EQ(ran, 0) << c.name;
        de.StepPasses(1);
        EXPECT_EQ(HProcManager::PendingCount(), 0u) << c.name;
        // An empty pending list only shows that the item was handed over, so the run has to be
        // awaited.
        ASSERT_TRUE(de.StepUntil([&] { return ran > 0; })) << c.name;
        EXPECT_EQ(ran, 1) << c.name;
        EXPECT_GE(ranOn, 0) << c.name << ": ran off the workers";
    }
}

TEST(HProcManagerTest, PassesRunOnlyAtTheEndOfFramesWithAFixedStep) {
    DispatcherEngine de(60);
    engine::Engine& e = de.te().engine();
    std::vector<std::string> events;
    Object::Create("Late")->AddComponent<LateRecorder>()->events = &events;
    int passes = 0;
    int outsideFixedFrames = 0;
    // A repeating timer of zero seconds fires at each pass, which makes it a pass counter.
    HProcManager::RunTimer(
        [&] {
            ++passes;
            events.push_back("pass");
            if (!e.frameHadFixedStep()) ++outsideFixedFrames;
        },
        0, true, true);
    const int64_t fixedBefore = e.framesWithFixedStep();
    de.te().StepFrames(60);
    EXPECT_EQ(passes, e.framesWithFixedStep() - fixedBefore);
    // Sixty frames last one second, and a second holds 50 fixed steps of 0.02 s. The other ten
    // frames have no pass.
    EXPECT_EQ(passes, 50) << "60 frames at 60 fps have 50 fixed steps";
    EXPECT_EQ(outsideFixedFrames, 0);
    // Leaves only the events of the frames stepped next, so the last entry tells whether the late
    // update or the pass came last.
    events.clear();
    de.StepPasses(1);
    EXPECT_EQ(events.back(), "pass") << "a pass comes after the frame's own updates";
}

TEST(HProcManagerTest, ItemsQueuedBeforeTheDispatcherRunAtItsFirstPass) {
    HProcManager::ResetForTests();
    std::vector<std::string> ran;
    // Queued while there is neither an engine nor a dispatcher, so the item has to be kept until
    // one exists.
    HProcManager::RunOnMainThread([&] { ran.push_back("before the engine"); });
    {
        TestEngine te;
        // The join settles the queuing order, which the expected list below relies on.
        std::thread([&] {
            HProcManager::RunNextFrameOnMainThread([&] { ran.push_back("from a thread"); }, 0);
        }).join();
        EXPECT_EQ(HProcManager::current(), nullptr) << "only the main thread creates the dispatcher";
        // Frames alone do not run queued items; without a dispatcher there are no passes.
        te.StepFrames(3);
        EXPECT_TRUE(ran.empty());
        HProcManager::Init();
        te.StepFrame();  // the dispatcher starts
        EXPECT_TRUE(ran.empty());
        te.StepFixedFrames(1);
        EXPECT_EQ(ran, (std::vector<std::string>{"before the engine", "from a thread"}));

        // On the main thread, queuing creates the dispatcher when there is none.
        Object::Destroy(&HProcManager::current()->object());
        // The engine removes the destroyed object with this frame, and only then is there no
        // current dispatcher.
        te.StepFrame();
        ASSERT_EQ(HProcManager::current(), nullptr);
        HProcManager::RunOnMainThread([] {});
        EXPECT_NE(HProcManager::current(), nullptr);
    }
    HProcManager::ResetForTests();
}

TEST(HProcManagerTest, OneDispatcherLivesAcrossSceneLoadsAndKeepsItsItemsWhenDestroyed) {
    HProcManager::ResetForTests();
    {
        TestEngine te;
        te.engine().RegisterScene("Other", [](engine::Engine&) {});
        HProcManager* pm = HProcManager::Init();
        ASSERT_NE(pm, nullptr);
        // Init called again answers the existing dispatcher and does not build another.
        EXPECT_EQ(HProcManager::Init(), pm);
        Object* root = te.engine().Find("HProcManager");
        ASSERT_EQ(root, &pm->object());
        EXPECT_EQ(root->FindChild("hGameObject")->GetComponent<HGameObject>(), HProcManager::hGameObject());
        Object* bin = root->FindChild("RecycleBin");
        EXPECT_EQ(bin, HProcManager::RecycleBin());
        EXPECT_FALSE(bin->activeSelf());
        te.StepFrame();
        // The new scene's loader creates nothing, so a dispatcher found afterwards is the one that
        // was carried over.
        te.engine().LoadSceneNow("Other");
        EXPECT_EQ(HProcManager::current(), pm);

        // A second dispatcher component that starts while one is current removes its own object.
        Ref<Object> extra(Object::Create("Extra"));
        extra->AddComponent<HProcManager>();
        te.StepFrame();
        EXPECT_FALSE(extra);
        EXPECT_EQ(HProcManager::current(), pm);

        // Pending items are process-wide: they outlive the dispatcher and run under the next one.
        int ran = 0;
        // A delay of 3 keeps the item pending when the dispatcher is destroyed after the single
        // pass stepped below.
        HProcManager::RunOnMainThread([&] { ++ran; }, 0, 3);
        te.StepFixedFrames(1);
        Object::Destroy(root);
        te.StepFrame();
        EXPECT_EQ(HProcManager::current(), nullptr);
        EXPECT_EQ(HProcManager::hGameObject(), nullptr);
        // The workers have ended by the time the dispatcher is gone; the next dispatcher starts
        // its own.
        EXPECT_EQ(HProcManager::RunningWorkerCount(), 0);
        te.StepFrames(5);
        EXPECT_EQ(ran, 0);
        EXPECT_EQ(HProcManager::PendingCount(), 1u);
        HProcManager::Init();
        // The new dispatcher needs a frame to start before passes can run.
        te.StepFrame();
        te.StepFixedFrames(2);
        EXPECT_EQ(ran, 1);
    }
    HProcManager::ResetForTests();
}

TEST(HProcManagerTest, PinnedWorkWaitsForItsWorkerAndUnpinnedWorkTakesAnyWorker) {
    DispatcherEngine de;
    struct Case {
        int index;
        int pinned;
    };
    // Valid indexes 0 to 3 are kept and larger ones fall back to worker 0. Negative ones are
    // stored unchanged, and any of them means that any worker may take the item.
    for (const Case& c : {Case{7, 0}, Case{4, 0}, Case{3, 3}, Case{0, 0}, Case{-5, -5}, Case{-1, -1}})
        EXPECT_EQ(HProcManager::RunInThread([] {}, 0, 0, "none", c.index)->nRunThreadIndex, c.pinned)
            << c.index;
    // Removes the items queued just for their index, so that they do not turn up in the worker
    // list counted below.
    HProcManager::ClearProc();

    WorkerBlock block(de, {0});
    ASSERT_TRUE(block.held());
    // Workers do not all start at once. Until the four are running, a pinned item left waiting
    // would not prove that idle workers passed it over.
    ASSERT_TRUE(
        de.StepUntil([] { return HProcManager::RunningWorkerCount() == HProcManager::MAX_THREAD_COUNT; }));
    std::atomic<int> pinnedOn{-2};
    std::atomic<int> anyOn{-2};
    HProcManager::RunInThread([&] { pinnedOn = HProcManager::CurrentWorkerIndex(); }, 0, 0, "none", 7);
    HProcManager::RunInThread([&] { anyOn = HProcManager::CurrentWorkerIndex(); }, 0, 0, "none", -5);
    // Once the later, unpinned item has run, the pinned one has had the same chance to be taken.
    ASSERT_TRUE(de.StepUntil([&] { return anyOn != -2; }));
    EXPECT_GE(anyOn, 1) << "worker 0 is busy, another one takes it";
    EXPECT_EQ(pinnedOn, -2) << "waits for worker 0 although the others are idle";
    EXPECT_EQ(HProcManager::ThreadQueueCount(), 1u);
    block.Release();
    ASSERT_TRUE(de.StepUntil([&] { return pinnedOn != -2; }));
    // Index 7 was turned into worker 0.
    EXPECT_EQ(pinnedOn, 0);
}

// A worker the system left waiting while it holds the worker list stops no pass: main-thread items run at
// their passes, and the worker items that fell due meanwhile reach the workers once it goes on.
TEST(HProcManagerTest, APassDoesNotWaitForAWorkerHoldingTheWorkerList) {
    DispatcherEngine de;
    ASSERT_TRUE(
        de.StepUntil([] { return HProcManager::RunningWorkerCount() == HProcManager::MAX_THREAD_COUNT; }));
    std::atomic<bool> held{false}, release{false}, heldThroughout{false};
    // Plays the stalled worker: it takes the lock of the worker list and keeps it until told to
    // let go.
    std::thread stalled([&] {
        std::unique_lock<std::mutex> hold = dispatch_testing::HoldWorkerList();
        held = true;
        // A pass that waits for this lock would only go on at the deadline, with the lock let go.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The deadline turns a deadlock into a failed test: if the passes wait for the lock,
        // release cannot be set, since the main thread sets it only after the passes.
        while (!release && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // False means that the deadline ended the hold and not the main thread.
        heldThroughout = release.load();
    });
    while (!held) std::this_thread::yield();

    std::vector<std::string> ran;
    std::mutex ranLock;
    const auto note = [&](std::string a_str) {
        // The two items may run on different workers at the same time, so the vector needs its own
        // lock.
        std::lock_guard guard(ranLock);
        ran.push_back(std::move(a_str));
    };
    HProcManager::RunInThread([&] { note("worker 1"); });
    // Pinned to worker 0 while the item above takes any worker, so both kinds of handover are
    // tried against the held list.
    HProcManager::RunInThread([&] { note("worker 2"); }, 0, 0, "none", 0);
    bool mainRan = false;
    HProcManager::RunOnMainThread([&] { mainRan = true; }, 0, 2);
    // Covers the worker items, due at the first pass, and the main-thread item, due at the second.
    de.StepPasses(3);
    EXPECT_TRUE(mainRan);
    EXPECT_EQ(HProcManager::PendingCount(), 0u) << "both fell due";
    {
        std::lock_guard guard(ranLock);
        EXPECT_TRUE(ran.empty());
    }
    release = true;
    // Joined before heldThroughout is read, as the thread writes it on its way out.
    stalled.join();
    EXPECT_TRUE(heldThroughout) << "the passes waited for the held worker list";
    ASSERT_TRUE(de.StepUntil([&] {
        std::lock_guard guard(ranLock);
        return ran.size() == 2;
    }));
    EXPECT_EQ(HProcManager::ThreadQueueCount(), 0u);
}

TEST(HProcManagerTest, RunAsyncAnswersWhetherTheWorkReturned) {
    struct Case {
        const char* name;
        Func work;
        bool result;
        // Set for the case without work, which has nothing to send to a worker and so answers
        // before Spawn returns.
        bool completesAtOnce;
        const char* failure;
    };
    const Case cases[] = {
        {"work that returns", [] {}, true, false, nullptr},
        {"work that fails", [] { throw std::runtime_error("disk full"); }, false, false, "disk full"},
        {"no work", nullptr, false, true, nullptr},
    };
    for (const auto& c : cases) {
        DispatcherEngine de;
        LogCapture log;
        std::optional<bool> result;
        std::atomic<int> ranOn{-2};
        // Wraps the work to note its worker. Missing work must stay an empty Func, because a
        // wrapper around it would count as work.
        Func work = c.work ? Func([&, w = c.work] {
            ranOn = HProcManager::CurrentWorkerIndex();
            w();
        })
                           : Func();
        engine::Spawn(HProcManager::RunAsync(work), std::function<void(bool)>([&](bool r) { result = r; }));
        EXPECT_EQ(result.has_value(), c.completesAtOnce) << c.name;
        ASSERT_TRUE(de.StepUntil([&] { return result.has_value(); })) << c.name;
        EXPECT_EQ(*result, c.result) << c.name;
        if (c.work) {
            EXPECT_GE(ranOn, 0) << c.name << ": ran off the workers";
        }
        if (c.failure) {
            // The number may be that of any worker, since the work is not pinned. The square
            // brackets of the message itself are escaped.
            const std::regex line(std::string("Thread\\[[0-3]\\] exception : ") + c.failure);
            // The answer and the log line are awaited separately, so the check does not depend on
            // which of them comes first.
            ASSERT_TRUE(de.StepUntil([&] { return log.Contains(c.failure); })) << c.name;
            int matching = 0;
            for (const auto& l : log.Lines())
                if (l.level == LogLevel::Info && std::regex_match(l.message, line)) ++matching;
            EXPECT_EQ(matching, 1) << c.name;
        }
    }
}

TEST(HProcManagerTest, AFailingMainThreadItemIsLoggedAndTheRestOfThePassRuns) {
    DispatcherEngine de;
    LogCapture log;
    std::vector<std::string> ran;
    // Queued first on purpose: the item behind it in the same pass would be lost if the exception
    // ended the pass.
    HProcManager::RunOnMainThread([] { throw std::runtime_error("bad row"); });
    HProcManager::RunOnMainThread([&] { ran.push_back("next item"); });
    HProcManager::RunOnMainThread([&] { ran.push_back("next pass"); }, 0, 2);
    de.StepPasses(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"next item"}));
    EXPECT_EQ(log.Count(LogLevel::Info, "bad row"), 1);
    // A second pass shows that the failure did not stop the dispatcher either.
    de.StepPasses(1);
    EXPECT_EQ(ran.back(), "next pass");
}

TEST(HProcManagerTest, ClearProcRemovesPendingItemsWithTheWholeTag) {
    DispatcherEngine de;
    std::vector<std::string> ran;
    auto queue = [&](const std::string& a_tag) {
        // The tag is captured by value because the item runs long after this call has returned,
        // when a reference to the parameter would dangle.
        HProcManager::RunOnMainThread([&ran, a_tag] { ran.push_back("tag '" + a_tag + "'"); }, 0, 2, a_tag);
    };
    // Queued without a tag, which is the same as the tag "none"; ClearProc("none") below therefore
    // takes this item along with the one tagged so explicitly.
    HProcManager::RunOnMainThread([&] { ran.push_back("default tag"); }, 0, 2);
    for (const char* tag : {"none", "net", "network", ""}) queue(tag);

    HProcManager::ClearProc("");
    // The untagged item and the four tagged ones.
    EXPECT_EQ(HProcManager::PendingCount(), 5u) << "an empty tag removes nothing";
    HProcManager::ClearProc("none");
    HProcManager::ClearProc("net");
    EXPECT_FALSE(HProcManager::IsExistTagFuncInQueue("net"));
    EXPECT_TRUE(HProcManager::IsExistTagFuncInQueue("network")) << "tags compare as whole texts";
    de.StepPasses(2);
    // Of the five, "none" removed two and "net" one. The rest keep their queuing order.
    EXPECT_EQ(ran, (std::vector<std::string>{"tag 'network'", "tag ''"}));

    ran.clear();
    queue("a");
    HProcManager::RunTimer([&] { ran.push_back("timer"); }, 0.02, true, true, "b");
    // Without an argument it removes pending items whatever their tag, repeating timers included.
    HProcManager::ClearProc();
    de.StepPasses(3);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(HProcManager::PendingCount(), 0u);
}

TEST(HProcManagerTest, DueItemsAreFoundByTagButNotCleared) {
    DispatcherEngine de;
    // The main-thread list: the first item of a pass looks at the second, due in the same pass.
    bool foundDue = false;
    bool secondRan = false;
    // Both items move to the main-thread list at the start of the pass, so while this one runs the
    // second is due but has not run yet.
    HProcManager::RunOnMainThread([&] {
        foundDue = HProcManager::IsExistTagFuncInQueue("second");
        HProcManager::ClearProc("second");
    });
    HProcManager::RunOnMainThread([&] { secondRan = true; }, 0, 0, "second");
    de.StepPasses(1);
    EXPECT_TRUE(foundDue);
    EXPECT_TRUE(secondRan);
    // Once it has run, the item can no longer be found by its tag.
    EXPECT_FALSE(HProcManager::IsExistTagFuncInQueue("second"));

    // The worker list: with every worker held, a due worker item waits there.
    WorkerBlock block(de);
    ASSERT_TRUE(block.held());
    std::atomic<bool> written{false};
    HProcManager::RunInThread([&] { written = true; }, 0, 0, "db");
    // Moves the item from the pending list to the worker list, where it stays because no worker is
    // free.
    de.StepPasses(1);
    EXPECT_EQ(HProcManager::ThreadQueueCount(), 1u);
    // Takes pending items only, so the queued write survives and must still be done below.
    HProcManager::ClearProc("db");
    EXPECT_TRUE(HProcManager::IsExistTagFuncInQueue("db"));
    block.Release();
    ASSERT_TRUE(de.StepUntil([&] { return written.load(); }));
    EXPECT_FALSE(HProcManager::IsExistTagFuncInQueue("db"));
}

TEST(HProcManagerTest, StopProcEndsARepeatingTimerAndLeavesRunWorkAlone) {
    DispatcherEngine de;
    int fired = 0;
    auto timer = HProcManager::RunTimer([&] { ++fired; }, 0.04, true, true);
    de.StepPasses(4);
    // 0.04 s is two passes at 50 fps, so the timer fires at passes 2 and 4.
    EXPECT_EQ(fired, 2);
    HProcManager::StopProc(timer);
    // Enough passes for three more firings, had the timer gone on.
    de.StepPasses(6);
    EXPECT_EQ(fired, 2);

    int selfStopped = 0;
    // Declared ahead of the timer so that the work can capture it by reference. It is filled in
    // time, because the first firing comes at a pass and not inside RunTimer.
    HProcManager::HProcItemPtr self;
    self = HProcManager::RunTimer(
        [&] {
            ++selfStopped;
            HProcManager::StopProc(self);
        },
        0, true, true);
    // The timer would fire at each of these passes; stopping it during the first leaves one.
    de.StepPasses(3);
    EXPECT_EQ(selfStopped, 1) << "stopped from inside its own work";

    int once = 0;
    auto item = HProcManager::RunOnMainThread([&] { ++once; });
    de.StepPasses(1);
    // The item has already run, so stopping it has nothing to undo. A null handle on the next line
    // is accepted as well.
    HProcManager::StopProc(item);
    HProcManager::StopProc(nullptr);
    de.StepPasses(2);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(HProcManager::PendingCount(), 0u);
}

TEST(HProcManagerTest, WaitUntilCallsBackOnceTheConditionHoldsUnlessTheOwnerIsDestroyed) {
    DispatcherEngine de;
    HProcManager* pm = HProcManager::current();
    int calls = 0;
    auto cb = [&] { ++calls; };
    bool holds = false;
    auto until = [&] { return holds; };

    auto handle = HProcManager::WaitUntil([] { return true; }, cb);
    EXPECT_EQ(calls, 1) << "a held condition calls back before WaitUntil returns";
    // Nothing is left to wait for, so there is no running task to give a handle to.
    EXPECT_FALSE(handle);

    calls = 0;
    handle = HProcManager::WaitUntil(until, cb);
    ASSERT_TRUE(handle);
    // The condition is checked in frames and not in passes, so a plain frame is enough for it to
    // be noticed later.
    de.te().StepFrames(3);
    EXPECT_EQ(calls, 0);
    holds = true;
    de.StepFrame();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(pm->IsFrameTaskRunning(handle));

    // A parked owner (inactive) does not stop the wait: it runs on the dispatcher.
    Object* panel = Object::Create("Panel");
    auto* parked = Object::Create("Parked", panel)->AddComponent<HGameObject>();
    calls = 0;
    holds = false;
    handle = HProcManager::WaitUntil(until, cb, parked);
    panel->SetActive(false);
    de.te().StepFrames(2);
    holds = true;
    de.StepFrame();
    EXPECT_EQ(calls, 1);

    // A destroyed owner: no handle, no call, whether before or during the wait.
    auto* owner = Object::Create("Owner")->AddComponent<HGameObject>();
    calls = 0;
    holds = false;
    handle = HProcManager::WaitUntil(until, cb, owner);
    ASSERT_TRUE(pm->IsFrameTaskRunning(handle));
    owner->Destroy();
    // The condition is still false here, so the wait can end only because its owner was destroyed.
    de.StepFrame();
    EXPECT_FALSE(pm->IsFrameTaskRunning(handle)) << "the wait ends at its next check";
    holds = true;
    // The owner pointer can still be used: Destroy parks the object for some passes, and just one
    // frame has gone by. Although the condition holds now, a destroyed owner gets no call.
    EXPECT_FALSE(HProcManager::WaitUntil(until, cb, owner));
    de.StepPasses(4);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(HProcManager::WaitUntil(until, nullptr)) << "no callback, no wait";
}

TEST(HProcManagerTest, WaitUntilAsyncCompletesWhenTheConditionHoldsOrTheOwnerIsDestroyed) {
    // What happens after three idle frames. Each case takes one of these steps and must be done
    // two frames later.
    enum class Then { Nothing, Hold, DestroyOwner, ParkOwnerThenHold };
    struct Case {
        const char* name;
        bool holdsAtStart;
        // When false the owner passed is null, and the wait goes by the default owner.
        bool ownOwner;
        Then then;
    };
    const Case cases[] = {
        {"condition already holds", true, false, Then::Nothing},
        {"condition holds later, default owner", false, false, Then::Hold},
        {"owner destroyed, condition never holds", false, true, Then::DestroyOwner},
        {"owner parked, condition holds later", false, true, Then::ParkOwnerThenHold},
    };
    for (const auto& c : cases) {
        DispatcherEngine de;
        bool holds = c.holdsAtStart;
        HGameObject* owner = c.ownOwner ? Object::Create("Owner")->AddComponent<HGameObject>() : nullptr;
        bool done = false;
        engine::Spawn(HProcManager::WaitUntilAsync([&] { return holds; }, owner), [&] { done = true; });
        // A condition that holds at the start completes the wait inside Spawn, with no frame
        // needed.
        EXPECT_EQ(done, c.holdsAtStart) << c.name;
        de.te().StepFrames(3);
        EXPECT_EQ(done, c.holdsAtStart) << c.name;
        if (c.then == Then::Hold) holds = true;
        // The condition stays false in this case, so completion can only come from the destroyed
        // owner.
        if (c.then == Then::DestroyOwner) owner->Destroy();
        if (c.then == Then::ParkOwnerThenHold) {
            owner->object().SetActive(false);
            // One frame with the owner inactive and the condition still false: being inactive must
            // not be taken for being destroyed.
            de.StepFrame();
            EXPECT_FALSE(done) << c.name;
            holds = true;
        }
        de.te().StepFrames(2);
        EXPECT_TRUE(done) << c.name;
    }
}

TEST(HProcManagerTest, TheDebugSwitchWritesTheTraceLines) {
    DispatcherEngine de;
    LogCapture log;
    SetFrameworkDebugMode(true);
    HProcManager::RunOnMainThread([] {});
    HProcManager::RunInThread([] {});
    // Waits for the highest worker index only, so the counts below rely on the workers starting in
    // index order.
    ASSERT_TRUE(de.StepUntil([&] { return log.Contains("THREAD_STARTED [3]"); }));
    for (int i = 0; i < HProcManager::MAX_THREAD_COUNT; ++i)
        EXPECT_EQ(log.Count("THREAD_STARTED [" + std::to_string(i) + "]"), 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "HProcManager => Run in MainThread Func : "), 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "HProcManager => Send Func to Thread : "), 1);

    SetFrameworkDebugMode(false);
    // Drops the lines written so far, so that the final count sees only what is logged with the
    // switch off.
    log.Clear();
    HProcManager::RunOnMainThread([] {});
    HProcManager::RunInThread([] {});
    de.StepPasses(2);
    EXPECT_EQ(log.Count("HProcManager =>"), 0);
}

TEST(HProcManagerTest, QuitDrainsTheWorkerListAndJoinsTheWorkers) {
    {
        DispatcherEngine de;
        std::atomic<int> done{0};
        // With the workers held, the items below pile up in the worker list instead of being taken
        // one by one.
        WorkerBlock block(de);
        ASSERT_TRUE(block.held());
        constexpr int kItems = 40;
        // The index runs through -1, 0, 1, 2, 3, so eight items are open to any worker and each of
        // the four workers has eight pinned to it.
        for (int i = 0; i < kItems; ++i) HProcManager::RunInThread([&] { ++done; }, 0, 0, "db", i % 5 - 1);
        de.StepPasses(1);
        EXPECT_EQ(HProcManager::ThreadQueueCount(), static_cast<size_t>(kItems));
        // Must come before Shutdown, which joins the workers and would otherwise wait for blocks
        // that nobody releases.
        block.Release();
        de.Shutdown();
        EXPECT_EQ(done, kItems) << "every queued write is done before the workers end";
        EXPECT_EQ(HProcManager::RunningWorkerCount(), 0);
    }
    {
        // Work pinned to a worker that has not started yet is done at quit all the same.
        DispatcherEngine de;
        std::atomic<int> ranOn{-2};
        HProcManager::RunInThread([&] { ranOn = HProcManager::CurrentWorkerIndex(); }, 0, 0, "none", 3);
        de.StepPasses(1);
        // The case needs workers still missing after one pass; with all four running, worker 3
        // could take the item itself.
        ASSERT_LT(HProcManager::RunningWorkerCount(), 4);
        de.Shutdown();
        // -1 is the index off the workers: the main thread empties what is left of the list,
        // pinned items included.
        EXPECT_EQ(ranOn, -1) << "run by the quitting main thread";
    }
}
