/*
 * Answers the current local time, from the system clock unless a replacement clock has been
 * installed for the whole process.
 */
#include "framework/core/HTime.h"

#include <ctime>
#include <memory>
#include <mutex>

namespace vesko {

namespace {

struct ClockSlot {
    std::mutex mutex;
    std::shared_ptr<const HTime::Clock> clock;
};

ClockSlot& slot() {
    static ClockSlot s;
    return s;
}

}  // namespace

DateTime HTime::SystemNow() { return LocalFromSystem(std::chrono::system_clock::now()); }

DateTime HTime::LocalFromSystem(std::chrono::system_clock::time_point a_time) {
    // Rounding down, not towards zero, keeps the milliseconds in 0 to 999 before 1970 too: -1 ms
    // splits into second -1 and 999 ms.
    const auto whole = std::chrono::floor<std::chrono::seconds>(a_time);
    const std::time_t seconds = static_cast<std::time_t>(whole.time_since_epoch().count());
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(a_time - whole).count();
    std::tm local{};
    localtime_r(&seconds, &local);
    // A leap second reads as the last second of its minute.
    return DateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                    local.tm_sec > 59 ? 59 : local.tm_sec, static_cast<int>(ms));
}

DateTime HTime::Now() {
    std::shared_ptr<const Clock> clock;
    {
        std::lock_guard lock(slot().mutex);
        clock = slot().clock;
    }
    // The clock runs after the lock is released, so it may call SetNow itself; the copied pointer
    // keeps it alive if another thread replaces it meanwhile.
    return clock ? (*clock)() : SystemNow();
}

void HTime::SetNow(Clock a_clock) {
    // An empty function is stored as null, which brings the system clock back.
    auto clock = a_clock ? std::make_shared<const Clock>(std::move(a_clock)) : nullptr;
    std::lock_guard lock(slot().mutex);
    slot().clock = std::move(clock);
}

}  // namespace vesko
