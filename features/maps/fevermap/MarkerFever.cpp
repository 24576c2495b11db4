#include "features/maps/fevermap/MarkerFever.h"

#include <cmath>

#include "platform/engine/Registry.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

std::optional<int> MarkerFever::BandOf(double a_dAverage) {
    if (!std::isfinite(a_dAverage) || a_dAverage <= 0) return std::nullopt;
    if (a_dAverage < 35.5) return 0;
    if (a_dAverage < 37.5) return 1;
    if (a_dAverage < 38.0) return 2;
    if (a_dAverage < 39.0) return 3;
    return 4;
}

VESKO_COMPONENT(MarkerFever, .Base<HSpriteSelector>()
                                 .Field("Title", &MarkerFever::Title)
                                 .Field("Fever", &MarkerFever::Fever)
                                 .Field("rect", &MarkerFever::rect));

}  // namespace vesko
