#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vesko::phone {

// Runs the bands of a picture's drawing on a few helper threads and the calling thread at once. Bands
// touch disjoint rows, so the picture is the same whichever thread draws which band; the caller takes
// bands too, so a helper that is slow to wake only means fewer hands. The helpers touch pixels only, never
// an engine object, and start with the first run that has bands to share.
class MapBandWorkers {
public:
    // At most this many helpers, fewer on a machine with fewer cores.
    explicit MapBandWorkers(int a_nMaxHelpers = 5);
    ~MapBandWorkers();
    MapBandWorkers(const MapBandWorkers&) = delete;
    MapBandWorkers& operator=(const MapBandWorkers&) = delete;

    // Calls a_work(band) once for every band in [0, a_nBands) and returns when all have run.
    void Run(int a_nBands, const std::function<void(int)>& a_work);
    int helpers() const { return static_cast<int>(m_threads.size()); }

private:
    void Help();
    // Takes bands until none is left; answers how many it ran.
    int Take();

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

}  // namespace vesko::phone
