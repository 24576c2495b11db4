#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vesko::engine {

// Runs the bands of one picture's drawing on a few helper threads and the calling thread at once. Bands
// touch disjoint rows of their target, so the picture is the same whichever thread draws which band; the
// caller takes bands too, so a helper that is slow to wake only means fewer hands. Helpers touch pixels
// only, never an engine object, and start with the first run that has bands to share.
class RenderBands {
public:
    // At most this many helpers, fewer when the process may run on fewer cores.
    explicit RenderBands(int a_nMaxHelpers = 5);
    ~RenderBands();
    RenderBands(const RenderBands&) = delete;
    RenderBands& operator=(const RenderBands&) = delete;

    // Calls a_work(band) once for every band in [0, a_nBands) and returns when all have run. One run at a
    // time: it is called from the thread that draws.
    void Run(int a_nBands, const std::function<void(int)>& a_work);
    int helpers() const { return static_cast<int>(m_threads.size()); }

private:
    void Help();
    void Take();

    int m_nMaxHelpers;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(int)>* m_work = nullptr;  // set while a run is open
    int m_nBands = 0;
    int m_nNext = 0;
    int m_nBusy = 0;  // helpers inside the open run
    long m_nRun = 0;
    bool m_bStop = false;
};

}  // namespace vesko::engine
