#pragma once

#include <string>

namespace vesko::engine {
class Engine;
}

namespace vesko {

// What the phone edition starts in an engine, for its main and for the tests that start exactly the same:
// every host draws (so that a capture has a frame), the packaged sprites, the Android side's stand-in, the
// device layer, and the start scene with the application controller, whose loader opens the first screen.
// Answers false when the start scene could not be built from the resources.
bool StartPhoneEdition(engine::Engine& a_engine);

// Why the start scene cannot be built, in one line: the template's first error, which names the file or
// template that is missing or broken.
std::string StartSceneProblem();

}  // namespace vesko
