#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace vesko::engine {

class Canvas;
template <class T>
class KindBuilder;

// Sets its root canvas's scale factor. "Scale with screen size" scales a design of the reference resolution
// to the screen: with the width/height match m, the factor is 2 ^ lerp(log2(w / rw), log2(h / rh), m), so
// m = 0 fits the width, 1 the height, and values between blend the two. Constant physical size would need a
// screen density that the hosts do not report; it acts as constant pixel size.
class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    ScaleMode uiScaleMode() const { return m_scaleMode; }
    void SetUiScaleMode(ScaleMode a_mode) { Change(m_scaleMode, a_mode); }
    float scaleFactor() const { return m_fScaleFactor; }
    void SetScaleFactor(float a_f) { Change(m_fScaleFactor, a_f); }
    Vec2 referenceResolution() const { return m_referenceResolution; }
    void SetReferenceResolution(Vec2 a_v) { Change(m_referenceResolution, a_v); }
    ScreenMatchMode screenMatchMode() const { return m_screenMatchMode; }
    void SetScreenMatchMode(ScreenMatchMode a_mode) { Change(m_screenMatchMode, a_mode); }
    float matchWidthOrHeight() const { return m_fMatchWidthOrHeight; }
    void SetMatchWidthOrHeight(float a_f) { Change(m_fMatchWidthOrHeight, a_f); }
    float referencePixelsPerUnit() const { return m_fReferencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float a_f) { Change(m_fReferencePixelsPerUnit, a_f); }

    // The factor for a screen of that size.
    float ComputeScaleFactor(float a_screenWidth, float a_screenHeight) const;
    // Applies the factor for the current screen to the canvas on this object (root canvases only).
    void Handle();

    static void DescribeKind(KindBuilder<CanvasScaler>& a_b);

    void OnEnable() override { Handle(); }
    void OnDisable() override;

private:
    template <class T>
    void Change(T& a_field, const T& a_value) {
        if (a_field == a_value) return;
        a_field = a_value;
        Handle();
    }
    Canvas* canvas() const;

    ScaleMode m_scaleMode = ScaleMode::ConstantPixelSize;
    float m_fScaleFactor = 1;
    Vec2 m_referenceResolution{1080, 1920};
    ScreenMatchMode m_screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float m_fMatchWidthOrHeight = 0;
    float m_fReferencePixelsPerUnit = 100;
};

}  // namespace vesko::engine
