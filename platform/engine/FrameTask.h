#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace vesko::engine {

class Component;
struct TaskRoot;

// Every coroutine promise of the engine knows the frame task it runs under, so that a wait deep inside nested
// awaitables can be cancelled with its owner.
struct PromiseBase {
    TaskRoot* root = nullptr;
};

// Identifies a running frame task; stays harmless after the task ended.
struct FrameTaskHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const FrameTaskHandle&) const = default;
};

// A coroutine owned by a component (or by nobody, when spawned). It runs synchronously up to its first wait
// when started, resumes once per frame or after its wait, and ends for good when its owner's object is
// deactivated or destroyed.
class FrameTask {
public:
    struct promise_type : PromiseBase {
        FrameTask get_return_object() {
            return FrameTask(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    FrameTask() = default;
    FrameTask(FrameTask&& a_other) noexcept : m_handle(std::exchange(a_other.m_handle, {})) {}
    FrameTask& operator=(FrameTask&& a_other) noexcept {
        if (this != &a_other) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(a_other.m_handle, {});
        }
        return *this;
    }
    ~FrameTask() {
        if (m_handle) m_handle.destroy();
    }

    // Hands the coroutine over to the scheduler.
    std::coroutine_handle<promise_type> Release() { return std::exchange(m_handle, {}); }

private:
    explicit FrameTask(std::coroutine_handle<promise_type> a_handle) : m_handle(a_handle) {}
    std::coroutine_handle<promise_type> m_handle;
};

namespace detail {
enum class WaitKind { NextFrame, Seconds, RealSeconds, FixedStep, EndOfFrame, Until };
void ScheduleWait(TaskRoot* a_root, std::coroutine_handle<> a_handle, WaitKind a_kind, double a_seconds,
                  std::function<bool()> a_until);

template <class P>
TaskRoot* RootOf(std::coroutine_handle<P> a_handle) {
    return static_cast<PromiseBase&>(a_handle.promise()).root;
}

template <WaitKind K>
struct SimpleWait {
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> a_h) {
        ScheduleWait(RootOf(a_h), a_h, K, 0.0, {});
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes at the frame-task phase of the next frame.
struct NextFrame : detail::SimpleWait<detail::WaitKind::NextFrame> {};
// Resumes after the next fixed (physics) step.
struct FixedStep : detail::SimpleWait<detail::WaitKind::FixedStep> {};
// Resumes at the end of the current frame (or of the next one when already there).
struct EndOfFrame : detail::SimpleWait<detail::WaitKind::EndOfFrame> {};

// Resumes at the first frame at which this many seconds of frame time have passed (never in the same frame).
struct Seconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> a_h) {
        detail::ScheduleWait(detail::RootOf(a_h), a_h, detail::WaitKind::Seconds, seconds, {});
    }
    void await_resume() const noexcept {}
};

// The same on the real-time clock (real time since start-up).
struct RealSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> a_h) {
        detail::ScheduleWait(detail::RootOf(a_h), a_h, detail::WaitKind::RealSeconds, seconds, {});
    }
    void await_resume() const noexcept {}
};

// Checks the condition once per frame from the next frame on; resumes when it holds.
struct Until {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> a_h) {
        detail::ScheduleWait(detail::RootOf(a_h), a_h, detail::WaitKind::Until, 0.0, condition);
    }
    void await_resume() const noexcept {}
};

}  // namespace vesko::engine
