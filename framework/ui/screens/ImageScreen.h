#pragma once

#include <memory>

#include "framework/ui/screens/StockScreen.h"
#include "platform/engine/Ref.h"
#include "platform/engine/media/Texture2D.h"

namespace vesko {

namespace engine {
class Image;
}
class PinchableScrollRect;

// What the image viewer and the cropper share: one picture in a pinch-zoom scroll view, turned in quarter
// turns. A picture is shown whole (the zoom that fits it is also the least zoom; ten times that is the
// most), and a turn shows it again at the new angle, fitted anew.
class ImageScreen : public StockScreen {
public:
    using Texture = std::shared_ptr<engine::Texture2D>;

    // Set in the template: the zoom scroll view and the image inside its content.
    engine::Ref<PinchableScrollRect> pinchableScrollRect;
    engine::Ref<engine::Image> ImageContents;
    // The current turn in degrees: 0, -90, -180 or -270.
    int m_nRotateCur = 0;
    Texture m_texture;

    static constexpr float kMaxZoomFactor = 10;

    // Shows the texture at the angle (any multiple of 90; a negative one is taken as its turn forward);
    // nothing without a texture.
    void SetTexture(const Texture& a_texture, int a_nRotation);
    // A quarter turn clockwise, shown again.
    void OnBtnRotateR();

    ImageScreen() = default;
    ImageScreen(const ImageScreen& a_other)
        : StockScreen(a_other),
          pinchableScrollRect(a_other.pinchableScrollRect),
          ImageContents(a_other.ImageContents) {}

protected:
    // Wires "BtnBack" and "BtnRotateR".
    void WireCommonButtons();
    // Whether the image takes touches (the cropper moves it by them).
    virtual bool ImageTakesTouches() const { return false; }
};

}  // namespace vesko
