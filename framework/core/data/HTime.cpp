#include "framework/core/data/HTime.h"

#include <memory>
#include <mutex>

#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"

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

DateTime HTime::SystemNow() {
    // The engine's clock is the virtual one in tests and the wall clock otherwise.
    const engine::Engine* e = engine::Engine::current();
    return LocalFromSystem(e ? e->WallNow() : std::chrono::system_clock::now());
}

DateTime HTime::LocalFromSystem(std::chrono::system_clock::time_point a_time) {
    const engine::LocalDateTime d = engine::ToLocal(a_time);
    // A leap second reads as the last second of its minute.
    return DateTime(d.year, d.month, d.day, d.hour, d.minute, d.second > 59 ? 59 : d.second, d.millisecond);
}

DateTime HTime::Now() {
    std::shared_ptr<const Clock> clock;
    {
        std::lock_guard lock(slot().mutex);
        clock = slot().clock;
    }
    return clock ? (*clock)() : SystemNow();
}

void HTime::SetNow(Clock a_clock) {
    auto clock = a_clock ? std::make_shared<const Clock>(std::move(a_clock)) : nullptr;
    std::lock_guard lock(slot().mutex);
    slot().clock = std::move(clock);
}

}  // namespace vesko
