/*
 * Holds size overrides and asks for a new layout when one of them really changes; writing an equal
 * value does nothing. Sizes mark only their own axis, while the ignore flag and the priority mark
 * both. The static query scans an object's components for an element that takes it out of its
 * parent's layout.
 */
#include "platform/engine/ui/LayoutElement.h"

#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/LayoutRebuilder.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko::engine {

void LayoutElement::SetIgnoreLayout(bool a_b) {
    if (m_bIgnoreLayout == a_b) return;
    m_bIgnoreLayout = a_b;
    SetDirty();
}

void LayoutElement::SetLayoutPriority(int a_n) {
    if (m_nLayoutPriority == a_n) return;
    m_nLayoutPriority = a_n;
    SetDirty();
}

void LayoutElement::Change(float& a_field, float a_value, int a_nAxes) {
    if (a_field == a_value) return;
    a_field = a_value;
    SetDirty(a_nAxes);
}

void LayoutElement::SetDirty(int a_nAxes) {
    // An object without a rectangle has no layout to mark and is passed over.
    if (RectTransform* rt = RectTransform::Of(object())) LayoutRebuilder::MarkLayoutForRebuild(*rt, a_nAxes);
}

bool LayoutElement::IgnoresLayout(const Object& a_object) {
    for (size_t i = 0; i < a_object.componentCount(); ++i) {
        auto* e = Object::As<LayoutElement>(a_object.GetComponentAt(i));
        // One enabled element with the flag is enough; a disabled one does not count.
        if (e && e->isActiveAndEnabled() && e->m_bIgnoreLayout) return true;
    }
    return false;
}

void LayoutElement::DescribeKind(KindBuilder<LayoutElement>& a_b) {
    a_b.Field("ignoreLayout", &LayoutElement::m_bIgnoreLayout)
        .Field("minWidth", &LayoutElement::m_fMinWidth)
        .Field("minHeight", &LayoutElement::m_fMinHeight)
        .Field("preferredWidth", &LayoutElement::m_fPreferredWidth)
        .Field("preferredHeight", &LayoutElement::m_fPreferredHeight)
        .Field("flexibleWidth", &LayoutElement::m_fFlexibleWidth)
        .Field("flexibleHeight", &LayoutElement::m_fFlexibleHeight)
        .Field("layoutPriority", &LayoutElement::m_nLayoutPriority);
}

}  // namespace vesko::engine
