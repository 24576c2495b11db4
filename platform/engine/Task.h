#pragma once

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "platform/engine/FrameTask.h"

namespace vesko::engine {

// A lazy awaitable: it starts when awaited and hands control back to its awaiter when done. Every resumption
// happens on the main thread, inside the frame task that awaits it.
template <class T = void>
class Task;

namespace detail {

template <class Promise>
struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> a_h) noexcept {
        auto next = a_h.promise().continuation;
        return next ? next : std::noop_coroutine();
    }
    void await_resume() const noexcept {}
};

struct TaskPromiseBase : PromiseBase {
    std::coroutine_handle<> continuation;
    std::exception_ptr error;
    std::suspend_always initial_suspend() noexcept { return {}; }
    void unhandled_exception() { error = std::current_exception(); }
};

}  // namespace detail

namespace detail {

// Owns the coroutine of a task and makes it awaitable; the result side differs between Task<T> and
// Task<void>.
template <class Promise>
class TaskBase {
public:
    TaskBase() = default;
    TaskBase(TaskBase&& a_o) noexcept : m_h(std::exchange(a_o.m_h, {})) {}
    TaskBase& operator=(TaskBase&& a_o) noexcept {
        if (this != &a_o) {
            if (m_h) m_h.destroy();
            m_h = std::exchange(a_o.m_h, {});
        }
        return *this;
    }
    ~TaskBase() {
        if (m_h) m_h.destroy();
    }

    bool await_ready() const noexcept { return !m_h; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> a_parent) {
        m_h.promise().root = RootOf(a_parent);
        m_h.promise().continuation = a_parent;
        return m_h;
    }

protected:
    explicit TaskBase(std::coroutine_handle<Promise> a_h) : m_h(a_h) {}
    Promise& promise() const { return m_h.promise(); }
    void RethrowIfFailed() const {
        if (m_h.promise().error) std::rethrow_exception(m_h.promise().error);
    }

private:
    std::coroutine_handle<Promise> m_h;
};

template <class T>
struct ValuePromise;
struct VoidPromise;

}  // namespace detail

template <class T>
class [[nodiscard]] Task : public detail::TaskBase<detail::ValuePromise<T>> {
    using Base = detail::TaskBase<detail::ValuePromise<T>>;

public:
    using promise_type = detail::ValuePromise<T>;
    Task() = default;
    explicit Task(std::coroutine_handle<promise_type> a_h) : Base(a_h) {}
    T await_resume() {
        this->RethrowIfFailed();
        return std::move(*this->promise().value);
    }
};

template <>
class [[nodiscard]] Task<void> : public detail::TaskBase<detail::VoidPromise> {
public:
    using promise_type = detail::VoidPromise;
    Task() = default;
    explicit Task(std::coroutine_handle<promise_type> a_h) : TaskBase(a_h) {}
    void await_resume() { RethrowIfFailed(); }
};

namespace detail {

template <class T>
struct ValuePromise : TaskPromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() { return Task<T>(std::coroutine_handle<ValuePromise>::from_promise(*this)); }
    FinalAwaiter<ValuePromise> final_suspend() noexcept { return {}; }
    template <class U>
    void return_value(U&& a_value) {
        value.emplace(std::forward<U>(a_value));
    }
};

struct VoidPromise : TaskPromiseBase {
    Task<void> get_return_object() {
        return Task<void>(std::coroutine_handle<VoidPromise>::from_promise(*this));
    }
    FinalAwaiter<VoidPromise> final_suspend() noexcept { return {}; }
    void return_void() {}
};

}  // namespace detail

// Waits, checking once per frame, until another thread sets the flag.
inline Until WaitFlag(const std::atomic<bool>& a_flag) {
    return Until{[&a_flag] { return a_flag.load(); }};
}

// Runs an awaitable from plain code, owned by nobody: it runs to its first wait at once and ends on its own.
// The callback, when given, gets the result on the main thread.
FrameTaskHandle Spawn(Task<void> a_task, std::function<void()> a_done = {});

template <class T>
FrameTaskHandle Spawn(Task<T> a_task, std::function<void(T)> a_done) {
    auto wrapper = [](Task<T> t, std::function<void(T)> done) -> Task<void> {
        T v = co_await std::move(t);
        if (done) done(std::move(v));
    };
    return Spawn(wrapper(std::move(a_task), std::move(a_done)));
}

}  // namespace vesko::engine
