/*
 * Lets the user cut a picture to a fixed aspect ratio. OnInit lays out the mask from the bag's
 * ratios, then queues the sizing of the scroll view and, behind it, the showing of the texture.
 * The crop button starts CropTask, which captures the mask's opening from the screen, shrinks it
 * to the limits if there are some, passes it to the callback and closes the screen. The opening's
 * rect, m_rcCropArea, links the layout, the sizing and the capture.
 */
#include "framework/ui/screens/ViewImageCrop.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "framework/core/resources/HUtil.h"
#include "framework/ui/lists/PinchableScrollRect.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/LayoutElement.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko {

namespace {

// A bag without the key keeps the default.
void ReadFloat(const HParams& a_params, std::string_view a_strKey, float& a_fValue) {
    if (a_params.ContainKey(a_strKey)) a_fValue = a_params.GetFloat(a_strKey);
}

engine::RectTransform* RectOf(HDicMark* a_mark) {
    return a_mark ? a_mark->object().GetComponent<engine::RectTransform>() : nullptr;
}

}  // namespace

// Scales the ratio by the longer side, then shrinks the result to fit the width and after that the
// height, keeping the proportion. An area of 1000 by 1600 at 1:1 starts as 1600 by 1600 and
// becomes 1000 by 1000; 0 is left over across and 600 down, so the bars go above and below. At
// 1600 by 900 it becomes 900 by 900 with bars left and right. Equal leftovers choose left and
// right.
ViewImageCrop::MaskOpening ViewImageCrop::ComputeOpening(float a, float b, float a_fRatioX, float a_fRatioY) {
    const float longer = std::max(a, b);
    float g = longer * a_fRatioX;
    float f = longer * a_fRatioY;
    if (a > 0 && g > a) {
        // The height is worked out first because it needs the width from before the cut.
        f = a * f / g;
        g = a;
    }
    if (b > 0 && f > b) {
        g = b * g / f;
        f = b;
    }
    return {g, f, a - g >= b - f};
}

void ViewImageCrop::ReadBag(const HParams& a_params) {
    // Without a callback in the bag m_cb is left alone, and OnBtnCrop then just closes the screen.
    if (const Callback* cb = a_params.TryGet<Callback>("Callback")) m_cb = *cb;
    m_texture = a_params.Get<std::shared_ptr<engine::Texture2D>>("Texture");
    ReadFloat(a_params, "MaskRatioX", m_fMaskRatioX);
    ReadFloat(a_params, "MaskRatioY", m_fMaskRatioY);
    ReadFloat(a_params, "MaxResizeWidth", m_fMaxResizeWidth);
    ReadFloat(a_params, "MaxResizeHeight", m_fMaxResizeHeight);
}

void ViewImageCrop::OnInit() {
    ImageScreen::OnInit();
    const engine::Ref<ViewImageCrop> self(this);
    if (engine::Button* back = Buttons["BtnBack"])
        back->onClick().AddListener([self] {
            if (ViewImageCrop* v = self.Get()) v->OnBtnBack();
        });
    if (engine::Button* crop = Buttons["BtnCrop"])
        crop->onClick().AddListener([self] {
            if (ViewImageCrop* v = self.Get()) v->OnBtnCrop();
        });
    // Has to run before the callbacks below are queued, since it sets the m_rcCropArea that the
    // sizing reads.
    LayOutMask();
    // The scroll view becomes the opening once the mask's layout has placed it.
    RunNextFrameOnMainThread(
        [self] {
            ViewImageCrop* v = self.Get();
            engine::RectTransform* area = v ? v->m_rcCropArea.Get() : nullptr;
            engine::RectTransform* scroll = v ? RectOf(v->DicMarks["PinchableScrollRect"]) : nullptr;
            if (area && scroll) scroll->SetSizeDelta(area->size());
        },
        1);
    if (engine::Button* rotate = Buttons["BtnRotateR"])
        rotate->onClick().AddListener([self] {
            if (ViewImageCrop* v = self.Get()) v->OnBtnRotateR();
        });
    // Queued after the sizing, so that the zoom fits the opening.
    if (m_texture)
        RunNextFrameOnMainThread(
            [self] {
                if (ViewImageCrop* v = self.Get()) v->SetTexture(v->m_texture, 0);
            },
            1);
}

void ViewImageCrop::LayOutMask() {
    const engine::RectTransform* area = RectOf(DicMarks["ImageArea"]);
    if (!area) {
        engine::Log::Warning("ViewImageCrop: the template has no ImageArea; no mask is laid out");
        return;
    }
    const MaskOpening opening = ComputeOpening(area->width(), area->height(), m_fMaskRatioX, m_fMaskRatioY);
    HDicMark* maskH = DicMarks["MaskH"];
    HDicMark* maskV = DicMarks["MaskV"];
    // Exactly one of the two masks is active, depending on which side has more room to spare.
    if (maskH) maskH->object().SetActive(opening.barsLeftAndRight);
    if (maskV) maskV->object().SetActive(!opening.barsLeftAndRight);
    HDicMark* open = DicMarks[opening.barsLeftAndRight ? "MaskH_Area" : "MaskV_Area"];
    if (!open) return;
    // Only the side that the bars narrow gets a preferred size; the other one is not set here.
    if (auto* element = open->object().GetComponent<engine::LayoutElement>()) {
        if (opening.barsLeftAndRight)
            element->SetPreferredWidth(opening.width);
        else
            element->SetPreferredHeight(opening.height);
    }
    m_rcCropArea.Reset(RectOf(open));
}

void ViewImageCrop::OnBtnCrop() {
    // A second press during a running crop is dropped, so the callback is not called twice.
    if (m_bCropping) return;
    if (!m_cb) {
        OnBtnBack();
        return;
    }
    m_bCropping = true;
    StartFrameTask(CropTask());
}

engine::FrameTask ViewImageCrop::CropTask() {
    // Waits until the frame has been drawn, because the crop is captured from what is on the
    // screen.
    co_await engine::EndOfFrame{};
    HDicMark* layout = DicMarks["Layout"];
    engine::CanvasScaler* scaler =
        layout ? layout->object().GetComponentInParent<engine::CanvasScaler>() : nullptr;
    std::shared_ptr<engine::Texture2D> texture = HUtil::CaptureRectTransform(m_rcCropArea.Get(), scaler);
    // One positive limit is enough to resize; with neither, the capture keeps its size. A capture
    // that yields nothing skips this step, and the callback receives a null texture.
    if (texture && (m_fMaxResizeWidth > 0 || m_fMaxResizeHeight > 0))
        texture = HUtil::AutoResizeTexture(texture, m_fMaxResizeWidth, m_fMaxResizeHeight);
    // Copied first: the callback may push or pop screens.
    const Callback cb = m_cb;
    cb(std::move(texture));
    OnBtnBack();
}

VESKO_COMPONENT(ViewImageCrop, .Base<StockScreen>()
                                   .Field("pinchableScrollRect", &ViewImageCrop::pinchableScrollRect)
                                   .Field("ImageContents", &ViewImageCrop::ImageContents)
                                   .Method("OnBtnRotateR", &ViewImageCrop::OnBtnRotateR)
                                   .Method("OnBtnCrop", &ViewImageCrop::OnBtnCrop));

}  // namespace vesko
