/*
 * Keeps running coroutines in a table by id and resumes each one when the wait it reached comes
 * due. Start registers a task and runs it to its first wait; a wait inside it goes through
 * ScheduleWait to Schedule, which queues the handle, and the three Run methods later pass queued
 * handles to Resume. Queued waits hold an id rather than a pointer, so a wait left over from a
 * stopped task is recognised and skipped. A task's frame is destroyed only in Release, once
 * nothing of that task is on the call stack.
 */
#include "platform/engine/TaskScheduler.h"

#include <algorithm>
#include <exception>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Task.h"

namespace vesko::engine {

// Swallowing the exception after logging lets the coroutine go on to its final suspend point
// instead of throwing into whoever resumed it.
void FrameTask::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Exception(std::string("frame task failed: ") + e.what());
    } catch (...) {
        Log::Exception("frame task failed: unknown exception");
    }
}

namespace detail {
void ScheduleWait(TaskRoot* a_root, std::coroutine_handle<> a_handle, WaitKind a_kind, double a_seconds,
                  std::function<bool()> a_until) {
    Engine* engine = Engine::current();
    if (!engine) {
        Log::Error("a frame-task wait was reached with no engine running; the task is dropped");
        return;
    }
    engine->Tasks().Schedule(a_root, a_handle, a_kind, a_seconds, std::move(a_until));
}
}  // namespace detail

TaskScheduler::~TaskScheduler() { StopAll(); }

FrameTaskHandle TaskScheduler::Start(FrameTask a_task, Component* a_owner) {
    auto handle = a_task.Release();
    if (!handle) return {};
    if (a_owner && !a_owner->isActiveAndEnabled()) {
        Log::Warning("a frame task cannot start on an inactive object");
        handle.destroy();
        return {};
    }
    auto root = std::make_unique<TaskRoot>();
    root->id = m_nextId++;
    root->top = handle;
    // The reference may no longer yield the component when the task ends, so Release tests it
    // again before touching the owner's list.
    root->owner.Reset(a_owner);
    root->hasOwner = a_owner != nullptr;
    // The root must be in the promise before the first resume, because the waits reached during
    // that run are booked under it.
    handle.promise().root = root.get();
    const uint64_t id = root->id;
    m_roots.emplace(id, std::move(root));
    if (a_owner) a_owner->m_frameTasks.push_back(id);
    Resume(id, handle);
    // A task that finished or was stopped during its first run is already gone from the table, so
    // the caller gets an empty handle.
    return IsRunning({id}) ? FrameTaskHandle{id} : FrameTaskHandle{};
}

TaskRoot* TaskScheduler::Live(uint64_t a_id) const {
    auto it = m_roots.find(a_id);
    return (it != m_roots.end() && it->second->alive) ? it->second.get() : nullptr;
}

bool TaskScheduler::IsRunning(FrameTaskHandle a_handle) const { return Live(a_handle.id) != nullptr; }

// A task that stops itself, directly or through something it calls, is only marked dead here;
// Resume releases it after the stack has unwound. Destroying it at once would free the frame still
// executing.
void TaskScheduler::Stop(FrameTaskHandle a_handle) {
    TaskRoot* root = Live(a_handle.id);
    if (!root) return;
    root->alive = false;
    if (root->running == 0) Release(root);
}

// The ids are copied first because Stop can erase entries from the table being walked.
void TaskScheduler::StopAll() {
    std::vector<uint64_t> ids;
    ids.reserve(m_roots.size());
    for (auto& [id, r] : m_roots) ids.push_back(id);
    for (auto id : ids) Stop({id});
}

void TaskScheduler::Release(TaskRoot* a_root) {
    if (a_root->hasOwner) {
        if (Component* owner = a_root->owner.Get()) std::erase(owner->m_frameTasks, a_root->id);
    }
    auto top = a_root->top;
    const uint64_t id = a_root->id;
    // Erase first: destroying the frame runs destructors that may stop or start other tasks.
    auto node = m_roots.extract(id);
    // The extracted node still owns the TaskRoot until this function returns, so the root outlives
    // the destructors run by the frame.
    top.destroy();
}

