#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace vesko::engine {

class Camera;
class RectTransform;
template <class T>
class KindBuilder;

// Draws its subtree. A root canvas (no enabled canvas above it) covers the screen: its rectangle is the
// screen size divided by the scale factor, and its scale is the scale factor, so that its world coordinates
// are screen pixels. Canvases sort by sorting layer, then sorting order, then hierarchy order; a nested
// canvas sorts on its own only with override sorting, otherwise it draws in place inside its parent canvas.
class Canvas : public Component {
public:
    enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

    RenderMode renderMode() const { return m_renderMode; }
    void SetRenderMode(RenderMode a_mode);
    Camera* worldCamera() const;
    void SetWorldCamera(Camera* a_camera);
    const std::string& sortingLayerName() const { return m_strSortingLayerName; }
    void SetSortingLayerName(std::string a_name);
    int sortingLayerID() const;
    int32_t sortingOrder() const { return m_nSortingOrder; }
    void SetSortingOrder(int32_t a_n);
    bool overrideSorting() const { return m_bOverrideSorting; }
    void SetOverrideSorting(bool a_b);
    float planeDistance() const { return m_fPlaneDistance; }
    void SetPlaneDistance(float a_f) { m_fPlaneDistance = a_f; }
    float referencePixelsPerUnit() const { return m_fReferencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float a_f) { m_fReferencePixelsPerUnit = a_f; }

    // Canvas units to screen pixels; nested canvases answer their root's.
    float scaleFactor() const;
    void SetScaleFactor(float a_f);

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // Sorts on its own: a root canvas, or a nested one with override sorting.
    bool sortsOnItsOwn() const { return m_bOverrideSorting || isRootCanvas(); }
    RectTransform& rectTransform() const;

    // The nearest enabled canvas on the object or above it.
    static Canvas* Of(const Object& a_object);
    // Runs the queued layout now (scalers and root canvases first).
    static void ForceUpdateCanvases();

    // A root canvas fills the screen at its scale factor.
    void ApplyRootTransform();

    static void DescribeKind(KindBuilder<Canvas>& a_b);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;

private:
    void Changed();

    RenderMode m_renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> m_worldCamera;
    std::string m_strSortingLayerName = "Default";
    int32_t m_nSortingOrder = 0;
    bool m_bOverrideSorting = false;
    float m_fPlaneDistance = 100;
    float m_fReferencePixelsPerUnit = 100;
    float m_fScaleFactor = 1;
};

}  // namespace vesko::engine
