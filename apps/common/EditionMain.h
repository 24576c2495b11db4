#pragma once

#include <functional>
#include <string>

#include "platform/engine/HeadlessHost.h"
#include "platform/engine/host/WindowHost.h"

namespace vesko::engine {
class Engine;
}

namespace vesko {

// What tells one edition's program from another: its name, its own default data folder (so that two
// editions never share a settings store), its window, and how its start scene is brought up.
struct EditionProgram {
    std::string name;                // the program's name in its messages and usage
    std::string dataFolderName;      // the default data folder's name under the user's data home
    std::string resourcesDir;        // the source tree's resources, the fallback
    std::string installedResources;  // the resources of an installed tree, relative to the program
    engine::WindowOptions window;
    // Before the start scene, with the engine made and the options read; may be empty.
    std::function<void(engine::Engine&, const engine::HostOptions&)> beforeStart;
    // Builds the start scene; false when it cannot be built from the resources.
    std::function<bool(engine::Engine&)> start;
    // Why the start scene cannot be built, in one line.
    std::function<std::string()> startProblem;
    // The start screen is still up (it has not routed yet); --open waits for it to go.
    std::function<bool()> startScreenUp;
};

// The host of an edition: reads the host options (--help lists them), opens the private data folder, runs
// the start scene in a window when there is a display and headless otherwise, and writes the last frame of a
// fixed headless run when asked; closing the window or a signal takes the quit path.
//
// Exit codes: 0 a run that ended normally, 1 a data folder that cannot be used or a capture that cannot be
// written, 2 bad options, 3 a start scene that cannot be built from the resources.
int RunEdition(int a_argc, char** a_argv, const EditionProgram& a_program);

}  // namespace vesko
