#pragma once

#include "platform/engine/Component.h"

namespace vesko::engine {

class Graphic;
template <class T>
class KindBuilder;

// Clips what its children draw, and where they can be hit, to the mask graphic on the same object; the mask
// graphic itself is drawn only with showMaskGraphic. Without a graphic on its object it clips nothing.
class Mask : public Component {
public:
    bool showMaskGraphic() const { return m_bShowMaskGraphic; }
    void SetShowMaskGraphic(bool a_b);
    Graphic* graphic() const;
    // Enabled, active and with a graphic to clip by.
    bool MaskEnabled() const;
    static void DescribeKind(KindBuilder<Mask>& a_b);

    void OnEnable() override { Changed(); }
    void OnDisable() override { Changed(); }

private:
    void Changed();
    bool m_bShowMaskGraphic = true;
};

// Clips its children to its own rectangle (drawing and hit tests); needs no graphic.
class RectMask2D : public Component {
public:
    void OnEnable() override { Changed(); }
    void OnDisable() override { Changed(); }

private:
    void Changed();
};

// Fades its subtree and decides whether it can be hit and used: alpha multiplies the subtree's colours,
// blocksRaycasts off hides it from hit tests, interactable off makes its selectables non-interactable. A
// group that ignores parent groups starts afresh.
class CanvasGroup : public Component {
public:
    float alpha() const { return m_fAlpha; }
    void SetAlpha(float a_f);
    bool interactable() const { return m_bInteractable; }
    void SetInteractable(bool a_b);
    bool blocksRaycasts() const { return m_bBlocksRaycasts; }
    void SetBlocksRaycasts(bool a_b);
    bool ignoreParentGroups() const { return m_bIgnoreParentGroups; }
    void SetIgnoreParentGroups(bool a_b);

    // Whether the groups on the object and above it let its selectables be used.
    static bool AllowsInteraction(const Object& a_object);
    static void DescribeKind(KindBuilder<CanvasGroup>& a_b);

    void OnEnable() override { EnabledChanged(); }
    void OnDisable() override { EnabledChanged(); }

private:
    void Changed();
    void EnabledChanged();
    float m_fAlpha = 1;
    bool m_bInteractable = true;
    bool m_bBlocksRaycasts = true;
    bool m_bIgnoreParentGroups = false;
};

}  // namespace vesko::engine
