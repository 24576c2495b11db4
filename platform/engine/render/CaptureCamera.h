#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace vesko::engine {

class Camera;
class RectTransform;
class RenderTexture;
template <class T>
class KindBuilder;

// A camera that draws into a render texture what is below its view rectangle, and only that: the screen
// leaves the view's subtree out. The view is sized to the texture, and its own units are the texture's
// pixels, lower-left corner on lower-left corner, so a layout placed in the view at scale s comes out at
// s pixels per layout unit whatever the view's place and scale on the screen. It draws only when asked.
class CaptureCamera : public Component {
public:
    CaptureCamera() = default;
    // A copy takes the view, not the texture.
    CaptureCamera(const CaptureCamera& a_other) : Component(a_other), m_view(a_other.m_view) {}

    // The camera on the same object (its background colour clears the texture; transparent without one).
    Camera* camera() const;
    RectTransform* view() const { return m_view.Get(); }
    void SetView(RectTransform* a_view);
    const std::shared_ptr<RenderTexture>& targetTexture() const { return m_target; }
    // Also gives the view the texture's size.
    void SetTargetTexture(std::shared_ptr<RenderTexture> a_texture);

    // Draws the view's subtree once into the target texture, in the user interface's drawing order. False,
    // with a log line, without a texture or a view.
    bool Render();

    static void DescribeKind(KindBuilder<CaptureCamera>& a_b);
    void RemapReferences(const CloneMap& a_map) override;
    // They tell the render system, which draws only the enabled ones it was told of.
    void OnEnable() final;
    void OnDisable() final;

private:
    void FitView();

    Ref<RectTransform> m_view;
    std::shared_ptr<RenderTexture> m_target;
};

}  // namespace vesko::engine
