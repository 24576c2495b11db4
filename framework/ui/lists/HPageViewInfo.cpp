/*
 * Shows a row of dots, one per page, with the current page's dot in its own sprite and colour.
 * SetPageCount adds or removes dot objects under the layout and then calls SetPage, which repaints
 * them all. The dots are not stored: both methods look them up through Dots, so the image order
 * under the layout is the page order.
 */
#include "framework/ui/lists/HPageViewInfo.h"

#include <string>
#include <utility>

#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/UiSystem.h"

namespace vesko {

namespace {

// Gives null when the path is empty or there is no UI system.
engine::SpriteHandle Load(const engine::SpriteRef& a_ref) {
    engine::UiSystem* ui = engine::UiSystem::Current();
    return ui && !a_ref.empty() ? ui->LoadSprite(a_ref.path) : nullptr;
}

}  // namespace

void HPageViewInfo::SetSprites(engine::SpriteHandle a_on, engine::SpriteHandle a_off) {
    m_on = std::move(a_on);
    m_off = std::move(a_off);
}

// A sprite given through SetSprites wins over the path. A sprite loaded from the path is not kept
// in m_on, so each call asks the UI system again.
engine::SpriteHandle HPageViewInfo::SpriteOn() const { return m_on ? m_on : Load(m_sprPageImageOn); }
engine::SpriteHandle HPageViewInfo::SpriteOff() const { return m_off ? m_off : Load(m_sprPageImageOff); }

// Inactive images are left out and so do not count as dots.
std::vector<engine::Image*> HPageViewInfo::Dots() const {
    engine::RectTransform* layout = m_rcLayout.Get();
    return layout ? layout->object().GetComponentsInChildren<engine::Image>(false)
                  : std::vector<engine::Image*>{};
}

void HPageViewInfo::SetPageCount(int a_nPageCount) {
    engine::RectTransform* layout = m_rcLayout.Get();
    if (!layout) return;
    // A negative count is treated as zero.
    const size_t wanted = a_nPageCount > 0 ? static_cast<size_t>(a_nPageCount) : 0;
    std::vector<engine::Image*> dots = Dots();
    if (dots.size() > wanted) {
        for (size_t i = wanted; i < dots.size(); ++i) {
            engine::Object* dot = &dots[i]->object();
            // The layout's own image is a dot, but the layout stays.
            if (dot == &layout->object()) continue;
            // Once detached, the dot is no longer found by Dots, so the SetPage call below works
            // on the remaining ones.
            dot->SetParent(nullptr, false);
            engine::Object::Destroy(dot);
        }
    } else if (dots.size() < wanted) {
        const engine::SpriteHandle off = SpriteOff();
        // Names continue from the present number: with 3 dots and 5 wanted, PageInfo4 and
        // PageInfo5 are added.
        for (size_t k = dots.size() + 1; k <= wanted; ++k) {
            engine::Object* dot = engine::Object::Create("PageInfo" + std::to_string(k), &layout->object());
            dot->AddComponent<engine::RectTransform>();
            auto* image = dot->AddComponent<engine::Image>();
            image->SetSprite(off);
            image->SetNativeSize();
            image->SetPreserveAspect(true);
            dot->SetLocalScale({1, 1, 1});
        }
    }
    // New dots all start with the off sprite; this repaint marks the current one and sets the
    // colours.
    SetPage(m_nPageIndex);
}

// An index of -1 or one past the last dot is stored too and shows every dot as off.
void HPageViewInfo::SetPage(int a_nPageIndex) {
    m_nPageIndex = a_nPageIndex;
    const engine::SpriteHandle on = SpriteOn(), off = SpriteOff();
    const std::vector<engine::Image*> dots = Dots();
    for (size_t i = 0; i < dots.size(); ++i) {
        const bool current = a_nPageIndex >= 0 && i == static_cast<size_t>(a_nPageIndex);
        dots[i]->SetSprite(current ? on : off);
        dots[i]->SetColor(current ? ColorOn : ColorOff);
        // The two sprites may differ in size, so a dot can be resized with each change.
        if (SetNativeSizeAfterSetSprite) dots[i]->SetNativeSize();
    }
}

void HPageViewInfo::DescribeKind(engine::KindBuilder<HPageViewInfo>& a_b) {
    a_b.Field("m_rcLayout", &HPageViewInfo::m_rcLayout)
        .Field("m_sprPageImageOn", &HPageViewInfo::m_sprPageImageOn)
        .Field("m_sprPageImageOff", &HPageViewInfo::m_sprPageImageOff)
        .Field("ColorOn", &HPageViewInfo::ColorOn)
        .Field("ColorOff", &HPageViewInfo::ColorOff)
        .Field("SetNativeSizeAfterSetSprite", &HPageViewInfo::SetNativeSizeAfterSetSprite)
        .Field("m_nPageIndex", &HPageViewInfo::m_nPageIndex)
        .Method("SetPageCount", &HPageViewInfo::SetPageCount)
        .Method("SetPage", &HPageViewInfo::SetPage);
}

VESKO_COMPONENT(HPageViewInfo);

}  // namespace vesko
