#pragma once

#include <cstdint>

namespace vesko::engine {

// When the next frame of a real-time loop is due. Frames fall on a grid of 1 / fps from the first one; a
// frame that ran late moves the grid instead of being made up for with a burst. Times are nanoseconds on any
// steady clock.
class FramePacer {
public:
    // When the next frame is due, asked as a frame has just been done at a_nNowNs.
    int64_t Next(int a_nFps, int64_t a_nNowNs);
    void Reset() { m_bStarted = false; }

private:
    bool m_bStarted = false;
    int m_nFps = 0;
    int64_t m_nDeadlineNs = 0;
};

}  // namespace vesko::engine
