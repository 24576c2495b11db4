/*
 * Works out a scale factor from its settings and the screen size and hands it to the root canvas
 * on the same object. Enabling the component or changing a setting leads to Handle, which computes
 * the factor afresh and passes on the pixels per unit too. Disabling puts the factor back to 1.
 */
#include "platform/engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/UiTypes.h"

namespace vesko::engine {

Canvas* CanvasScaler::canvas() const {
    Canvas* c = object().GetComponent<Canvas>();
    return c && c->isActiveAndEnabled() && c->isRootCanvas() ? c : nullptr;
}

float CanvasScaler::ComputeScaleFactor(float a_screenWidth, float a_screenHeight) const {
    if (m_scaleMode != ScaleMode::ScaleWithScreenSize) return m_fScaleFactor;
    const Vec2 ref = m_referenceResolution;
    // The negated tests also catch NaN. Without this return the divisions and logarithms below
    // could give infinity or NaN.
    if (!(ref.x > 0) || !(ref.y > 0) || !(a_screenWidth > 0) || !(a_screenHeight > 0)) return 1;
    switch (m_screenMatchMode) {
        case ScreenMatchMode::Expand:
            // With ratios of 2 across and 1 down, Expand takes 1 so that the whole design fits,
            // while Shrink takes 2 so that the screen is covered.
            return std::min(a_screenWidth / ref.x, a_screenHeight / ref.y);
        case ScreenMatchMode::Shrink:
            return std::max(a_screenWidth / ref.x, a_screenHeight / ref.y);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    // In logarithms opposite ratios cancel: 2 across and 0.5 down with a match of 0.5 give 1 and
    // -1, so the factor is 1, where a plain average would give 1.25.
    const float logWidth = std::log2(a_screenWidth / ref.x);
    const float logHeight = std::log2(a_screenHeight / ref.y);
    return std::pow(2.f, Lerp(logWidth, logHeight, Clamp01(m_fMatchWidthOrHeight)));
}

void CanvasScaler::Handle() {
    if (!isActiveAndEnabled()) return;
    Canvas* c = canvas();
    Engine* e = Engine::current();
    if (!c || !e) return;
    const float s =
        ComputeScaleFactor(static_cast<float>(e->screen().width), static_cast<float>(e->screen().height));
    c->SetScaleFactor(s);
    c->SetReferencePixelsPerUnit(m_fReferencePixelsPerUnit);
}

void CanvasScaler::OnDisable() {
    if (Canvas* c = canvas()) c->SetScaleFactor(1);
}

void CanvasScaler::DescribeKind(KindBuilder<CanvasScaler>& a_b) {
    a_b.Field("uiScaleMode", &CanvasScaler::m_scaleMode)
        .Field("scaleFactor", &CanvasScaler::m_fScaleFactor)
        .Field("referenceResolution", &CanvasScaler::m_referenceResolution)
        .Field("screenMatchMode", &CanvasScaler::m_screenMatchMode)
        .Field("matchWidthOrHeight", &CanvasScaler::m_fMatchWidthOrHeight)
        .Field("referencePixelsPerUnit", &CanvasScaler::m_fReferencePixelsPerUnit);
}

}  // namespace vesko::engine
