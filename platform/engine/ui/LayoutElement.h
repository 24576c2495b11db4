#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/ui/Layout.h"

namespace vesko::engine {

class RectTransform;
template <class T>
class KindBuilder;

// Overrides the sizes an object's other components report to layout groups; -1 leaves a size to them.
// It outranks them (priority 1) and can take the object out of its parent's layout altogether.
class LayoutElement : public Component, public LayoutSource {
public:
    bool ignoreLayout() const { return m_bIgnoreLayout; }
    void SetIgnoreLayout(bool a_b);
    float minWidth() const override { return m_fMinWidth; }
    float minHeight() const override { return m_fMinHeight; }
    float preferredWidth() const override { return m_fPreferredWidth; }
    float preferredHeight() const override { return m_fPreferredHeight; }
    float flexibleWidth() const override { return m_fFlexibleWidth; }
    float flexibleHeight() const override { return m_fFlexibleHeight; }
    int layoutPriority() const override { return m_nLayoutPriority; }
    void SetMinWidth(float a_f) { Change(m_fMinWidth, a_f, 1); }
    void SetMinHeight(float a_f) { Change(m_fMinHeight, a_f, 2); }
    void SetPreferredWidth(float a_f) { Change(m_fPreferredWidth, a_f, 1); }
    void SetPreferredHeight(float a_f) { Change(m_fPreferredHeight, a_f, 2); }
    void SetFlexibleWidth(float a_f) { Change(m_fFlexibleWidth, a_f, 1); }
    void SetFlexibleHeight(float a_f) { Change(m_fFlexibleHeight, a_f, 2); }
    void SetLayoutPriority(int a_n);

    // True when the object has an enabled element that takes it out of layout groups.
    static bool IgnoresLayout(const Object& a_object);

    static void DescribeKind(KindBuilder<LayoutElement>& a_b);

    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }
    void OnTransformParentChanged() override { SetDirty(); }

private:
    void Change(float& a_field, float a_value, int a_nAxes);
    void SetDirty(int a_nAxes = 3);

    bool m_bIgnoreLayout = false;
    float m_fMinWidth = -1;
    float m_fMinHeight = -1;
    float m_fPreferredWidth = -1;
    float m_fPreferredHeight = -1;
    float m_fFlexibleWidth = -1;
    float m_fFlexibleHeight = -1;
    int m_nLayoutPriority = 1;
};

}  // namespace vesko::engine
