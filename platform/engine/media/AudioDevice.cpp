/*
 * Keeps the process-wide audio device behind one mutex and makes the silent one on first demand,
 * or again after the slot was set to null.
 */
#include "platform/engine/media/AudioDevice.h"

#include <mutex>
#include <utility>

#include "platform/engine/media/SilentAudioDevice.h"

namespace vesko::engine {

namespace {
std::mutex g_mutex;
std::shared_ptr<AudioDevice>& Slot() {
    static std::shared_ptr<AudioDevice> device;
    return device;
}
}  // namespace

std::shared_ptr<AudioDevice> AudioDevice::Current() {
    std::lock_guard lock(g_mutex);
    auto& slot = Slot();
    if (!slot) slot = std::make_shared<SilentAudioDevice>();
    return slot;
}

void AudioDevice::SetCurrent(std::shared_ptr<AudioDevice> a_device) {
    // Declared before the guard, so it is destroyed after the unlock: a device destructor that
    // calls Current() cannot deadlock.
    std::shared_ptr<AudioDevice> previous;  // let go outside the lock
    std::lock_guard lock(g_mutex);
    previous = std::exchange(Slot(), std::move(a_device));
}

}  // namespace vesko::engine
