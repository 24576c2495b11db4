/*
 * Asks for a layout rebuild when a fit mode changes or the component is switched on or off, and
 * resizes its own rectangle when layout calls back for each axis. The setters do not resize at
 * once; the new size appears when the rebuild runs.
 */
#include "platform/engine/ui/ContentSizeFitter.h"

#include "platform/engine/Registry.h"
#include "platform/engine/ui/LayoutRebuilder.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko::engine {

void ContentSizeFitter::SetHorizontalFit(FitMode a_mode) {
    if (m_horizontalFit == a_mode) return;
    m_horizontalFit = a_mode;
    SetDirty();
}

void ContentSizeFitter::SetVerticalFit(FitMode a_mode) {
    if (m_verticalFit == a_mode) return;
    m_verticalFit = a_mode;
    SetDirty();
}

void ContentSizeFitter::SetDirty() {
    if (RectTransform* rt = RectTransform::Of(object())) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}

void ContentSizeFitter::Fit(int a_axis) {
    // Axis 0 is horizontal and 1 vertical. An unconstrained axis returns before anything is
    // measured, so its size stays free for others to set.
    const FitMode mode = a_axis == 0 ? m_horizontalFit : m_verticalFit;
    if (mode == FitMode::Unconstrained) return;
    RectTransform* rt = RectTransform::Ensure(object());
    const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(*rt, a_axis)
                                                : LayoutUtility::GetPreferredSize(*rt, a_axis);
    rt->SetSizeWithCurrentAnchors(a_axis, size);
}

void ContentSizeFitter::DescribeKind(KindBuilder<ContentSizeFitter>& a_b) {
    a_b.Field("horizontalFit", &ContentSizeFitter::m_horizontalFit)
        .Field("verticalFit", &ContentSizeFitter::m_verticalFit);
}

}  // namespace vesko::engine
