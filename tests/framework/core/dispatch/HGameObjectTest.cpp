/*
 * Checks what a component's destruction does to its object and to the work and waits it has
 * queued. Destroy calls the WillDestroy hook, parks the object in the dispatcher's recycle bin and
 * lets it go at the third pass; without a dispatcher the object goes with the frame. Work queued
 * through the component is skipped once it is destroyed, a callback wait ends without its call,
 * and an awaited wait completes. Tests keep a Ref to the object when they must ask whether it
 * still exists, and keep the hook counts outside the component for the same reason.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/dispatch/HGameObject.h"
#include "framework/core/dispatch/HProcManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/TestEngine.h"

using namespace vesko;
using engine::Object;
using engine::Ref;
using test::DispatcherEngine;

namespace {

// Lives in the test rather than in the probe, so the counts can still be read after the probe is
// gone.
struct Counts {
    int willDestroy = 0;
    int updates = 0;
    int disables = 0;
    int destroyHooks = 0;
};

class Probe : public HGameObject {
public:
    void WillDestroy() override { ++counts->willDestroy; }
    void Update() override { ++counts->updates; }
    void OnDisable() override { ++counts->disables; }
    void OnDestroy() override {
        // The base hook still runs afterwards, so counting does not replace what the base class
        // does on destruction.
        ++counts->destroyHooks;
        HGameObject::OnDestroy();
    }
    Counts* counts = nullptr;
};

Probe* MakeProbe(const char* a_name, Counts& a_counts, Object* a_parent = nullptr) {
    auto* p = Object::Create(a_name, a_parent)->AddComponent<Probe>();
    // The pointer is null until AddComponent has returned, so none of the counting hooks may run
    // before this line.
    p->counts = &a_counts;
    return p;
}

}  // namespace

TEST(HGameObjectTest, DestroyParksTheObjectForTwoPassesAndRemovesItAtTheThird) {
    DispatcherEngine de;
    Counts counts;
    Object* panel = Object::Create("Panel");
    panel->SetLocalPosition({100, 50, 0});
    Probe* probe = MakeProbe("Row", counts, panel);
    probe->object().SetLocalPosition({10, 20, 0});
    de.StepFrame();
    Ref<Object> row(&probe->object());
    // Taken while the row still hangs under the offset panel. Moving it to the recycle bin with
    // only its local position kept would change this value.
    const engine::Vec3 world = row->position();
    // The frame above may already have updated the probe, so the later checks compare with this
    // count and not with zero.
    const int updates = counts.updates;

    probe->Destroy();
    EXPECT_TRUE(probe->IsDestroyed());
    EXPECT_EQ(counts.willDestroy, 1);
    EXPECT_EQ(row->parent(), HProcManager::RecycleBin());
    EXPECT_FALSE(row->activeInHierarchy());
    EXPECT_EQ(counts.disables, 1);
    EXPECT_EQ(row->position(), world) << "parked where it was";
    for (int pass = 1; pass <= 2; ++pass) {
        de.StepPasses(1);
        EXPECT_TRUE(row) << "still there after pass " << pass;
        EXPECT_EQ(counts.updates, updates) << "no updates while parked";
    }
    EXPECT_EQ(counts.destroyHooks, 0);
    de.StepPasses(1);
    EXPECT_FALSE(row) << "gone at the third pass";
    EXPECT_EQ(counts.destroyHooks, 1);
    EXPECT_NE(panel->activeSelf(), false) << "only the component's own object goes";
}

TEST(HGameObjectTest, DestroyingTwiceOrWithoutADispatcher) {
    {
        DispatcherEngine de;
        Counts counts;
        Probe* probe = MakeProbe("Twice", counts);
        Ref<Object> ref(&probe->object());
        probe->Destroy();
        de.StepPasses(1);
        probe->Destroy();
        // WillDestroy runs for each call, while the object itself is removed once.
        EXPECT_EQ(counts.willDestroy, 2);
        // One pass has run since the first Destroy, so these two make three. Had the second call
        // restarted the count, the object would still be here.
        de.StepPasses(2);
        EXPECT_FALSE(ref) << "the first call's third pass";
        EXPECT_EQ(counts.destroyHooks, 1);
        // Takes the dispatcher past the third pass of the second call, when the object no longer
        // exists.
        de.StepPasses(2);
    }
    {
        HProcManager::ResetForTests();
        test::TestEngine te;
        Counts counts;
        Probe* probe = MakeProbe("Alone", counts);
        Ref<Object> ref(&probe->object());
        // With no recycle bin to park in, the object is handed straight to the engine and needs no
        // passes to go away.
        probe->Destroy();
        EXPECT_TRUE(probe->IsDestroyed());
        EXPECT_EQ(HProcManager::current(), nullptr) << "Destroy creates no dispatcher";
        te.StepFrame();
        EXPECT_FALSE(ref) << "destroyed with the frame";
        EXPECT_EQ(counts.destroyHooks, 1);
    }
    HProcManager::ResetForTests();
}

TEST(HGameObjectTest, WorkQueuedByADestroyedComponentIsSkipped) {
    DispatcherEngine de;
    Counts counts;
    Probe* gone = MakeProbe("Gone", counts);
    Probe* alive = MakeProbe("Alive", counts);
    std::vector<std::string> ran;
    gone->RunOnMainThread([&] { ran.push_back("gone: main thread"); }, 0, 2);
    gone->RunNextFrameOnMainThread([&] { ran.push_back("gone: next frame"); });
    gone->RunOnMainThread([&](std::any) { ran.push_back("gone: with argument"); }, 1);
    // The join makes sure the item is queued before Destroy below, so it is the destruction that
    // stops it and not a late arrival.
    std::thread([&] { gone->RunOnMainThread([&] { ran.push_back("gone: from a thread"); }); }).join();
    alive->RunOnMainThread([&] { ran.push_back("alive"); }, 0, 2);
    gone->Destroy();
    // Four passes go beyond the latest due pass above, which is 2, so an item that was merely late
    // would show up.
    de.StepPasses(4);
    EXPECT_EQ(ran, (std::vector<std::string>{"alive"}));

    // Work outliving its component's memory is skipped as well.
    Probe* freed = MakeProbe("Freed", counts);
    freed->RunOnMainThread([&] { ran.push_back("freed"); }, 0, 3);
    // Bypasses the component's own Destroy. The item is due at pass 3, after the object has gone,
    // so the skip must not depend on reading the component then.
    Object::Destroy(&freed->object());
    de.StepPasses(4);
    // The one entry is still "alive" from the first half.
    EXPECT_EQ(ran.size(), 1u);
}

TEST(HGameObjectTest, OneArgumentWorkGetsItsArgumentAtTheSkippedPass) {
    DispatcherEngine de;
    Counts counts;
    Probe* probe = MakeProbe("Probe", counts);
    // Captured by reference and used as the loop counter below, so the work can note the pass it
    // runs in.
    int pass = 0;
    int ranAt = 0;
    std::string got;
    probe->RunNextFrameOnMainThread(
        [&](std::any a_obj) {
            got = std::any_cast<std::string>(a_obj);
            ranAt = pass;
        },
        std::string("row 7"), 2);
    for (pass = 1; pass <= 5; ++pass) de.StepPasses(1);
    // Skipping 2 passes means running at the third.
    EXPECT_EQ(ranAt, 3);
    EXPECT_EQ(got, "row 7");
}

TEST(HGameObjectTest, WaitUntilCallsBackUnlessTheComponentIsDestroyedFirst) {
    DispatcherEngine de;
    HProcManager* pm = HProcManager::current();
    Counts counts;
    int calls = 0;
    auto cb = [&] { ++calls; };
    bool holds = false;
    auto until = [&] { return holds; };

    Probe* destroyed = MakeProbe("Destroyed", counts);
    destroyed->Destroy();
    EXPECT_FALSE(destroyed->WaitUntil([] { return true; }, cb));
    EXPECT_EQ(calls, 1) << "a held condition calls back at once, even on a destroyed component";

    // Parked (inactive) components keep waiting: the wait runs on the dispatcher.
    Object* panel = Object::Create("Panel");
    Probe* parked = MakeProbe("Parked", counts, panel);
    calls = 0;
    auto handle = parked->WaitUntil(until, cb);
    ASSERT_TRUE(pm->IsFrameTaskRunning(handle));
    panel->SetActive(false);
    de.te().StepFrames(2);
    holds = true;
    de.StepFrame();
    EXPECT_EQ(calls, 1);

    struct Case {
        const char* name;
        bool throughRecycleBin;
    };
    // Destroy parks the object first, so it outlives the check after one frame; engine destruction
    // skips the parking. The wait has to end in both cases.
    for (const Case c : {Case{"Destroy", true}, Case{"engine destruction", false}}) {
        Probe* probe = MakeProbe("Waiting", counts);
        calls = 0;
        holds = false;
        handle = probe->WaitUntil(until, cb);
        ASSERT_TRUE(pm->IsFrameTaskRunning(handle)) << c.name;
        if (c.throughRecycleBin) {
            probe->Destroy();
        } else {
            Object::Destroy(&probe->object());
        }
        // The condition is still false during this frame, so only the destruction can end the
        // wait.
        de.StepFrame();
        EXPECT_FALSE(pm->IsFrameTaskRunning(handle)) << c.name << ": the wait leaves the dispatcher";
        // Set only after the wait has left, so a wait that had survived would call back during the
        // four passes below.
        holds = true;
        de.StepPasses(4);
        EXPECT_EQ(calls, 0) << c.name;
    }
}

TEST(HGameObjectTest, WaitUntilAsyncCompletesWhenDestroyedAlthoughTheConditionNeverHeld) {
    DispatcherEngine de;
    Counts counts;
    Probe* probe = MakeProbe("Probe", counts);
    bool holds = false;
    bool heldDone = false;
    bool destroyedDone = false;
    engine::Spawn(probe->WaitUntilAsync([&] { return holds; }), [&] { heldDone = true; });
    // This condition never holds, which leaves destruction as the one way to complete.
    engine::Spawn(probe->WaitUntilAsync([] { return false; }), [&] { destroyedDone = true; });
    de.te().StepFrames(3);
    EXPECT_FALSE(heldDone);
    holds = true;
    de.te().StepFrames(2);
    EXPECT_TRUE(heldDone);
    EXPECT_FALSE(destroyedDone);
    probe->Destroy();
    de.te().StepFrames(2);
    EXPECT_TRUE(destroyedDone);

    // Without a dispatcher the awaitable still follows its condition.
    de.Shutdown();
    // Created after the dispatcher's engine was shut down, so the second half runs on an engine
    // with no dispatcher.
    test::TestEngine te;
    Probe* alone = MakeProbe("Alone", counts);
    bool aloneDone = false;
    holds = false;
    engine::Spawn(alone->WaitUntilAsync([&] { return holds; }), [&] { aloneDone = true; });
    te.StepFrames(2);
    EXPECT_FALSE(aloneDone);
    holds = true;
    te.StepFrame();
    EXPECT_TRUE(aloneDone);
}
