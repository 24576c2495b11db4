/*
 * On start, hands the configured layer name and order to the renderer on the same object, both or
 * neither.
 */
#include "framework/ui/widgets/HRendererSort.h"

#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/render/SpriteRenderer.h"

namespace vesko {

void HRendererSort::Start() {
    // Order 0, the default, passes this check, so only a layer name is needed.
    if (LayuerName.empty() || SortOrder < 0) return;
    engine::Renderer* renderer = object().GetComponent<engine::Renderer>();
    if (!renderer) return;
    renderer->SetSortingLayerName(LayuerName);
    renderer->SetSortingOrder(SortOrder);
}

VESKO_COMPONENT(HRendererSort, .Field("LayuerName", &HRendererSort::LayuerName)
                                   .Field("SortOrder", &HRendererSort::SortOrder));

}  // namespace vesko
