#pragma once

namespace vesko::engine {
class Engine;
}

namespace vesko {

// Installs the device layer into a running engine: the dialog presenter of its Android side and the device
// hooks that app/core calls. The phone edition's main calls it once after creating the engine.
void InstallDeviceServices(engine::Engine& a_engine);

}  // namespace vesko
