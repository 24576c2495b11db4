#include "framework/ui/screens/ViewImageCrop.h"

#include <string_view>

#include "platform/engine/Registry.h"

namespace vesko {

namespace {

// A bag without the key keeps the default.
void ReadFloat(const HParams& a_params, std::string_view a_strKey, float& a_fValue) {
    if (a_params.ContainKey(a_strKey)) a_fValue = a_params.GetFloat(a_strKey);
}

}  // namespace

void ViewImageCrop::ReadBag(const HParams& a_params) {
    if (const Callback* cb = a_params.TryGet<Callback>("Callback")) m_cb = *cb;
    m_texture = a_params.Get<std::shared_ptr<engine::Texture2D>>("Texture");
    ReadFloat(a_params, "MaskRatioX", m_fMaskRatioX);
    ReadFloat(a_params, "MaskRatioY", m_fMaskRatioY);
    ReadFloat(a_params, "MaxResizeWidth", m_fMaxResizeWidth);
    ReadFloat(a_params, "MaxResizeHeight", m_fMaxResizeHeight);
}

VESKO_COMPONENT(ViewImageCrop, .Base<StockScreen>());

}  // namespace vesko
