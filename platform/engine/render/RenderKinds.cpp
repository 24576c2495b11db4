/*
 * Puts Renderer, SpriteRenderer and CaptureCamera through the VESKO_COMPONENT macro, one line for
 * each component class.
 */
#include "platform/engine/Registry.h"
#include "platform/engine/render/CaptureCamera.h"
#include "platform/engine/render/SpriteRenderer.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko::engine {

VESKO_COMPONENT(Renderer);
VESKO_COMPONENT(SpriteRenderer);
VESKO_COMPONENT(CaptureCamera);

}  // namespace vesko::engine
