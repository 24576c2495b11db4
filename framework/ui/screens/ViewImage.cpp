#include "framework/ui/screens/ViewImage.h"

#include "platform/engine/Registry.h"

namespace vesko {

void ViewImage::ReadBag(const HParams& a_params) {
    m_strImageUrl = a_params.GetString("ImageUrl").value_or("");
    m_texture = a_params.Get<std::shared_ptr<engine::Texture2D>>("Texture");
}

VESKO_COMPONENT(ViewImage, .Base<StockScreen>());

}  // namespace vesko
