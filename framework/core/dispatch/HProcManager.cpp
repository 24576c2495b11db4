/*
 * Runs queued work on the main thread or on a few low-priority workers once its delay in time and
 * in frames is over. An item waits in `pending`; RunPass counts it down and moves it to
 * `mainList`, which the same pass empties, or through `handOver` to `threadList`, where the
 * workers look for it. Items can be queued from any thread, but the dispatcher object, its passes
 * and the starting and stopping of workers belong to the main thread. Waits are frame tasks on the
 * dispatcher and do not go through these lists. State lives outside the component, so queued items
 * outlast it.
 */
#include "framework/core/dispatch/HProcManager.h"

#include <cxxabi.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "framework/core/dispatch/CallGuarded.h"
#include "framework/core/dispatch/HGameObject.h"
#include "framework/core/dispatch/HProcManagerTesting.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"

namespace vesko {

using engine::Engine;
using engine::FrameTask;
using engine::FrameTaskHandle;
using engine::Log;
using engine::Object;
using engine::Ref;
using HProcItem = HProcManager::HProcItem;
using HProcItemPtr = HProcManager::HProcItemPtr;

namespace {

// Clock ticks are whole nanoseconds, but their decimal fractions do not add up exactly in binary: without
// this margin a delay of 0.1 s would miss its fifth pass at 50 frames per second by a rounding error.
constexpr double kDueMargin = 1e-9;

// The dispatcher's process-wide state. `lock` guards `pending`, `mainList` and `handOver`; `workLock` guards
// `threadList` and `stopping`, and is the only lock the workers take between their items. The workers run at
// the lowest priority and a loaded system can leave one waiting for the processor while it holds its lock:
// the main thread only tries `workLock` and hands due worker items over at a later pass when it is taken, so
// that no frame waits for a worker. The rest belongs to the main thread.
struct Shared {
    // Where both mutexes are held, `lock` is taken first and `workLock` second. Taking them the
    // other way round could deadlock against a pass or StopThread.
    std::mutex lock;
    // Not yet due, repeating items between two runs included. StopProc and ClearProc search only
    // here, so an item that has fallen due can no longer be cancelled.
    std::vector<HProcItemPtr> pending;
    std::deque<HProcItemPtr> mainList;
    // Due for the workers, not yet handed over, in the order they fell due.
    std::vector<HProcItemPtr> handOver;

    std::mutex workLock;
    // Signals stopping and nothing else. New work is not announced; a worker finds it when its
    // pause runs out.
    std::condition_variable stopSignal;
    // Exists from the start (not only while workers run), so that a worker item falling due is never lost.
    std::deque<HProcItemPtr> threadList;
    bool stopping = false;

    std::vector<std::thread> threads;
    // True from the moment a start-up task begins until StopThread has finished, so a second
    // start-up does nothing.
    bool threadArray = false;
    uint64_t generation =
        0;  // bumped by StopThread, so that an unfinished start-up task starts no more workers
    FrameTaskHandle startup;

    Ref<HProcManager> instance;
    Ref<Object> container;
    Ref<HGameObject> hGameObject;
    Ref<Object> recycleBin;

