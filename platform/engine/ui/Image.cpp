/*
 * Keeps the state of the two picture graphics and marks them dirty when it changes. A picture
 * starts as an asset reference and becomes a handle on the first call of sprite() or texture();
 * the other methods go through these getters, so loading happens at one point for each class.
 * Setters return early on an equal value and otherwise ask for no more rebuilding than the change
 * needs: vertices for looks, layout as well when the preferred size may differ.
 */
#include "platform/engine/ui/Image.h"

#include <algorithm>

#include "platform/engine/Registry.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/UiSystem.h"

namespace vesko::engine {

namespace {
void SetRectSize(RectTransform& a_rt, Vec2 a_size) {
    // With both anchors at one point the size delta is the whole size, not an addition to a
    // stretched span.
    a_rt.SetAnchorMax(a_rt.anchorMin());
    a_rt.SetSizeDelta(a_size);
}

// Gives null for an empty path or when there is no current interface system.
SpriteHandle Load(const std::string& a_path) {
    UiSystem* ui = UiSystem::Current();
    return ui && !a_path.empty() ? ui->LoadSprite(a_path) : nullptr;
}
}  // namespace

const SpriteHandle& Image::sprite() const {
    if (!m_bSpriteLoaded) {
        // Set before the load and whatever its outcome, so a null result is remembered and the
        // path is not tried again on each call.
        m_bSpriteLoaded = true;
        if (!m_sprite) m_sprite = Load(m_spriteAsset.path);
    }
    return m_sprite;
}

const SpriteHandle& RawImage::texture() const {
    if (!m_bTextureLoaded) {
        m_bTextureLoaded = true;
        if (!m_texture) m_texture = Load(m_textureAsset.path);
    }
    return m_texture;
}

void Image::SetSprite(SpriteHandle a_sprite) {
    // Going through the getter marks the asset as loaded. Without that, setting null before the
    // first use would be undone later by the asset's own sprite.
    const SpriteHandle& old = sprite();
    if (old == a_sprite) return;
    // Must be worked out before the move below: old refers to m_sprite itself and would then read
    // the new sprite. A change to or from null counts as a size change.
    const bool sizeChanged =
        !old || !a_sprite || old->width != a_sprite->width || old->height != a_sprite->height;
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
    // Clamped before the comparison, so 1.7 on a full image equals the stored 1 and causes no
    // rebuild.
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
    const SpriteHandle& s = sprite();
    if (!s) return;
    SetRectSize(rectTransform(), {static_cast<float>(s->width), static_cast<float>(s->height)});
}

Rect Image::DrawingRect() const {
    const Rect r = rectTransform().rect();
    const SpriteHandle& s = sprite();
    // The size checks also protect the divisions below from zero.
    if (!m_bPreserveAspect || !s || s->width <= 0 || s->height <= 0 || r.width <= 0 || r.height <= 0)
        return r;
    const float spriteRatio = static_cast<float>(s->width) / static_cast<float>(s->height);
    const float rectRatio = r.width / r.height;
    Rect out = r;
    // A sprite wider than the rectangle keeps the full width. A 200x100 sprite in a 100x100
    // rectangle has ratio 2 against 1, so the height becomes 50, and a pivot y of 0.5 moves it up
    // by 25. The other branch does the same with width and x.
    if (spriteRatio > rectRatio) {
        out.height = r.width / spriteRatio;
        out.y = r.y + (r.height - out.height) * s->pivot.y;
    } else {
        out.width = r.height * spriteRatio;
        out.x = r.x + (r.width - out.width) * s->pivot.x;
    }
    return out;
}

void RawImage::SetTexture(SpriteHandle a_texture) {
    // As with the sprite, the getter settles the asset load first, so a texture set here is not
    // replaced by it.
    if (texture() == a_texture) return;
    m_texture = std::move(a_texture);
    SetVerticesDirty();
}

void RawImage::SetUvRect(Rect a_rect) {
    if (m_uvRect == a_rect) return;
    m_uvRect = a_rect;
    SetVerticesDirty();
}

void RawImage::SetNativeSize() {
    const SpriteHandle& t = texture();
    if (!t) return;
    // A 256x128 texture with a uv width of 0.5 and height of 1 gives 128x128.
    SetRectSize(rectTransform(), {t->width * m_uvRect.width, t->height * m_uvRect.height});
}

void Image::DescribeKind(KindBuilder<Image>& a_b) {
    a_b.Base<Graphic>()
        .Field("sprite", &Image::m_spriteAsset)
        .Field("type", &Image::m_type)
        .Field("preserveAspect", &Image::m_bPreserveAspect)
        .Field("fillMethod", &Image::m_fillMethod)
        .Field("fillAmount", &Image::m_fFillAmount)
        .Field("fillClockwise", &Image::m_bFillClockwise)
        .Field("fillOrigin", &Image::m_nFillOrigin)
        .Method("SetNativeSize", &Image::SetNativeSize);
}

void RawImage::DescribeKind(KindBuilder<RawImage>& a_b) {
    a_b.Base<Graphic>()
        .Field("texture", &RawImage::m_textureAsset)
        .Method("SetNativeSize", &RawImage::SetNativeSize);
}

}  // namespace vesko::engine
