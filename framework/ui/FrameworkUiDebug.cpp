/*
 * Forwards one flag to the core's debug setter and to HDicObject's own switch.
 */
#include "framework/ui/FrameworkUiDebug.h"

#include "framework/core/FrameworkDebug.h"
#include "framework/ui/widgets/HDicObject.h"

namespace vesko {

void SetFrameworkUiDebugMode(bool a_bDebug) {
    SetFrameworkDebugMode(a_bDebug);
    HDicObject::DEBUG_MODE = a_bDebug;
}

}  // namespace vesko
