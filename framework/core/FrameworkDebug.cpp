#include "framework/core/FrameworkDebug.h"

#include "framework/core/HProcManager.h"

namespace vesko {

void SetFrameworkDebugMode(bool a_bDebug) { HProcManager::DEBUG_MODE = a_bDebug; }

}  // namespace vesko
