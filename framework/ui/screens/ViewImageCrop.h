#pragma once

#include <memory>

#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/screens/ImageScreen.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"

namespace vesko {

namespace engine {
class RectTransform;
}

// The cropper that the navigation's PushImageCropView pushes: a mask with an opening of the asked aspect
// over the image area, the picture under it to move, zoom and turn, and "BtnCrop", which captures what the
// opening shows at the end of the frame, shrinks it to the largest size (a limit of 0 or less is none) and
// hands it to the callback, once; then the screen closes. Closing any other way answers nothing.
class ViewImageCrop : public ImageScreen {
public:
    using Callback = HRunnable::FuncT<std::shared_ptr<engine::Texture2D>>;

    // The opening in the area's units: width g, height f, and whether the bars stand left and right of it
    // ("MaskH") rather than above and below ("MaskV").
    struct MaskOpening {
        float width = 0;
        float height = 0;
        bool barsLeftAndRight = false;
    };
    // The opening of the ratios (fractions of the area's longer side) in an area of a by b, kept inside the
    // area with its aspect.
    static MaskOpening ComputeOpening(float a_fAreaWidth, float a_fAreaHeight, float a_fRatioX,
                                      float a_fRatioY);

    Callback m_cb;
    float m_fMaskRatioX = 1;
    float m_fMaskRatioY = 1;
    float m_fMaxResizeWidth = 512;
    float m_fMaxResizeHeight = 512;
    // The opening's rectangle: "MaskH_Area" or "MaskV_Area".
    engine::Ref<engine::RectTransform> m_rcCropArea;

    ViewImageCrop() = default;
    ViewImageCrop(const ViewImageCrop& a_other) : ImageScreen(a_other) {}

    void OnInit() override;
    void OnBtnCrop();

protected:
    void ReadBag(const HParams& a_params) override;
    bool ImageTakesTouches() const override { return true; }

private:
    void LayOutMask();
    engine::FrameTask CropTask();

    bool m_bCropping = false;
};

}  // namespace vesko
