/*
 * Registers HFrameMarker as a component based on HGameObject, with NeedFrameRate as a field.
 */
#include "framework/ui/HFrameMarker.h"

#include "platform/engine/Registry.h"

namespace vesko {

VESKO_COMPONENT(HFrameMarker, .Base<HGameObject>().Field("NeedFrameRate", &HFrameMarker::NeedFrameRate));

}  // namespace vesko
