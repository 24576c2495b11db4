/*
 * Queues drawing works and runs them one after another on a single thread, with one mutex guarding
 * the queue and its flags.
 */
#include "platform/phone/chart/ChartWorker.h"

#include <atomic>
#include <utility>

namespace vesko::phone {

namespace {

// Needs no destruction, so it can still be read after the static worker is gone.
std::atomic<bool> g_bSharedEnded{false};

}  // namespace

ChartWorker* ChartWorker::Shared() {
    static ChartWorker worker;
    if (g_bSharedEnded.load()) return nullptr;
    return &worker;
}

ChartWorker::~ChartWorker() {
    g_bSharedEnded = true;
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    // The lock is released before the join, because Loop must take it to see m_bStop.
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void ChartWorker::Run(std::function<void()> a_work) {
    {
        std::lock_guard lock(m_mutex);
        m_works.push_back(std::move(a_work));
        // The thread starts with the first work; its Loop waits until this lock is released.
        if (!m_thread.joinable()) m_thread = std::thread([this] { Loop(); });
    }
    m_wake.notify_all();
}

void ChartWorker::Hold() {
    std::lock_guard lock(m_mutex);
    ++m_nHeld;
}

void ChartWorker::Release() {
    {
        std::lock_guard lock(m_mutex);
        if (m_nHeld > 0) --m_nHeld;
    }
    m_wake.notify_all();
    m_idle.notify_all();
}

void ChartWorker::WaitIdle() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_bBusy && (m_works.empty() || m_nHeld > 0); });
}

void ChartWorker::Loop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_bStop || (!m_works.empty() && m_nHeld == 0); });
        // Stopping wins over waiting works, which stay in the queue unrun.
        if (m_bStop) return;
        std::function<void()> work = std::move(m_works.front());
        m_works.pop_front();
        m_bBusy = true;
        // Unlocked, so that Run can queue more while this work draws.
        lock.unlock();
        work();
        work = nullptr;  // what it holds is let go here, on this thread
        lock.lock();
        m_bBusy = false;
        m_idle.notify_all();
    }
}

}  // namespace vesko::phone
