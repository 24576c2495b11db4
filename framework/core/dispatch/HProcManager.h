#pragma once

#include <any>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Task.h"

namespace vesko {

class HGameObject;

// The application's single task dispatcher. Work queued here runs later on the main thread (after seconds or
// dispatcher passes), on a timer, or on one of four worker threads. The dispatcher runs at most one pass per
// frame, at the end of a frame that had a fixed step; timings counted in passes therefore stretch at low
// frame rates. The three item lists are process-wide and guarded by one lock, so any thread may queue work;
// everything else (the dispatcher object, its waits and awaitables) belongs to the main thread.
class HProcManager : public engine::Component {
public:
    using Func = std::function<void()>;
    using FuncArg = std::function<void(std::any)>;
    using Condition = std::function<bool()>;

    // One queued piece of work. The caller may keep it to stop it; the dispatcher changes its fields on the
    // main thread while it is pending.
    class HProcItem {
    public:
        std::string tag;
        Func func;
        FuncArg funcArg;
        double fTime = 0;          // seconds still to wait
        double fInterval = 0;      // repeat interval of a repeating item
        int32_t nRemainFrame = 0;  // passes still to wait
        std::any obj;              // the argument given to funcArg
        bool bRunInMainThread = true;
        bool bLoop = false;
        int32_t nRunThreadIndex = -1;  // the worker that must run it, or negative for any worker
    };
    using HProcItemPtr = std::shared_ptr<HProcItem>;

    static constexpr int MAX_THREAD_COUNT = 4;
    // Milliseconds a worker sleeps after each look at its list.
    static constexpr int THREAD_SLEEP_INTERVAL = 20;
    static inline std::atomic<bool> DEBUG_MODE{false};

    HProcManager() = default;
    HProcManager(const HProcManager&) = delete;

    // The dispatcher object and its two children belong to the main thread: these four answer none elsewhere
    // (Init) or are for the main thread only. Init creates the dispatcher when there is none (a running
    // engine is needed) and answers the current one; RecycleBin calls Init first when there is no recycle
    // bin.
    static HProcManager* Init();
    static HProcManager* current();
    static HGameObject* hGameObject();
    static engine::Object* RecycleBin();

    // Queuing, from any thread. Items queued before the dispatcher exists wait for its first pass.
    static HProcItemPtr RunNextFrameOnMainThread(Func a_func, int a_nSkipFrameCount = 1,
                                                 std::string a_strTag = "none");
    static HProcItemPtr RunNextFrameOnMainThread(FuncArg a_func, std::any a_obj,
                                                 std::string a_strTag = "none", int a_nSkipFrameCount = 1);
    static HProcItemPtr RunOnMainThread(Func a_func, double a_fDelay = 0, int a_nDelayFrame = 0,
                                        std::string a_strTag = "none");
    static HProcItemPtr RunOnMainThread(FuncArg a_func, std::any a_obj, double a_fDelay = 0,
                                        int a_nDelayFrame = 0, std::string a_strTag = "none");
    // A thread index of 4 or more means worker 0; a negative one, any worker.
    static HProcItemPtr RunInThread(Func a_func, double a_fDelay = 0, int a_nDelayFrame = 0,
                                    std::string a_strTag = "none", int a_nThreadIndex = -1);
    static HProcItemPtr RunInThread(FuncArg a_func, std::any a_obj, double a_fDelay = 0,
                                    int a_nDelayFrame = 0, std::string a_strTag = "none",
                                    int a_nThreadIndex = -1);
    static HProcItemPtr RunTimer(Func a_func, double a_fInterval, bool a_bInMainThread = true,
                                 bool a_bRepeat = false, std::string a_strTag = "none");
    static HProcItemPtr RunTimer(FuncArg a_func, std::any a_obj, double a_fInterval,
                                 bool a_bInMainThread = true, bool a_bRepeat = false,
                                 std::string a_strTag = "none");

    // Runs the work on a worker and answers, on the main thread, true when it returned and false when it
    // failed or there was none. Await it from main-thread code only.
    static engine::Task<bool> RunAsync(Func a_func, double a_fDelay = 0, int a_nDelayFrame = 0,
                                       std::string a_strTag = "none", int a_nThreadIndex = -1);

    // Calls a_cb on the main thread once a_until holds, unless the owner (default: hGameObject) is destroyed
    // first. The wait runs on the dispatcher, so it goes on while the owner is inactive.
    static engine::FrameTaskHandle WaitUntil(Condition a_until, Func a_cb, HGameObject* a_owner = nullptr);
    static engine::Task<void> WaitUntilAsync(Condition a_until, HGameObject* a_owner = nullptr);

    // Removes a pending item; work that is already due or running is not stopped.
    static void StopProc(const HProcItemPtr& a_procItem);
    // Removes every pending item with this tag; an empty tag removes nothing.
    static void ClearProc(std::string_view a_strTag);
    static void ClearProc();
    static bool IsExistTagFuncInQueue(std::string_view a_strTag);

    // Starts the workers, one a frame, unless they run.
    void InitThread();
    // Lets the workers finish what is queued for them, joins them, and runs on this thread what no worker
    // could take, so that no queued write is lost at quit. Main thread only; work that waits for the main
    // thread would never finish here. The dispatcher calls it when it is destroyed.
    static void StopThread();

    // Diagnostics.
    static size_t PendingCount();
    static size_t ThreadQueueCount();
    static int RunningWorkerCount();
    // The index of the worker running the calling code, or -1 off the workers.
    static int CurrentWorkerIndex();

    // Joins the workers and empties every list, so that each test starts from a fresh process state.
    static void ResetForTests();

    void Start() override;
    void OnDestroy() override;

private:
    friend class HGameObject;

    static HProcItemPtr Queue(HProcItemPtr a_item);
    // Starts on the dispatcher a wait that calls a_done once a_until holds, unless the owner is destroyed
    // first.
    static engine::FrameTaskHandle StartWaitTask(engine::Ref<HGameObject> a_owner, Condition a_until,
                                                 Func a_done);
    // The awaiting side of both WaitUntilAsync forms: a_startWait starts the wait with a completion to call.
    static engine::Task<void> AwaitWait(engine::Ref<HGameObject> a_owner, bool a_bHasOwner, Condition a_until,
                                        std::function<engine::FrameTaskHandle(Func)> a_startWait);

    engine::FrameTask DispatchLoop();
    engine::FrameTask StartWorkers(uint64_t a_nGeneration);
    void RunPass();

    double m_fLastProcessedTime = 0;  // real time since start-up at the previous pass
};
VESKO_COMPONENT(HProcManager);

}  // namespace vesko
