/*
 * Chooses the source of a text at each call, so a new loader, engine or root takes effect at the
 * next Load. The loader and root are shared under one mutex.
 */
#include "framework/core/text/PackagedText.h"

#include <memory>
#include <mutex>

#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"

namespace vesko {

namespace {

struct State {
    std::mutex mutex;
    std::shared_ptr<const PackagedText::Loader> loader;
    std::string root = "resources";
};

State& state() {
    static State s;
    return s;
}

}  // namespace

std::optional<std::string> PackagedText::Load(std::string_view a_strPath) {
    std::shared_ptr<const Loader> loader;
    std::string root;
    {
        // Only the copying is locked. The loader runs after the release, so it may itself call
        // SetLoader, and its copied pointer keeps it alive if it is replaced meanwhile.
        std::lock_guard lock(state().mutex);
        loader = state().loader;
        root = state().root;
    }
    if (loader) return (*loader)(a_strPath);
    if (engine::Engine* e = engine::Engine::current()) return e->resources().LoadText(a_strPath);
    return engine::Resources(root).LoadText(a_strPath);
}

void PackagedText::SetLoader(Loader a_loader) {
    auto loader = a_loader ? std::make_shared<const Loader>(std::move(a_loader)) : nullptr;
    std::lock_guard lock(state().mutex);
    state().loader = std::move(loader);
}

void PackagedText::SetRoot(std::string a_strRoot) {
    std::lock_guard lock(state().mutex);
    state().root = std::move(a_strRoot);
}

}  // namespace vesko
