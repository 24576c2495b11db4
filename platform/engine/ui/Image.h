#pragma once

#include "platform/engine/templates/ResourceRefs.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Sprite.h"

namespace vesko::engine {

template <class T>
class KindBuilder;

// Shows a sprite (or a plain colour without one) over its rectangle, optionally keeping the sprite's aspect
// inside it, or filled up to a fraction along a direction. Its preferred size is the sprite's. A template
// names the sprite by its asset path; it is loaded through the interface's sprite loader when first needed.
class Image : public Graphic, public LayoutSource {
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

    const SpriteHandle& sprite() const;
    void SetSprite(SpriteHandle a_sprite);
    Type type() const { return m_type; }
    void SetType(Type a_type);
    bool preserveAspect() const { return m_bPreserveAspect; }
    void SetPreserveAspect(bool a_b);
    FillMethod fillMethod() const { return m_fillMethod; }
    void SetFillMethod(FillMethod a_method);
    float fillAmount() const { return m_fFillAmount; }
    void SetFillAmount(float a_f);  // clamped to 0..1
    bool fillClockwise() const { return m_bFillClockwise; }
    void SetFillClockwise(bool a_b);
    int fillOrigin() const { return m_nFillOrigin; }
    void SetFillOrigin(int a_n);

    // Gives the rectangle the sprite's size in pixels (canvas units), keeping the anchors together.
    void SetNativeSize();
    // Where the picture goes inside the rectangle (local space): the whole rectangle, or with preserve aspect
    // the largest part of the sprite's proportions, placed by the sprite's pivot.
    Rect DrawingRect() const;

    float minWidth() const override { return 0; }
    float preferredWidth() const override { return sprite() ? static_cast<float>(sprite()->width) : 0.f; }
    float minHeight() const override { return 0; }
    float preferredHeight() const override { return sprite() ? static_cast<float>(sprite()->height) : 0.f; }

    static void DescribeKind(KindBuilder<Image>& a_b);

private:
    SpriteRef m_spriteAsset;
    mutable SpriteHandle m_sprite;
    mutable bool m_bSpriteLoaded = false;
    Type m_type = Type::Simple;
    bool m_bPreserveAspect = false;
    FillMethod m_fillMethod = FillMethod::Radial360;
    float m_fFillAmount = 1;
    bool m_bFillClockwise = true;
    int m_nFillOrigin = 0;
};

// Shows a whole texture (a sprite's pixels) with a chosen part of it, without sprite pivot or layout size.
class RawImage : public Graphic {
public:
    const SpriteHandle& texture() const;
    void SetTexture(SpriteHandle a_texture);
    // The part of the texture shown, in fractions of its size.
    Rect uvRect() const { return m_uvRect; }
    void SetUvRect(Rect a_rect);
    // Gives the rectangle the size of the shown part in pixels.
    void SetNativeSize();

    static void DescribeKind(KindBuilder<RawImage>& a_b);

private:
    TextureRef m_textureAsset;
    mutable SpriteHandle m_texture;
    mutable bool m_bTextureLoaded = false;
    Rect m_uvRect{0, 0, 1, 1};
};

}  // namespace vesko::engine