void TaskScheduler::Resume(uint64_t a_id, std::coroutine_handle<> a_handle) {
    TaskRoot* root = Live(a_id);
    if (!root) return;
    ++root->running;
    a_handle.resume();
    --root->running;
    // The handle resumed may be a nested awaitable's, so completion is judged by the outermost
    // coroutine. The root pointer is still valid here because Stop does not release a task whose
    // running count is above zero.
    if (root->top.done() || (!root->alive && root->running == 0)) {
        root->alive = false;
        if (root->running == 0) Release(root);
    }
}

void TaskScheduler::Schedule(TaskRoot* a_root, std::coroutine_handle<> a_handle, detail::WaitKind a_kind,
                             double a_seconds, std::function<bool()> a_until) {
    if (!a_root) {
        Log::Error("an awaitable waited outside any frame task; it is dropped");
        return;
    }
    const Now now = m_now();
    Wait w{a_root->id, a_handle, now.frame, 0.0, {}};
    using K = detail::WaitKind;
    switch (a_kind) {
        case K::NextFrame:
            m_nextFrame.push_back(std::move(w));
            break;
        case K::Seconds:
            // A wait of 0.5 booked at game time 10.0 gets until = 10.5.
            w.until = now.gameTime + a_seconds;
            m_seconds.push_back(std::move(w));
            break;
        case K::RealSeconds:
            w.until = now.realTime + a_seconds;
            m_realSeconds.push_back(std::move(w));
            break;
        case K::FixedStep:
            m_fixed.push_back(std::move(w));
            break;
        case K::EndOfFrame:
            m_endOfFrame.push_back(std::move(w));
            break;
        case K::Until:
            w.condition = std::move(a_until);
            m_until.push_back(std::move(w));
            break;
    }
}

// Waits booked while the list runs land in the emptied member and so wait for the next step.
// Resume drops the entries of tasks stopped meanwhile without touching their handles.
void TaskScheduler::RunFixedStep() {
    auto list = std::move(m_fixed);
    m_fixed.clear();
    for (auto& w : list) Resume(w.id, w.handle);
}

void TaskScheduler::RunEndOfFrame() {
    auto list = std::move(m_endOfFrame);
    m_endOfFrame.clear();
    for (auto& w : list) Resume(w.id, w.handle);
}

void TaskScheduler::RunFramePhase() {
    const Now now = m_now();
    // Each list is taken whole; waits added while it runs belong to a later frame.
    auto run = [&](std::vector<Wait>& a_list, auto a_due) {
        auto list = std::move(a_list);
        a_list.clear();
        for (auto& w : list) {
            // Tested before the condition is called, since a condition may refer to data that went
            // away with its task.
            if (!Live(w.id)) continue;
            bool due = false;
            // A wait is never due in the frame that booked it, so even a wait of zero seconds
            // lasts until a later frame.
            if (w.frame < now.frame) {
                try {
                    due = a_due(w);
                } catch (const std::exception& e) {
                    Log::Exception(std::string("wait condition failed: ") + e.what());
                    Stop({w.id});
                    continue;
                }
            }
            if (due) {
                Resume(w.id, w.handle);
            } else {
                a_list.push_back(std::move(w));
            }
        }
    };
    run(m_nextFrame, [](const Wait&) { return true; });
    // The small tolerance keeps rounding in the summed times from delaying a wait by one more
    // frame.
    run(m_seconds, [&](const Wait& w) { return now.gameTime >= w.until - 1e-9; });
    run(m_realSeconds, [&](const Wait& w) { return now.realTime >= w.until - 1e-9; });
    run(m_until, [](const Wait& w) { return w.condition ? w.condition() : true; });
}

namespace {
// Both parameters are taken by value so that they live in the coroutine frame. If the awaited task
// throws, the callback is skipped and the exception is logged as a failed frame task.
FrameTask RunDetached(Task<void> a_task, std::function<void()> a_done) {
    co_await std::move(a_task);
    if (a_done) a_done();
}
}  // namespace

FrameTaskHandle Spawn(Task<void> a_task, std::function<void()> a_done) {
    Engine* engine = Engine::current();
    if (!engine) {
        Log::Error("Spawn called with no engine running");
        return {};
    }
    return engine->Tasks().Start(RunDetached(std::move(a_task), std::move(a_done)), nullptr);
}

}  // namespace vesko::engine
