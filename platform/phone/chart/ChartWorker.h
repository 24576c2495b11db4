#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vesko::phone {

// One helper thread that draws charts' pictures, one work at a time in the order they were asked for. Pango
// gives each thread its own font map, so the texts the helper lays out stay on it and its caches stay warm
// from one drawing to the next. The works touch no engine object: they draw from copies into surfaces of
// their own, and hand the result back through a flag the main thread reads. Made on first use, for the
// process; a work destroyed unrun at the end is destroyed after the thread has stopped.
class ChartWorker {
public:
    // None once the process's helper has ended, at exit.
    static ChartWorker* Shared();

    ~ChartWorker();
    ChartWorker(const ChartWorker&) = delete;
    ChartWorker& operator=(const ChartWorker&) = delete;

    // Runs the work on the helper thread, where it is destroyed too.
    void Run(std::function<void()> a_work);

    // For tests: while held the helper starts no work (holds nest); WaitIdle returns once no work runs and,
    // unless held, none is waiting.
    void Hold();
    void Release();
    void WaitIdle();

private:
    ChartWorker() = default;
    void Loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_works;
    std::thread m_thread;
    int m_nHeld = 0;
    bool m_bBusy = false;
    bool m_bStop = false;
};

}  // namespace vesko::phone
