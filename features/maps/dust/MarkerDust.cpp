/*
 * Maps an air-quality index text to one of six bands and paints a marker widget in that band's
 * colours. The two steps meet in MarkerIndex: the caller stores the result of BandOf there and
 * then calls UpdateItem, which reads the band from that field alone.
 */
#include "features/maps/dust/MarkerDust.h"

#include "framework/core/data/HString.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

// The limits are tested in rising order, so the first one that holds decides: "155" fails 150,
// passes 200 and gives band 3.
int MarkerDust::BandOf(const std::string& a_strAqi) {
    const int aqi = HString::ToAtoi(a_strAqi, 0);
    if (aqi <= 50) return 0;
    if (aqi <= 100) return 1;
    if (aqi <= 150) return 2;
    if (aqi <= 200) return 3;
    if (aqi <= 300) return 4;
    return 5;
}

void MarkerDust::UpdateItem() {
    // A negative index turns into a huge size_t here, hence the separate sign test beside each
    // size test.
    const auto band = static_cast<size_t>(MarkerIndex);
    if (engine::Text* title = Title.Get(); title && MarkerIndex >= 0 && band < ColorTitle.size())
        title->SetColor(ColorTitle[band]);
    if (engine::Image* bg = BG.Get(); bg && MarkerIndex >= 0 && band < ColorBG.size())
        bg->SetColor(ColorBG[band]);
}

VESKO_COMPONENT(MarkerDust, .Field("Title", &MarkerDust::Title)
                                .Field("ColorTitle", &MarkerDust::ColorTitle)
                                .Field("BG", &MarkerDust::BG)
                                .Field("ColorBG", &MarkerDust::ColorBG)
                                .Field("MarkerIndex", &MarkerDust::MarkerIndex)
                                .Field("rect", &MarkerDust::rect)
                                .Method("UpdateItem", &MarkerDust::UpdateItem));

}  // namespace vesko
