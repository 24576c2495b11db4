#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/templates/ResourceRefs.h"
#include "platform/engine/ui/Sprite.h"

namespace vesko::engine {

template <class T>
class KindBuilder;

// Something a camera draws in the world, outside the user interface: renderers sort with each other and with
// camera and world-space canvases by sorting layer, then sorting order, then hierarchy order.
// Screen-overlay canvases always draw above them.
class Renderer : public Component {
public:
    const std::string& sortingLayerName() const { return m_strSortingLayerName; }
    void SetSortingLayerName(std::string a_name);
    // The layer's place in the drawing order; unknown names sort as "Default".
    int sortingLayerID() const;
    int32_t sortingOrder() const { return m_nSortingOrder; }
    void SetSortingOrder(int32_t a_n);

    static void DescribeKind(KindBuilder<Renderer>& a_b);

    // They tell the render system, which draws only the enabled ones it was told of.
    void OnEnable() final;
    void OnDisable() final;

protected:
    Renderer() = default;
    Renderer(const Renderer&) = default;
    // What it draws changed.
    void Changed();

private:
    std::string m_strSortingLayerName = "Default";
    int32_t m_nSortingOrder = 0;
};

// Draws a sprite with its pivot at the object's position, one world unit (one screen pixel) per sprite pixel,
// under the object's rotation and scale, multiplied by the colour.
class SpriteRenderer : public Renderer {
public:
    SpriteRenderer() = default;

    // A template names the sprite by asset path, loaded through the interface's sprite loader on first use.
    const SpriteHandle& sprite() const;
    void SetSprite(SpriteHandle a_sprite);
    Color color() const { return m_color; }
    void SetColor(Color a_color);
    bool flipX() const { return m_bFlipX; }
    void SetFlipX(bool a_b);
    bool flipY() const { return m_bFlipY; }
    void SetFlipY(bool a_b);

    static void DescribeKind(KindBuilder<SpriteRenderer>& a_b);

private:
    SpriteRef m_spriteAsset;
    mutable SpriteHandle m_sprite;
    mutable bool m_bSpriteLoaded = false;
    Color m_color = Color::White();
    bool m_bFlipX = false;
    bool m_bFlipY = false;
};

}  // namespace vesko::engine
