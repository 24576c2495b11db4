/*
 * Ties queued work and waits to the life of a component. Queued work is wrapped so that it looks
 * the component up again when it runs and does nothing once that is destroyed; waits are also kept
 * in a list, which OnDestroy uses to stop them. Destroy sets the flag the wrappers read at once,
 * while the engine object goes some passes later.
 */
#include "framework/core/dispatch/HGameObject.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "framework/core/dispatch/CallGuarded.h"
#include "platform/engine/Object.h"

namespace vesko {

using engine::FrameTaskHandle;
using engine::Object;
using engine::Ref;

void HGameObject::Destroy() {
    m_bIsDestroyed = true;
    detail::CallGuarded("WillDestroy", [this] { WillDestroy(); });
    // WillDestroy may itself have led the engine to destroy the object, and then there is nothing
    // left to park.
    if (m_bOnDestroyCalled) return;
    // current() is asked first because RecycleBin() would create a dispatcher where there is none.
    Object* bin = HProcManager::current() ? HProcManager::RecycleBin() : nullptr;
    if (!bin) {
        Object::Destroy(&object());
        return;
    }
    object().SetParent(bin, true);
    Ref<HGameObject> self(this);
    // Goes straight to HProcManager: the member of the same name would wrap the work, and the flag
    // set above would make it skip itself. A skip count of 2 starts the counter at 3, so the work
    // falls due at the third pass.
    HProcManager::RunNextFrameOnMainThread(
        [self] {
            if (HGameObject* o = self.Get(); o && !o->m_bOnDestroyCalled) Object::Destroy(&o->object());
        },
        2, "none");
}

void HGameObject::OnDestroy() {
    m_bIsDestroyed = true;
    m_bOnDestroyCalled = true;
    // The wait tasks run on the dispatcher, so it has to stop them; without one the handles are
    // just dropped.
    if (HProcManager* pm = HProcManager::current())
        for (auto it = m_ltWaitTasks.rbegin(); it != m_ltWaitTasks.rend(); ++it) pm->StopFrameTask(*it);
    m_ltWaitTasks.clear();
}

// Captures a Ref and not this, since the work may outlive the component. IsDestroyed is asked when
// the work runs, so a Destroy that comes after queuing still counts.
HGameObject::Func HGameObject::SkippedOnceDestroyed(Func a_func) {
    return [self = Ref<HGameObject>(this), func = std::move(a_func)] {
        if (const HGameObject* o = self.Get(); o && !o->IsDestroyed() && func) func();
    };
}

HGameObject::FuncArg HGameObject::SkippedOnceDestroyed(FuncArg a_func) {
    return [self = Ref<HGameObject>(this), func = std::move(a_func)](std::any a_obj) {
        if (const HGameObject* o = self.Get(); o && !o->IsDestroyed() && func) func(std::move(a_obj));
    };
}

HGameObject::HProcItemPtr HGameObject::RunNextFrameOnMainThread(Func a_func, int a_nSkipFrameCount,
                                                                std::string a_strTag) {
    return HProcManager::RunNextFrameOnMainThread(SkippedOnceDestroyed(std::move(a_func)), a_nSkipFrameCount,
                                                  std::move(a_strTag));
}

HGameObject::HProcItemPtr HGameObject::RunNextFrameOnMainThread(FuncArg a_func, std::any a_obj,
                                                                int a_nSkipFrameCount, std::string a_strTag) {
    // This overload takes the tag before the skip count, unlike the one without an argument.
    return HProcManager::RunNextFrameOnMainThread(SkippedOnceDestroyed(std::move(a_func)), std::move(a_obj),
                                                  std::move(a_strTag), a_nSkipFrameCount);
}

HGameObject::HProcItemPtr HGameObject::RunOnMainThread(Func a_func, double a_fDelay, int a_nDelayFrame,
                                                       std::string a_strTag) {
    return HProcManager::RunOnMainThread(SkippedOnceDestroyed(std::move(a_func)), a_fDelay, a_nDelayFrame,
                                         std::move(a_strTag));
}

HGameObject::HProcItemPtr HGameObject::RunOnMainThread(FuncArg a_func, std::any a_obj, double a_fDelay,
                                                       int a_nDelayFrame, std::string a_strTag) {
    return HProcManager::RunOnMainThread(SkippedOnceDestroyed(std::move(a_func)), std::move(a_obj), a_fDelay,
                                         a_nDelayFrame, std::move(a_strTag));
}

FrameTaskHandle HGameObject::WaitUntil(Condition a_until, Func a_cb) {
    bool bHolds = false;
    if (!detail::CallGuarded("HGameObject.WaitUntil condition", [&] { bHolds = !a_until || a_until(); }))
        return {};
    if (bHolds) {
        if (a_cb) detail::CallGuarded("HGameObject.WaitUntil callback", a_cb);
        return {};
    }
    if (!HProcManager::current()) return {};
    Ref<HGameObject> self(this);
    // Shared because the completion needs a handle that is known only after StartWaitTask returns,
    // and it may run before that; the handle is then still empty and there is nothing to erase.
    auto handle = std::make_shared<FrameTaskHandle>();
    auto completion = [self, handle, cb = std::move(a_cb)] {
        if (HGameObject* o = self.Get(); o && *handle) std::erase(o->m_ltWaitTasks, *handle);
        if (cb) cb();
    };
    *handle = HProcManager::StartWaitTask(self, std::move(a_until), std::move(completion));
    // A wait that finished while it started has no handle to keep.
    if (*handle) m_ltWaitTasks.push_back(*handle);
    return *handle;
}

engine::Task<void> HGameObject::WaitUntilAsync(Condition a_until) {
    Ref<HGameObject> self(this);
    return HProcManager::AwaitWait(self, true, a_until, [self, a_until](Func a_done) {
        HGameObject* o = self.Get();
        return o ? o->WaitUntil(a_until, std::move(a_done)) : FrameTaskHandle{};
    });
}

}  // namespace vesko
