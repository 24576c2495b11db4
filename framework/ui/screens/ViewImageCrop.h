#pragma once

#include <memory>

#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/screens/StockScreen.h"
#include "platform/engine/media/Texture2D.h"

namespace vesko {

// The crop screen that the navigation's PushImageCropView pushes. So far it only takes its arguments and
// keeps the callback that is to get the cropped texture: the texture, the mask's aspect (width and height
// ratios) and the largest size of the result.
class ViewImageCrop : public StockScreen {
public:
    using Callback = HRunnable::FuncT<std::shared_ptr<engine::Texture2D>>;

    Callback m_cb;
    std::shared_ptr<engine::Texture2D> m_texture;
    float m_fMaskRatioX = 1;
    float m_fMaskRatioY = 1;
    float m_fMaxResizeWidth = 512;
    float m_fMaxResizeHeight = 512;

    ViewImageCrop() = default;
    ViewImageCrop(const ViewImageCrop& a_other) : StockScreen(a_other) {}

protected:
    void ReadBag(const HParams& a_params) override;
};

}  // namespace vesko
