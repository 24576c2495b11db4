#pragma once

#include <optional>

#include "framework/ui/widgets/HSpriteSelector.h"
#include "platform/engine/Ref.h"
#include "platform/phone/map/MapTypes.h"

namespace vesko {

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

// One regional fever marker widget: the region's name and average on the picture of its temperature band,
// read back from the screen as the marker's icon.
class MarkerFever : public HSpriteSelector {
public:
    static constexpr int kBands = 5;
    // Where bands 1 to 4 begin, in degrees Celsius.
    static constexpr double kBandFloorsC[kBands - 1] = {35.5, 37.5, 38.0, 39.0};

    engine::Ref<engine::Text> Title;
    engine::Ref<engine::Text> Fever;
    engine::Ref<engine::RectTransform> rect;
    phone::LatLng latLng;

    // The band of an average (in Celsius) above 0: below 35.5, below 37.5, below 38.0, below 39.0, and 4 from
    // 39.0 up; none for 0, a negative value or no number.
    static std::optional<int> BandOf(double a_dAverage);
};

}  // namespace vesko
