#pragma once

namespace vesko {

// Sets every debug switch of the framework, the core's and the user interface's, to the same value. The
// application controller calls it from its SetAppDebugMode instead of the core's SetFrameworkDebugMode.
void SetFrameworkUiDebugMode(bool a_bDebug);

}  // namespace vesko