    ~Shared() {
        // A process that ends without tearing its engine down still must not leave joinable threads behind.
        {
            // The flag is set under the lock so that a worker cannot test it, miss the change and
            // then sleep through the notification.
            std::lock_guard guard(workLock);
            stopping = true;
        }
        stopSignal.notify_all();
        for (auto& t : threads)
            if (t.joinable()) t.join();
    }
};

Shared& S() {
    static Shared s;
    return s;
}

// Stays -1 on threads that are not workers.
thread_local int t_nWorkerIndex = -1;

bool OnMainThread() {
    const Engine* e = Engine::current();
    return e && e->IsMainThread();
}

template <class F>
std::string CallbackTypeName(const F& a_func) {
    const char* mangled = a_func.target_type().name();
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence free as the deleter. On failure the mangled
    // name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return (status == 0 && demangled) ? std::string(demangled.get()) : std::string(mangled);
}

// a_fTime and a_nRemainFrame are amounts that RunPass counts down, not points in time. The item
// falls due when both have run out.
HProcItemPtr MakeItem(std::string a_strTag, double a_fTime, int a_nRemainFrame, bool a_bRunInMainThread) {
    auto item = std::make_shared<HProcItem>();
    item->tag = std::move(a_strTag);
    item->fTime = a_fTime;
    item->nRemainFrame = a_nRemainFrame;
    item->bRunInMainThread = a_bRunInMainThread;
    return item;
}

// An index past the last worker falls back to worker 0. A negative one passes through and means
// that any worker may take the item.
int PinnedIndex(int a_nThreadIndex) {
    return a_nThreadIndex < HProcManager::MAX_THREAD_COUNT ? a_nThreadIndex : 0;
}

// Rethrows to get at the exception's type, so a_error must not be null; the callers pass
// std::current_exception() from inside a handler.
std::string FailureText(const std::exception_ptr& a_error) {
    try {
        std::rethrow_exception(a_error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

// Nothing thrown by the work gets out, so one failing item does not keep the rest of `mainList`
// from running.
void RunMainItem(const HProcItem& a_item) {
    try {
        if (a_item.func) {
            if (HProcManager::DEBUG_MODE)
                Log::Info("HProcManager => Run in MainThread Func : " + CallbackTypeName(a_item.func));
            a_item.func();
        }
        if (a_item.funcArg) {
            if (HProcManager::DEBUG_MODE)
                Log::Info("HProcManager => Run in MainThread Func : " + CallbackTypeName(a_item.funcArg));
            // The argument stays in the item, because a repeating item is queued again as the same
            // object and needs it at the next run.
            a_item.funcArg(a_item.obj);
        }
    } catch (...) {
        Log::Info(FailureText(std::current_exception()));
    }
}

// False when the work failed; the failure is logged.
bool RunWorkerItem(const HProcItem& a_item, int a_nIndex) {
    try {
        if (a_item.func) a_item.func();
        if (a_item.funcArg) a_item.funcArg(a_item.obj);
        return true;
    } catch (...) {
        Log::Info("Thread[" + std::to_string(a_nIndex) +
                  "] exception : " + FailureText(std::current_exception()));
        return false;
    }
}

// Main thread, under `lock`: moves the due worker items to the workers unless one of them holds their list.
void HandOver(Shared& a_s) {
    // Items that cannot be moved now stay in `handOver` in their order, and the next pass tries
    // again.
    if (a_s.handOver.empty()) return;
    std::unique_lock work(a_s.workLock, std::try_to_lock);
    if (!work.owns_lock()) return;
    for (auto& item : a_s.handOver) a_s.threadList.push_back(std::move(item));
    a_s.handOver.clear();
}

void WorkerLoop(int a_nIndex) {
    // Linux applies this to the calling thread alone; best effort.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
    t_nWorkerIndex = a_nIndex;
    Shared& s = S();
    std::unique_lock guard(s.workLock);
    for (;;) {
        HProcItemPtr item;
        // Takes the oldest item this worker may run and steps over those pinned to others. Pinned
        // work therefore keeps its order, while unpinned work may overtake it on another worker.
        auto it = std::find_if(s.threadList.begin(), s.threadList.end(), [a_nIndex](const HProcItemPtr& p) {
            return p->nRunThreadIndex == a_nIndex || p->nRunThreadIndex < 0;
        });
        if (it != s.threadList.end()) {
            item = std::move(*it);
            s.threadList.erase(it);
        } else if (s.stopping) {
            return;
        }
        guard.unlock();
        // Finding no item counts as success and leads to the pause below. A failed item skips the
        // pause, and the worker looks for the next one at once.
        const bool ok = !item || RunWorkerItem(*item, a_nIndex);
        item.reset();  // the work's captures go outside the lock: their destructors may queue
        guard.lock();
        // While stopping, what is left is drained without the pause.
        if (ok && !s.stopping)
            s.stopSignal.wait_for(guard, std::chrono::milliseconds(HProcManager::THREAD_SLEEP_INTERVAL),
                                  [&s] { return s.stopping; });
    }
}

// Tests the owner before the condition on each frame, so a condition that uses the owner is not
// called once that is destroyed. In that case the task ends without calling a_done.
FrameTask WaitTask(Ref<HGameObject> a_owner, HProcManager::Condition a_until, HProcManager::Func a_done) {
    for (;;) {
        HGameObject* owner = a_owner.Get();
        if (!owner || owner->IsDestroyed()) co_return;
        if (!a_until || a_until()) {
            if (a_done) a_done();
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

}  // namespace

// ---- the dispatcher object

HProcManager* HProcManager::Init() {
    Shared& s = S();
    // Creating engine objects is main-thread work; a caller on another thread gets null even if a
    // dispatcher exists.
    if (!OnMainThread()) return nullptr;
    if (HProcManager* pm = s.instance.Get()) return pm;
    Object* container = Object::Create("HProcManager");
    auto* pm = container->AddComponent<HProcManager>();
    // Registered here because Start and OnDestroy compare themselves with it to tell the real
    // dispatcher from a duplicate.
    s.instance.Reset(pm);
    s.container.Reset(container);
    if (Engine::isPlaying()) Object::DontDestroyOnLoad(container);
    Object* owner = Object::Create("hGameObject", container);
    s.hGameObject.Reset(owner->AddComponent<HGameObject>());
    Object* bin = Object::Create("RecycleBin", container);
    // Being inactive is what hides the components that HGameObject::Destroy parks under the bin.
    bin->SetActive(false);
    s.recycleBin.Reset(bin);
    return pm;
}

HProcManager* HProcManager::current() { return S().instance.Get(); }

HGameObject* HProcManager::hGameObject() { return S().hGameObject.Get(); }

Object* HProcManager::RecycleBin() {
    // Off the main thread Init creates nothing, so the result can still be null.
    if (!S().recycleBin) Init();
    return S().recycleBin.Get();
}

void HProcManager::Start() {
    Shared& s = S();
    // A dispatcher that is not the registered one removes its whole object, and Init makes sure
    // that a registered one exists.
    if (s.instance.Get() != this) {
        Object::Destroy(&object());
        Init();
        return;
    }
    // Sets the starting point before the loop runs; otherwise the first pass would charge waiting
    // items with time from before the dispatcher started.
    m_fLastProcessedTime = Engine::current()->realtimeSinceStartup();
    StartFrameTask(DispatchLoop());
    InitThread();
}

void HProcManager::OnDestroy() {
    Shared& s = S();
    // A duplicate going away must not stop the workers or clear the references of the registered
    // dispatcher.
    if (s.instance.Get() != this) return;
    if (HGameObject* owner = s.hGameObject.Get()) Object::Destroy(&owner->object());
    if (Object* bin = s.recycleBin.Get()) Object::Destroy(bin);
    s.hGameObject.Reset();
    s.recycleBin.Reset();
    // Runs while `instance` is still set: StopThread needs it to stop the start-up task, and
    // leftover work that queues something finds this dispatcher instead of creating a new one.
    // `pending` is left alone, so a later dispatcher picks those items up.
    StopThread();
    s.instance.Reset();
    s.container.Reset();
}

// ---- queuing

HProcItemPtr HProcManager::Queue(HProcItemPtr a_item) {
    Shared& s = S();
    {
        // Released before Init runs, since the mutex is not recursive and code set off by creating
        // objects may queue work itself.
        std::lock_guard guard(s.lock);
        s.pending.push_back(a_item);
    }
    // Scene objects belong to the main thread; from elsewhere the item waits for the controller's Init.
    if (OnMainThread()) Init();
    return a_item;
}

HProcItemPtr HProcManager::RunNextFrameOnMainThread(Func a_func, int a_nSkipFrameCount,
                                                    std::string a_strTag) {
    // The added 1 makes a skip count of 0 mean the next pass. With 1 the counter starts at 2, is 1
    // after the first pass and reaches 0 at the second, where the work runs.
    auto item = MakeItem(std::move(a_strTag), 0, a_nSkipFrameCount + 1, true);
    item->func = std::move(a_func);
    return Queue(std::move(item));
}

HProcItemPtr HProcManager::RunNextFrameOnMainThread(FuncArg a_func, std::any a_obj, std::string a_strTag,
                                                    int a_nSkipFrameCount) {
    auto item = MakeItem(std::move(a_strTag), 0, a_nSkipFrameCount + 1, true);
    item->funcArg = std::move(a_func);
    item->obj = std::move(a_obj);
    return Queue(std::move(item));
}

HProcItemPtr HProcManager::RunOnMainThread(Func a_func, double a_fDelay, int a_nDelayFrame,
                                           std::string a_strTag) {
    // The frame count is used as it is, without the added 1 of RunNextFrameOnMainThread. A pass
    // counts down before it tests, so 0 and 1 both allow the first pass and 2 waits for the
    // second.
    auto item = MakeItem(std::move(a_strTag), a_fDelay, a_nDelayFrame, true);
    item->func = std::move(a_func);
    return Queue(std::move(item));
}

HProcItemPtr HProcManager::RunOnMainThread(FuncArg a_func, std::any a_obj, double a_fDelay, int a_nDelayFrame,
                                           std::string a_strTag) {
    auto item = MakeItem(std::move(a_strTag), a_fDelay, a_nDelayFrame, true);
    item->funcArg = std::move(a_func);
    item->obj = std::move(a_obj);
    return Queue(std::move(item));
}

HProcItemPtr HProcManager::RunInThread(Func a_func, double a_fDelay, int a_nDelayFrame, std::string a_strTag,
                                       int a_nThreadIndex) {
    auto item = MakeItem(std::move(a_strTag), a_fDelay, a_nDelayFrame, false);
    item->func = std::move(a_func);
    item->nRunThreadIndex = PinnedIndex(a_nThreadIndex);
    Queue(item);
    // Gets the workers started while the item is still waiting. For an item queued from another
    // thread, the pass in which it falls due does this.
    if (OnMainThread())
        if (HProcManager* pm = current()) pm->InitThread();
    return item;
}

HProcItemPtr HProcManager::RunInThread(FuncArg a_func, std::any a_obj, double a_fDelay, int a_nDelayFrame,
                                       std::string a_strTag, int a_nThreadIndex) {
    auto item = MakeItem(std::move(a_strTag), a_fDelay, a_nDelayFrame, false);
    item->funcArg = std::move(a_func);
    item->obj = std::move(a_obj);
    item->nRunThreadIndex = PinnedIndex(a_nThreadIndex);
    Queue(item);
    if (OnMainThread())
        if (HProcManager* pm = current()) pm->InitThread();
    return item;
}

HProcItemPtr HProcManager::RunTimer(Func a_func, double a_fInterval, bool a_bInMainThread, bool a_bRepeat,
                                    std::string a_strTag) {
    // The interval is also the first delay, so a timer does not fire at once. With an interval of
    // 0 a repeating timer falls due at every pass.
    auto item = MakeItem(std::move(a_strTag), a_fInterval, 0, a_bInMainThread);
    item->func = std::move(a_func);
    item->fInterval = a_fInterval;
    item->bLoop = a_bRepeat;
    return Queue(std::move(item));
}

HProcItemPtr HProcManager::RunTimer(FuncArg a_func, std::any a_obj, double a_fInterval, bool a_bInMainThread,
                                    bool a_bRepeat, std::string a_strTag) {
    auto item = MakeItem(std::move(a_strTag), a_fInterval, 0, a_bInMainThread);
    item->funcArg = std::move(a_func);
    item->obj = std::move(a_obj);
    item->fInterval = a_fInterval;
    item->bLoop = a_bRepeat;
    return Queue(std::move(item));
}

// ---- awaitables and waits

engine::Task<bool> HProcManager::RunAsync(Func a_func, double a_fDelay, int a_nDelayFrame,
                                          std::string a_strTag, int a_nThreadIndex) {
    if (!a_func) co_return false;
    struct Outcome {
        std::atomic<bool> done{false};
        std::atomic<bool> failed{false};
    };
    // Shared between the work and this coroutine, because either may be gone before the other has
    // finished.
    auto outcome = std::make_shared<Outcome>();
    RunInThread(
        [outcome, func = std::move(a_func)] {
            // Caught here and not left to RunWorkerItem: an exception leaving this lambda would
            // skip the line that sets `done`, and the waiter would never resume.
            try {
                func();
            } catch (...) {
                // Logged here, before the waiter can resume, so that the line is there when it does.
                Log::Info("Thread[" + std::to_string(CurrentWorkerIndex()) +
                          "] exception : " + FailureText(std::current_exception()));
                outcome->failed = true;
            }
            // Set last, so that a waiter that sees `done` also sees the final value of `failed`.
            outcome->done = true;
        },
        a_fDelay, a_nDelayFrame, std::move(a_strTag), a_nThreadIndex);
    while (!outcome->done.load()) co_await engine::RealSeconds{0.001};
    co_return !outcome->failed.load();
}

FrameTaskHandle HProcManager::StartWaitTask(Ref<HGameObject> a_owner, Condition a_until, Func a_done) {
    HProcManager* pm = current();
    // An empty handle tells callers that no wait is running; AwaitWait then watches the condition
    // itself.
    if (!pm) return {};
    return pm->StartFrameTask(WaitTask(std::move(a_owner), std::move(a_until), std::move(a_done)));
}

FrameTaskHandle HProcManager::WaitUntil(Condition a_until, Func a_cb, HGameObject* a_owner) {
    HGameObject* owner = a_owner ? a_owner : hGameObject();
    // Without a dispatcher, a live owner or a callback the condition is not even tested.
    if (!current() || !owner || !a_cb || owner->IsDestroyed()) return {};
    bool bHolds = false;
    if (!detail::CallGuarded("HProcManager.WaitUntil condition", [&] { bHolds = !a_until || a_until(); }))
        return {};
    // A condition that holds already calls back inside this call, before the caller gets its empty
    // handle.
    if (bHolds) {
        detail::CallGuarded("HProcManager.WaitUntil callback", a_cb);
        return {};
    }
    return StartWaitTask(Ref<HGameObject>(owner), std::move(a_until), std::move(a_cb));
}

// Starts a wait whose callback sets a shared flag, then looks at that flag once per frame. The
// owner is watched here too, because a wait that ends with its owner never calls back.
engine::Task<void> HProcManager::AwaitWait(Ref<HGameObject> a_owner, bool a_bHasOwner, Condition a_until,
                                           std::function<FrameTaskHandle(Func)> a_startWait) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The callback may run inside this call. The handle is then empty although the wait is over,
    // which is why the flag is tested along with it below.
    const bool bStarted = static_cast<bool>(a_startWait([done] { done->store(true); }));
    // With no wait task (no dispatcher) nothing would ever set the flag, so the condition is watched here.
    const bool bPoll = !bStarted && !done->load();
    for (;;) {
        if (done->load()) co_return;
        if (a_bHasOwner) {
            const HGameObject* owner = a_owner.Get();
            if (!owner || owner->IsDestroyed()) co_return;
        }
        if (bPoll && (!a_until || a_until())) co_return;
        co_await engine::NextFrame{};
    }
}

engine::Task<void> HProcManager::WaitUntilAsync(Condition a_until, HGameObject* a_owner) {
    HGameObject* owner = a_owner ? a_owner : hGameObject();
    Ref<HGameObject> ref(owner);
    // The owner is null when none was given and there is no dispatcher. The second argument tells
    // that case, in which the condition is polled, from an owner that was destroyed later, which
    // ends the wait.
    return AwaitWait(ref, owner != nullptr, a_until, [ref, a_until](Func a_done) {
        HGameObject* o = ref.Get();
        return o ? WaitUntil(a_until, std::move(a_done), o) : FrameTaskHandle{};
    });
}

// ---- removal and lookup

void HProcManager::StopProc(const HProcItemPtr& a_procItem) {
    if (!a_procItem) return;
    Shared& s = S();
    std::lock_guard guard(s.lock);
    // A repeating item goes back to `pending` as the same object, so the caller's pointer still
    // finds it after several runs.
    auto it = std::find(s.pending.begin(), s.pending.end(), a_procItem);
    if (it != s.pending.end())
        s.pending.erase(it);  // the caller still holds the item, so nothing is released here
}

void HProcManager::ClearProc(std::string_view a_strTag) {
    if (a_strTag.empty()) return;
    Shared& s = S();
    std::vector<HProcItemPtr> removed;  // released after the lock: the work's captures may queue when they go
    {
        std::lock_guard guard(s.lock);
        // A partition keeps the removed items intact behind the kept ones, so they can be moved
        // out. remove_if would overwrite some of them and release their work under the lock.
        auto keep = std::stable_partition(s.pending.begin(), s.pending.end(),
                                          [a_strTag](const HProcItemPtr& p) { return p->tag != a_strTag; });
        removed.assign(std::make_move_iterator(keep), std::make_move_iterator(s.pending.end()));
        s.pending.erase(keep, s.pending.end());
    }
}

void HProcManager::ClearProc() {
    Shared& s = S();
    std::vector<HProcItemPtr> removed;
    {
        std::lock_guard guard(s.lock);
        // Swapped out for the same reason as above: the items are released after the lock. Work
        // that has already fallen due still runs.
        removed.swap(s.pending);
    }
}

bool HProcManager::IsExistTagFuncInQueue(std::string_view a_strTag) {
    Shared& s = S();
    auto tagged = [a_strTag](const HProcItemPtr& p) { return p->tag == a_strTag; };
    {
        std::lock_guard guard(s.lock);
        if (std::any_of(s.pending.begin(), s.pending.end(), tagged) ||
            std::any_of(s.mainList.begin(), s.mainList.end(), tagged) ||
            std::any_of(s.handOver.begin(), s.handOver.end(), tagged))
            return true;
    }
    // Searched after the other lists because items move in this direction: one handed over between
    // the two searches is still found here. An item a worker is already running is in no list and
    // does not count.
    std::lock_guard guard(s.workLock);
    return std::any_of(s.threadList.begin(), s.threadList.end(), tagged);
}

// ---- the pass

FrameTask HProcManager::DispatchLoop() {
    for (;;) {
        co_await engine::FixedStep{};
        co_await engine::EndOfFrame{};
        // An exception that left the coroutine would end the loop and with it all dispatching, so
        // a failed pass is logged and the next one still comes.
        detail::CallGuarded("HProcManager pass", [this] { RunPass(); });
    }
}

// Counts down `pending`, sorts out what is due, then runs the main-thread items. Sorting happens
// under `lock`; running does not.
void HProcManager::RunPass() {
    Shared& s = S();
    const double now = Engine::current()->realtimeSinceStartup();
    const double elapsed = now - m_fLastProcessedTime;
    // Updated even when nothing is queued, so that an item queued after an idle stretch is not
    // charged with all of it.
    m_fLastProcessedTime = now;

    std::vector<HProcItemPtr> traced;
    bool bToWorkers = false;
    {
        std::lock_guard guard(s.lock);
        // `handOver` is part of the test because items a worker's lock held back must be offered
        // again even if nothing new is queued.
        if (s.pending.empty() && s.mainList.empty() && s.handOver.empty()) return;
        try {
            // Repeating items are collected apart: pushing them onto `pending` inside the loop
            // could reallocate it and leave `item` dangling.
            std::vector<HProcItemPtr> again;
            size_t kept = 0;
            const size_t count = s.pending.size();
            for (size_t i = 0; i < count; ++i) {
                HProcItemPtr& item = s.pending[i];
                item->fTime -= elapsed;
                // Counting stops at zero, so that a repeating item never overflows the counter.
                if (item->nRemainFrame > 0) --item->nRemainFrame;
                if (item->fTime > kDueMargin || item->nRemainFrame > 0) {
                    // Closes the gaps in place and keeps the order. With A due and B and C
                    // waiting, B moves to slot 0 and C to slot 1, and the resize to 2 drops the
                    // emptied tail.
                    if (kept != i) s.pending[kept] = std::move(item);
                    ++kept;
                    continue;
                }
                if (item->bLoop) {
                    // Restarts from the full interval and does not carry lateness over: a 0.1 s
                    // timer that fires at 0.12 s is next due 0.1 s after that pass.
                    item->fTime = item->fInterval;
                    again.push_back(item);
                }
                if (item->bRunInMainThread) {
                    s.mainList.push_back(std::move(item));
                } else {
                    // Remembered here and logged below, so that no logging happens under the lock.
                    if (DEBUG_MODE) traced.push_back(item);
                    bToWorkers = true;
                    s.handOver.push_back(std::move(item));
                }
            }
            s.pending.resize(kept);
            for (auto& item : again) s.pending.push_back(std::move(item));
            HandOver(s);
        } catch (const std::exception& e) {
            // Slots already moved from are null, and the next pass would dereference them.
            std::erase(s.pending, nullptr);
            Log::Exception(std::string("HProcManager pass failed: ") + e.what());
            return;
        }
    }
    for (const auto& item : traced) {
        if (item->func) Log::Info("HProcManager => Send Func to Thread : " + CallbackTypeName(item->func));
        if (item->funcArg)
            Log::Info("HProcManager => Send Func to Thread : " + CallbackTypeName(item->funcArg));
    }
    if (bToWorkers) InitThread();
    // Takes one item at a time and lets go of the lock before running it, so the work may queue,
    // cancel or look up items. What it queues lands in `pending` and waits for a later pass, so
    // this loop comes to an end.
    for (;;) {
        HProcItemPtr item;
        {
            std::lock_guard guard(s.lock);
            if (s.mainList.empty()) break;
            item = std::move(s.mainList.front());
            s.mainList.pop_front();
        }
        RunMainItem(*item);
    }
}

// ---- workers

void HProcManager::InitThread() {
    // Outside play no workers start. Due worker items then collect in `threadList` until workers
    // exist or StopThread runs them.
    if (!Engine::isPlaying()) return;
    Shared& s = S();
    if (s.threadArray) return;
    s.startup = StartFrameTask(StartWorkers(s.generation));
}

FrameTask HProcManager::StartWorkers(uint64_t a_nGeneration) {
    Shared& s = S();
    // Tested again because InitThread may have started two of these tasks before either got this
    // far.
    if (s.threadArray) co_return;
    s.threadArray = true;
    for (int i = 0; i < MAX_THREAD_COUNT; ++i) {
        // StopThread may have run during the wait below. If this task began at generation 3 and
        // the shared count is now 4, it must not add threads that nobody would join.
        if (s.generation != a_nGeneration) co_return;
        s.threads.emplace_back(WorkerLoop, i);
        co_await engine::RealSeconds{0.005};
        if (DEBUG_MODE) Log::Info("THREAD_STARTED [" + std::to_string(i) + "]");
    }
}

void HProcManager::StopThread() {
    // Joining from a worker would make it wait for itself. Without an engine there is no main
    // thread to ask for, so the call goes ahead.
    if (Engine::current() && !OnMainThread()) {
        Log::Error("HProcManager.StopThread is for the main thread; the workers keep running");
        return;
    }
    Shared& s = S();
    if (HProcManager* pm = current()) pm->StopFrameTask(s.startup);
    s.startup = {};
    // Also ends a start-up task that could not be stopped through its handle because no dispatcher
    // was left.
    ++s.generation;
    {
        // What fell due and was not handed over yet is drained with the rest.
        std::lock_guard guard(s.lock);
        // Waits for the lock, unlike HandOver, since there is no later pass to rely on.
        std::lock_guard work(s.workLock);
        for (auto& item : s.handOver) s.threadList.push_back(std::move(item));
        s.handOver.clear();
        s.stopping = true;
    }
    s.stopSignal.notify_all();
    // No lock may be held here: the workers need `workLock` to drain their list before they
    // return.
    for (auto& t : s.threads)
        if (t.joinable()) t.join();
    s.threads.clear();
    // Work pinned to a worker that never started is still done, in the order it fell due.
    for (;;) {
        HProcItemPtr item;
        {
            std::lock_guard guard(s.workLock);
            if (s.threadList.empty()) break;
            item = std::move(s.threadList.front());
            s.threadList.pop_front();
        }
        // Runs on the calling thread. The index serves only the log line, so an unpinned item's -1
        // is shown as 0.
        RunWorkerItem(*item, std::max(0, item->nRunThreadIndex));
    }
    {
        std::lock_guard guard(s.workLock);
        // Cleared after the joins, so that workers started later do not quit as soon as they run
        // out of work.
        s.stopping = false;
    }
    s.threadArray = false;
}

// ---- diagnostics

size_t HProcManager::PendingCount() {
    std::lock_guard guard(S().lock);
    return S().pending.size();
}

size_t HProcManager::ThreadQueueCount() {
    Shared& s = S();
    std::lock_guard guard(s.lock);
    std::lock_guard work(s.workLock);
    // Counts items that are due but not yet taken by a worker; one that is running is in neither
    // list.
    return s.handOver.size() + s.threadList.size();
}

// Reads `threads` without a lock, so it is for the main thread, which alone changes that list.
int HProcManager::RunningWorkerCount() { return static_cast<int>(S().threads.size()); }

int HProcManager::CurrentWorkerIndex() { return t_nWorkerIndex; }

// While the caller keeps the returned lock, workers cannot take items and HandOver gives up, so
// due worker items stay in `handOver`.
std::unique_lock<std::mutex> dispatch_testing::HoldWorkerList() {
    return std::unique_lock<std::mutex>(S().workLock);
}

void HProcManager::ResetForTests() {
    // Comes first, so due worker items are run, not dropped; the lists emptied below hold what
    // remains.
    StopThread();
    Shared& s = S();
    // Declared outside the locked block so that the items are released after both locks, as their
    // captures may queue when they go.
    std::vector<HProcItemPtr> removed;
    {
        std::lock_guard guard(s.lock);
        std::lock_guard work(s.workLock);
        removed.swap(s.pending);
        removed.insert(removed.end(), s.mainList.begin(), s.mainList.end());
        removed.insert(removed.end(), s.handOver.begin(), s.handOver.end());
        removed.insert(removed.end(), s.threadList.begin(), s.threadList.end());
        s.mainList.clear();
        s.handOver.clear();
        s.threadList.clear();
    }
    DEBUG_MODE = false;
}

}  // namespace vesko
