/*
 * Shows one picture turned by quarter turns and zoomed to fit its scroll view. The rotate button
 * steps the kept angle and passes it with m_texture to SetTexture, which sets sprite, content
 * size, angle and zoom anew. SetTexture stores neither argument, so a turn shows whatever
 * m_texture holds.
 */
#include "framework/ui/screens/ImageScreen.h"

#include <algorithm>
#include <utility>

#include "framework/core/resources/HUtil.h"
#include "framework/ui/lists/PinchableScrollRect.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko {

void ImageScreen::SetTexture(const Texture& a_texture, int a_nRotation) {
    if (!a_texture) return;
    int rotation = a_nRotation % 360;
    // The % operator keeps the sign in C++, so -90 becomes 270 here and the side swap below needs
    // to test only 90 and 270.
    if (rotation < 0) rotation += 360;
    engine::Image* image = ImageContents.Get();
    PinchableScrollRect* scroll = pinchableScrollRect.Get();
    if (!image || !scroll) return;
    image->SetSprite(HUtil::Texture2DToSprite(a_texture));
    image->SetNativeSize();
    image->SetRaycastTarget(ImageTakesTouches());

    float w = static_cast<float>(a_texture->width());
    float h = static_cast<float>(a_texture->height());
    if (rotation == 90 || rotation == 270) std::swap(w, h);
    if (engine::RectTransform* content = scroll->content()) {
        content->SetSizeDelta({w, h});
        content->SetAnchoredPosition({0, 0});
    }
    if (auto* rect = image->object().GetComponent<engine::RectTransform>())
        rect->SetLocalEulerAngles({0, 0, static_cast<float>(rotation)});

    const engine::RectTransform* view = scroll->viewRect();
    if (!view || w <= 0 || h <= 0) return;
    // A 400x200 picture at 270 in a 1000x500 view has w 200 and h 400: min(5, 1.25) gives 1.25,
    // and the most zoom is 12.5.
    const float zoom = std::min(view->width() / w, view->height() / h);
    scroll->SetMinZoom(zoom);
    scroll->SetMaxZoom(kMaxZoomFactor * zoom);
    scroll->SetZoom(zoom);
}

void ImageScreen::OnBtnRotateR() {
    m_nRotateCur -= 90;
    if (m_nRotateCur >= 360) m_nRotateCur -= 360;
    // The fourth turn reaches -360 and wraps to 0.
    if (m_nRotateCur < -359) m_nRotateCur += 360;
    SetTexture(m_texture, m_nRotateCur);
}

void ImageScreen::WireCommonButtons() {
    const engine::Ref<ImageScreen> self(this);
    auto wire = [&](const char* a_szName, void (ImageScreen::*a_method)()) {
        if (engine::Button* button = Buttons[a_szName])
            button->onClick().AddListener([self, a_method] {
                if (ImageScreen* s = self.Get()) (s->*a_method)();
            });
    };
    wire("BtnBack", &ImageScreen::OnBtnBack);
    wire("BtnRotateR", &ImageScreen::OnBtnRotateR);
}

}  // namespace vesko
