/*
 * Holds the process's one current DeviceHooks behind a mutex, starting with the neutral one, so
 * that Get has an object to return before the first Install.
 */
#include "app/core/DeviceHooks.h"

#include <mutex>
#include <utility>

namespace vesko {

namespace {

struct Installed {
    std::mutex lock;
    std::shared_ptr<DeviceHooks> hooks = std::make_shared<NeutralDeviceHooks>();
};

Installed& installed() {
    static Installed s;
    return s;
}

}  // namespace

engine::Task<std::string> NeutralDeviceHooks::GetLocaleAsync() { co_return std::string(); }

engine::Task<bool> NeutralDeviceHooks::InitTopicsAsync(bool) { co_return false; }

std::shared_ptr<DeviceHooks> DeviceHooks::Get() {
    auto& s = installed();
    std::lock_guard guard(s.lock);
    // The caller gets shared ownership, so its object survives a later Install.
    return s.hooks;
}

std::shared_ptr<DeviceHooks> DeviceHooks::Install(std::shared_ptr<DeviceHooks> a_hooks) {
    // Null puts the neutral hooks back, so Get never returns null.
    if (!a_hooks) a_hooks = std::make_shared<NeutralDeviceHooks>();
    auto& s = installed();
    std::lock_guard guard(s.lock);
    return std::exchange(s.hooks, std::move(a_hooks));
}

}  // namespace vesko
