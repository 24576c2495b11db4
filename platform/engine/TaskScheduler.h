#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"

namespace vesko::engine {

class Component;

// The shared state of one running frame task and the awaitables nested inside it.
struct TaskRoot {
    uint64_t id = 0;
    std::coroutine_handle<FrameTask::promise_type> top;
    Ref<Component> owner;
    bool hasOwner = false;
    bool alive = true;
    int running = 0;  // > 0 while the task is on the call stack; destruction waits for it to unwind
};

// Keeps the frame tasks and their waits, and resumes them at the frame phases the engine drives.
class TaskScheduler {
public:
    struct Now {
        int64_t frame;
        double gameTime;
        double realTime;
    };
    using NowFn = std::function<Now()>;

    explicit TaskScheduler(NowFn a_now) : m_now(std::move(a_now)) {}
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // Starts the task and runs it up to its first wait. An owner that is not active and enabled refuses it.
    FrameTaskHandle Start(FrameTask a_task, Component* a_owner);
    void Stop(FrameTaskHandle a_handle);
    bool IsRunning(FrameTaskHandle a_handle) const;
    void StopAll();
    size_t Count() const { return m_roots.size(); }

    void Schedule(TaskRoot* a_root, std::coroutine_handle<> a_handle, detail::WaitKind a_kind,
                  double a_seconds, std::function<bool()> a_until);

    void RunFixedStep();
    void RunFramePhase();
    void RunEndOfFrame();

private:
    struct Wait {
        uint64_t id;
        std::coroutine_handle<> handle;
        int64_t frame;
        double until;
        std::function<bool()> condition;
    };

    TaskRoot* Live(uint64_t a_id) const;
    void Resume(uint64_t a_id, std::coroutine_handle<> a_handle);
    void Release(TaskRoot* a_root);

    NowFn m_now;
    uint64_t m_nextId = 1;
    std::unordered_map<uint64_t, std::unique_ptr<TaskRoot>> m_roots;
    std::vector<Wait> m_nextFrame, m_seconds, m_realSeconds, m_until, m_fixed, m_endOfFrame;
};

}  // namespace vesko::engine
