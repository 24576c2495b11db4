/*
 * Passes the fill amount to and from the image, which holds the one copy of it; without an image a
 * read gives 0 and a write is dropped.
 */
#include "framework/ui/widgets/Gauge.h"

#include "platform/engine/Registry.h"
#include "platform/engine/ui/Image.h"

namespace vesko {

float Gauge::fillAmount() const {
    const engine::Image* image = _FillImage.Get();
    return image ? image->fillAmount() : 0.f;
}

void Gauge::SetFillAmount(float a_fAmount) {
    if (engine::Image* image = _FillImage.Get()) image->SetFillAmount(a_fAmount);
}

VESKO_COMPONENT(Gauge, .Base<HGameObject>()
                           .Field("_FillImage", &Gauge::_FillImage)
                           .Method("SetFillAmount", &Gauge::SetFillAmount));

}  // namespace vesko
