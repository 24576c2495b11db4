/*
 * Registers the marker with its frame rate as the only field.
 */
#include "framework/ui/animation/HFrameMarker.h"

#include "platform/engine/Registry.h"

namespace vesko {

VESKO_COMPONENT(HFrameMarker, .Base<HGameObject>().Field("NeedFrameRate", &HFrameMarker::NeedFrameRate));

}  // namespace vesko
