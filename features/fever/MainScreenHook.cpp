#include "features/fever/MainScreenHook.h"

#include <utility>

namespace vesko {

namespace {
MainScreenHook::AddChild& addChild() {
    static MainScreenHook::AddChild s;
    return s;
}
}  // namespace

void MainScreenHook::InstallAddChild(AddChild a_fn) { addChild() = std::move(a_fn); }

bool MainScreenHook::OpenAddChild() {
    // A copy: the entry may replace the hook while it runs.
    const AddChild fn = addChild();
    if (!fn) return false;
    fn();
    return true;
}

}  // namespace vesko
