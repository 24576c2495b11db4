#pragma once

#include <memory>
#include <string>

#include "framework/ui/screens/StockScreen.h"
#include "platform/engine/media/Texture2D.h"

namespace vesko {

// The image screen that the navigation's PushImageView pushes when the picture is not opened by the
// system's viewer. So far it only takes its arguments: the picture's address and the texture, either may
// be missing.
class ViewImage : public StockScreen {
public:
    std::string m_strImageUrl;
    std::shared_ptr<engine::Texture2D> m_texture;

    ViewImage() = default;
    ViewImage(const ViewImage& a_other) : StockScreen(a_other) {}

protected:
    void ReadBag(const HParams& a_params) override;
};

}  // namespace vesko
