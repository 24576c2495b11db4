/*
 * Keeps the process-wide device hooks behind a lock and supplies the neutral answers that need
 * more than an inline body. The neutral tasks finish without waiting, while quitting and the date
 * and time pickers are passed on to the framework's neutral UI hooks.
 */
#include "app/core/hooks/DeviceHooks.h"

#include <mutex>
#include <utility>

#include "framework/ui/UiHooks.h"
#include "platform/engine/Engine.h"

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

engine::Task<std::string> NeutralDeviceHooks::GetNativeAppDataAsync(std::string) { co_return std::string(); }

void NeutralDeviceHooks::FinishApp() { NeutralUiHooks().FinishApp(); }

void NeutralDeviceHooks::OpenDatePicker(DateTime a_dateDefault, DateCallback a_cb) {
    NeutralUiHooks().OpenDatePicker(a_dateDefault, std::move(a_cb));
}

void NeutralDeviceHooks::OpenTimePicker(DateTime a_dateDefault, DateCallback a_cb) {
    NeutralUiHooks().OpenTimePicker(a_dateDefault, std::move(a_cb));
}

std::shared_ptr<DeviceHooks> DeviceHooks::Get() {
    auto& s = installed();
    std::lock_guard guard(s.lock);
    return s.hooks;
}

std::shared_ptr<DeviceHooks> DeviceHooks::Install(std::shared_ptr<DeviceHooks> a_hooks) {
    // Replacing null here means Get has hooks to return after an Install with none.
    if (!a_hooks) a_hooks = std::make_shared<NeutralDeviceHooks>();
    auto& s = installed();
    std::lock_guard guard(s.lock);
    // The old hooks leave through the return value, so their destructor cannot run while this lock
    // is held.
    return std::exchange(s.hooks, std::move(a_hooks));
}

}  // namespace vesko
