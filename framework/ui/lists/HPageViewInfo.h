#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/templates/ResourceRefs.h"
#include "platform/engine/ui/Sprite.h"

namespace vesko {

namespace engine {
class Image;
class RectTransform;
template <class T>
class KindBuilder;
}  // namespace engine

// A page view's dots: one image per page below a layout, the current page's with its own sprite and tint.
class HPageViewInfo : public engine::Component {
public:
    engine::Ref<engine::RectTransform> m_rcLayout;
    engine::SpriteRef m_sprPageImageOn;
    engine::SpriteRef m_sprPageImageOff;
    engine::Color ColorOn = engine::Color::White();
    engine::Color ColorOff = engine::Color::White();
    bool SetNativeSizeAfterSetSprite = false;

    // Keeps the first dots, or adds "PageInfo" + n ones showing the other pages' sprite, until there are
    // that many; then highlights the page last set.
    void SetPageCount(int a_nPageCount);
    // A negative page highlights no dot.
    void SetPage(int a_nPageIndex);
    int PageIndex() const { return m_nPageIndex; }

    // Code may set the sprites themselves instead of naming packaged ones.
    void SetSprites(engine::SpriteHandle a_on, engine::SpriteHandle a_off);

    static void DescribeKind(engine::KindBuilder<HPageViewInfo>& a_b);

private:
    std::vector<engine::Image*> Dots() const;
    engine::SpriteHandle SpriteOn() const;
    engine::SpriteHandle SpriteOff() const;

    int m_nPageIndex = 0;
    engine::SpriteHandle m_on;
    engine::SpriteHandle m_off;
};

}  // namespace vesko
