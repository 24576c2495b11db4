#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/media/Color.h"
#include "platform/phone/map/MapTypes.h"

namespace vesko {

namespace engine {
class Image;
class RectTransform;
class Text;
}  // namespace engine

// One air-quality marker widget: the station's index on the colour of its band, read back from the screen
// as the marker's icon.
class MarkerDust : public engine::Component {
public:
    static constexpr int kBands = 6;

    engine::Ref<engine::Text> Title;
    std::vector<engine::Color> ColorTitle;
    engine::Ref<engine::Image> BG;
    std::vector<engine::Color> ColorBG;
    int MarkerIndex = 0;
    engine::Ref<engine::RectTransform> rect;
    phone::LatLng latLng;

    // The band of an index text read as a whole number (a text that is not one reads 0): 0 up to 50, then
    // 51-100, 101-150, 151-200, 201-300 and 5 above 300.
    static int BandOf(const std::string& a_strAqi);

    // Colours the title and the background with the band's colours; a list without the band keeps the
    // colour.
    void UpdateItem();
};

}  // namespace vesko
