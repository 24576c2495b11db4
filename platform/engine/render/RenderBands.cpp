/*
 * Shares numbered bands of work between the caller and lazily started helper threads. Run
 * publishes the work under the mutex, wakes the helpers and joins in; each thread claims the next
 * band number under the lock and draws it unlocked. Run returns once no helper is busy.
 */
#include "platform/engine/render/RenderBands.h"

#include <algorithm>
#include <system_error>

#if defined(__linux__)
#include <sched.h>
#endif

namespace vesko::engine {

RenderBands::RenderBands(int a_nMaxHelpers) {
    int cores = static_cast<int>(std::thread::hardware_concurrency());
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = std::min(cores, CPU_COUNT(&set));
#endif
    // The caller counts as one hand: 4 usable cores and 5 asked give 3 helpers. An unknown core
    // count of 0 gives none.
    m_nMaxHelpers = std::clamp(std::min(a_nMaxHelpers, cores - 1), 0, 16);
}

RenderBands::~RenderBands() {
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    for (auto& t : m_threads) t.join();
}

void RenderBands::Take() {
    std::unique_lock lock(m_mutex);
    while (m_work && m_nNext < m_nBands) {
        const int band = m_nNext++;
        const auto* work = m_work;
        lock.unlock();
        (*work)(band);
        lock.lock();
    }
}

void RenderBands::Help() {
    long seen = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        // The run number keeps a helper from joining one run twice. It counts itself busy under
        // this same lock, so Run cannot close the run in between.
        m_wake.wait(lock, [&] { return m_bStop || (m_work && m_nRun != seen && m_nNext < m_nBands); });
        if (m_bStop) return;
        seen = m_nRun;
        ++m_nBusy;
        lock.unlock();
        Take();
        lock.lock();
        if (--m_nBusy == 0) m_done.notify_all();
    }
}

void RenderBands::Run(int a_nBands, const std::function<void(int)>& a_work) {
    if (a_nBands <= 0) return;
    if (a_nBands == 1 || m_nMaxHelpers == 0) {
        for (int b = 0; b < a_nBands; ++b) a_work(b);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        while (static_cast<int>(m_threads.size()) < m_nMaxHelpers) {
            try {
                m_threads.emplace_back([this] { Help(); });
            } catch (const std::system_error&) {
                m_nMaxHelpers = static_cast<int>(m_threads.size());  // the system has no more: fewer hands
            }
        }
        // Only a pointer is kept; a_work outlives its use because Run waits for busy helpers.
        m_work = &a_work;
        m_nBands = a_nBands;
        m_nNext = 0;
        ++m_nRun;
    }
    m_wake.notify_all();
    Take();
    // Every band has been taken; wait for the helpers still drawing theirs, then close the run so that a
    // helper that wakes late finds nothing.
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] { return m_nBusy == 0; });
    m_work = nullptr;
}

}  // namespace vesko::engine
