#pragma once

#include <functional>

namespace vesko {

// The main screen's add-child entry, for the entry screens that need a child first. The main screen
// (a higher layer) installs it while it is open.
class MainScreenHook {
public:
    using AddChild = std::function<void()>;

    static void InstallAddChild(AddChild a_fn);
    // Runs the installed entry; false when no main screen has installed one.
    static bool OpenAddChild();
};

}  // namespace vesko
