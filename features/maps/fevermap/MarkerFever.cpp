/*
 * Sorts an average temperature into one of five picture bands and registers the marker's fields.
 */
#include "features/maps/fevermap/MarkerFever.h"

#include <cmath>

#include "platform/engine/Registry.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

std::optional<int> MarkerFever::BandOf(double a_dAverage) {
    if (!std::isfinite(a_dAverage) || a_dAverage <= 0) return std::nullopt;
    // A value on a floor belongs to the band it opens: 37.5 passes 35.5 and 37.5, stops at 38.0
    // and gives band 2.
    int band = 0;
    while (band < kBands - 1 && a_dAverage >= kBandFloorsC[band]) ++band;
    return band;
}

VESKO_COMPONENT(MarkerFever, .Base<HSpriteSelector>()
                                 .Field("Title", &MarkerFever::Title)
                                 .Field("Fever", &MarkerFever::Fever)
                                 .Field("rect", &MarkerFever::rect));

}  // namespace vesko
