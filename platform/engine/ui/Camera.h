#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/ui/UiTypes.h"

namespace vesko::engine {

template <class T>
class KindBuilder;

// A camera over the screen. Screen canvases are drawn in screen pixels, so world, screen and viewport
// coordinates differ only by the screen size: viewport (0, 0) is the lower-left corner, (1, 1) the upper
// right.
class Camera : public Component {
public:
    // The first enabled camera marked as the main one, in enabling order; none when there is none.
    static Camera* main();

    Color backgroundColor() const { return m_backgroundColor; }
    void SetBackgroundColor(Color a_color) { m_backgroundColor = a_color; }
    float depth() const { return m_fDepth; }
    void SetDepth(float a_f) { m_fDepth = a_f; }
    bool isMainCamera() const { return m_bMainCamera; }
    void SetMainCamera(bool a_b) { m_bMainCamera = a_b; }
    int cullingMask() const { return m_nCullingMask; }
    void SetCullingMask(int a_n) { m_nCullingMask = a_n; }

    int pixelWidth() const;
    int pixelHeight() const;
    Vec3 ScreenToViewportPoint(Vec3 a_screen) const;
    Vec3 ViewportToScreenPoint(Vec3 a_viewport) const;
    Vec3 WorldToViewportPoint(Vec3 a_world) const {
        return ScreenToViewportPoint(WorldToScreenPoint(a_world));
    }
    Vec3 WorldToScreenPoint(Vec3 a_world) const { return a_world; }
    Vec3 ScreenToWorldPoint(Vec3 a_screen) const { return a_screen; }

    static void DescribeKind(KindBuilder<Camera>& a_b);

    void OnEnable() override;
    void OnDisable() override;

private:
    Color m_backgroundColor{0, 0, 0, 1};
    float m_fDepth = -1;
    bool m_bMainCamera = true;
    int m_nCullingMask = -1;
};

}  // namespace vesko::engine
