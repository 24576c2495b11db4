/*
 * Keeps the one set of application hooks for the process behind a mutex and hands it out with
 * shared ownership, so replaced hooks live on until their last user lets go.
 */
#include "framework/core/AppHooks.h"

#include <mutex>
#include <utility>

namespace vesko {

namespace {

struct Installed {
    std::mutex lock;
    std::shared_ptr<AppHooks> hooks = std::make_shared<NeutralAppHooks>();
};

Installed& installed() {
    static Installed s;
    return s;
}

}  // namespace

engine::Task<std::string> NeutralAppHooks::GetLocaleAsync() { co_return std::string(); }

std::shared_ptr<AppHooks> AppHooks::Get() {
    auto& s = installed();
    std::lock_guard guard(s.lock);
    return s.hooks;
}

std::shared_ptr<AppHooks> AppHooks::Install(std::shared_ptr<AppHooks> a_hooks) {
    // Replacing null here means Get always has hooks to return.
    if (!a_hooks) a_hooks = std::make_shared<NeutralAppHooks>();
    auto& s = installed();
    std::lock_guard guard(s.lock);
    return std::exchange(s.hooks, std::move(a_hooks));
}

}  // namespace vesko
