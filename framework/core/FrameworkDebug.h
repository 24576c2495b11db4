#pragma once

namespace vesko {

// Sets every debug switch of the framework core to the same value. The application controller calls it from
// SetAppDebugMode, at creation with the stored test-mode option and again when the hidden test mode changes;
// until then every switch is off. A framework class that gets a DEBUG_MODE switch adds it here.
void SetFrameworkDebugMode(bool a_bDebug);

}  // namespace vesko
