/*
 * Supplies time either from the system clocks or from a counter that moves only when advanced.
 * Virtual wall time is a base plus that counter, so advancing moves both times together, while
 * setting the wall time changes the base and leaves monotonic time alone.
 */
#include "platform/engine/Clock.h"

#include <cmath>
#include <ctime>

namespace vesko::engine {

RealClock::RealClock() : m_start(std::chrono::steady_clock::now()) {}

int64_t RealClock::MonotonicNs() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - m_start)
        .count();
}

std::chrono::system_clock::time_point RealClock::WallNow() const { return std::chrono::system_clock::now(); }

VirtualClock::VirtualClock(std::chrono::system_clock::time_point a_wallStart) { SetWallTime(a_wallStart); }

void VirtualClock::AdvanceSeconds(double a_seconds) {
    // Rounded, not truncated: 1.0 / 60 adds 16666667 ns.
    m_ns += static_cast<int64_t>(std::llround(a_seconds * 1e9));
}

std::chrono::system_clock::time_point VirtualClock::WallNow() const {
    const auto ns = std::chrono::nanoseconds(m_wallBaseNs.load() + m_ns.load());
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(ns));
}

void VirtualClock::SetWallTime(std::chrono::system_clock::time_point a_wall) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(a_wall.time_since_epoch()).count();
    // With 5 s on the counter, setting 100 s stores a base of 95 s, so WallNow gives 100 s at
    // once.
    m_wallBaseNs = ns - m_ns.load();
}

LocalDateTime ToLocal(std::chrono::system_clock::time_point a_time) {
    const auto secs = std::chrono::time_point_cast<std::chrono::seconds>(a_time);
    const std::time_t t = std::chrono::system_clock::to_time_t(secs);
    std::tm tm{};
    localtime_r(&t, &tm);
    LocalDateTime d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    d.millisecond =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(a_time - secs).count());
    // The cast to seconds truncates toward zero, so an instant before the epoch can leave a
    // negative remainder.
    if (d.millisecond < 0) d.millisecond = 0;
    return d;
}

}  // namespace vesko::engine
