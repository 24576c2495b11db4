#pragma once

#include <string>

namespace vesko::engine {
class Engine;
}

namespace vesko {

// What the clinic edition starts in an engine, for its main and for the tests that start exactly the same:
// every host draws, the packaged sprites, the desktop's platform identity (no native side, so the bridge
// answers itself), the device hooks, a landscape screen of desktop proportions, and the clinic start scene
// with the clinic controller, whose loader opens "ViewStartH". False when the scene cannot be built.
bool StartClinicEdition(engine::Engine& a_engine);

// Why the clinic start scene cannot be built, in one line.
std::string ClinicStartSceneProblem();

}  // namespace vesko
