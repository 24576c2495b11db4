#include "platform/engine/ui/Image.h"

#include <algorithm>

#include "platform/engine/Registry.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko::engine {

namespace {
void SetRectSize(RectTransform& a_rt, Vec2 a_size) {
    a_rt.SetAnchorMax(a_rt.anchorMin());
    a_rt.SetSizeDelta(a_size);
}
}  // namespace

void Image::SetSprite(SpriteRef a_sprite) {
    if (m_sprite == a_sprite) return;
    const bool sizeChanged = !m_sprite || !a_sprite || m_sprite->width != a_sprite->width ||
                             m_sprite->height != a_sprite->height;
    m_sprite = std::move(a_sprite);
    if (sizeChanged) SetLayoutDirty();
    SetVerticesDirty();
}

void Image::SetType(Type a_type) {
    if (m_type == a_type) return;
    m_type = a_type;
    SetAllDirty();
}

void Image::SetPreserveAspect(bool a_b) {
    if (m_bPreserveAspect == a_b) return;
    m_bPreserveAspect = a_b;
    SetVerticesDirty();
}

void Image::SetFillMethod(FillMethod a_method) {
    if (m_fillMethod == a_method) return;
    m_fillMethod = a_method;
    SetVerticesDirty();
}

void Image::SetFillAmount(float a_f) {
    const float v = std::clamp(a_f, 0.f, 1.f);
    if (m_fFillAmount == v) return;
    m_fFillAmount = v;
    SetVerticesDirty();
}

void Image::SetFillClockwise(bool a_b) {
    if (m_bFillClockwise == a_b) return;
    m_bFillClockwise = a_b;
    SetVerticesDirty();
}

void Image::SetFillOrigin(int a_n) {
    if (m_nFillOrigin == a_n) return;
    m_nFillOrigin = a_n;
    SetVerticesDirty();
}

void Image::SetNativeSize() {
    if (!m_sprite) return;
    SetRectSize(rectTransform(), {static_cast<float>(m_sprite->width), static_cast<float>(m_sprite->height)});
}

Rect Image::DrawingRect() const {
    const Rect r = rectTransform().rect();
    if (!m_bPreserveAspect || !m_sprite || m_sprite->width <= 0 || m_sprite->height <= 0 || r.width <= 0 ||
        r.height <= 0)
        return r;
    const float spriteRatio = static_cast<float>(m_sprite->width) / static_cast<float>(m_sprite->height);
    const float rectRatio = r.width / r.height;
    Rect out = r;
    if (spriteRatio > rectRatio) {
        out.height = r.width / spriteRatio;
        out.y = r.y + (r.height - out.height) * m_sprite->pivot.y;
    } else {
        out.width = r.height * spriteRatio;
        out.x = r.x + (r.width - out.width) * m_sprite->pivot.x;
    }
    return out;
}

void RawImage::SetTexture(SpriteRef a_texture) {
    if (m_texture == a_texture) return;
    m_texture = std::move(a_texture);
    SetVerticesDirty();
}

void RawImage::SetUvRect(Rect a_rect) {
    if (m_uvRect == a_rect) return;
    m_uvRect = a_rect;
    SetVerticesDirty();
}

void RawImage::SetNativeSize() {
    if (!m_texture) return;
    SetRectSize(rectTransform(), {m_texture->width * m_uvRect.width, m_texture->height * m_uvRect.height});
}

VESKO_COMPONENT(Image);
VESKO_COMPONENT(RawImage);

}  // namespace vesko::engine
