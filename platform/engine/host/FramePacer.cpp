/*
 * Moves a stored deadline on by one frame period per call, at 60 fps when none is given, and never
 * returns a time already past.
 */
#include "platform/engine/host/FramePacer.h"

namespace vesko::engine {

int64_t FramePacer::Next(int a_nFps, int64_t a_nNowNs) {
    const int fps = a_nFps > 0 ? a_nFps : 60;
    const int64_t period = 1'000'000'000LL / fps;
    if (!m_bStarted || fps != m_nFps) {
        m_bStarted = true;
        m_nFps = fps;
        m_nDeadlineNs = a_nNowNs;
    }
    m_nDeadlineNs += period;
    if (m_nDeadlineNs < a_nNowNs) m_nDeadlineNs = a_nNowNs;
    return m_nDeadlineNs;
}

}  // namespace vesko::engine
