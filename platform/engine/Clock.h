#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace vesko::engine {

// Where the engine reads time. Monotonic time is in whole nanoseconds so that frame and fixed-step arithmetic
// is exact on the virtual clock.
class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic nanoseconds since the clock was made; continues through application pause.
    virtual int64_t MonotonicNs() const = 0;
    // The wall clock (UTC instant); local time is derived from it.
    virtual std::chrono::system_clock::time_point WallNow() const = 0;
};

class RealClock final : public Clock {
public:
    RealClock();
    int64_t MonotonicNs() const override;
    std::chrono::system_clock::time_point WallNow() const override;

private:
    std::chrono::steady_clock::time_point m_start;
};

// Moves only when told to: tests and the headless host step it by whole frames.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(
        std::chrono::system_clock::time_point a_wallStart = std::chrono::system_clock::now());
    int64_t MonotonicNs() const override { return m_ns.load(); }
    std::chrono::system_clock::time_point WallNow() const override;

    void AdvanceNs(int64_t a_ns) { m_ns += a_ns; }
    void AdvanceSeconds(double a_seconds);
    void SetWallTime(std::chrono::system_clock::time_point a_wall);

private:
    std::atomic<int64_t> m_ns{0};
    std::atomic<int64_t> m_wallBaseNs;  // wall time at monotonic 0, in ns since the epoch
};

// Local calendar time, as the user's clock shows it.
struct LocalDateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
};

LocalDateTime ToLocal(std::chrono::system_clock::time_point a_time);

}  // namespace vesko::engine
