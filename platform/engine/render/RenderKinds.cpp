#include "platform/engine/Registry.h"
#include "platform/engine/render/CaptureCamera.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/render/SpriteRenderer.h"

namespace vesko::engine {

VESKO_COMPONENT(Renderer);
VESKO_COMPONENT(SpriteRenderer);
VESKO_COMPONENT(CaptureCamera);

}  // namespace vesko::engine
