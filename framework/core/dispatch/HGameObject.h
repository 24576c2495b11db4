#pragma once

#include <any>
#include <string>
#include <vector>

#include "framework/core/dispatch/HProcManager.h"
#include "platform/engine/Component.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Task.h"

namespace vesko {

// Base of the application's components. Destroy hides the component at once, parked under the dispatcher's
// inactive recycle bin, and the engine destroys its object at the third dispatcher pass; from the call on,
// IsDestroyed reads true and the work and waits this component queued are skipped.
// Hooks in order: WillDestroy (from Destroy), the creation hook (Awake), the destruction hook (OnDestroy,
// which subclasses that override it must call).
class HGameObject : public engine::Component {
public:
    using Func = HProcManager::Func;
    using FuncArg = HProcManager::FuncArg;
    using Condition = HProcManager::Condition;
    using HProcItemPtr = HProcManager::HProcItemPtr;

    HGameObject() = default;
    // A clone starts alive, with no waits of its own.
    HGameObject(const HGameObject& a_other) : engine::Component(a_other) {}

    // Also true from Destroy on, before the engine has destroyed anything.
    bool IsDestroyed() const { return m_bIsDestroyed || engine::Component::IsDestroyed(); }
    void Destroy();
    virtual void WillDestroy() {}

    // These only queue, so they may be called from any thread; the work runs on the main thread unless this
    // component has been destroyed by then.
    HProcItemPtr RunNextFrameOnMainThread(Func a_func, int a_nSkipFrameCount = 1,
                                          std::string a_strTag = "none");
    HProcItemPtr RunNextFrameOnMainThread(FuncArg a_func, std::any a_obj, int a_nSkipFrameCount = 1,
                                          std::string a_strTag = "none");
    HProcItemPtr RunOnMainThread(Func a_func, double a_fDelay = 0, int a_nDelayFrame = 0,
                                 std::string a_strTag = "none");
    HProcItemPtr RunOnMainThread(FuncArg a_func, std::any a_obj, double a_fDelay = 0, int a_nDelayFrame = 0,
                                 std::string a_strTag = "none");

    // Calls a_cb once a_until holds, unless this component is destroyed first; a condition that holds already
    // calls back at once, destroyed or not. The wait runs on the dispatcher, so it goes on while this
    // component is inactive (parked in the recycle bin, for one).
    engine::FrameTaskHandle WaitUntil(Condition a_until, Func a_cb);
    // Completes when a_until holds or this component is destroyed.
    engine::Task<void> WaitUntilAsync(Condition a_until);
    void StopProc(const HProcItemPtr& a_procItem) { HProcManager::StopProc(a_procItem); }

    void OnDestroy() override;

private:
    Func SkippedOnceDestroyed(Func a_func);
    FuncArg SkippedOnceDestroyed(FuncArg a_func);

    // Waits started on the dispatcher and not yet finished.
    std::vector<engine::FrameTaskHandle> m_ltWaitTasks;
    bool m_bIsDestroyed = false;
    bool m_bOnDestroyCalled = false;
};
VESKO_COMPONENT(HGameObject);

}  // namespace vesko
