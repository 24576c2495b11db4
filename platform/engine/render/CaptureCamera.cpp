/*
 * Ties a view rectangle to a render texture and draws the one into the other on request. Both
 * setters end in FitView, so view and texture may be given in either order and the size is set
 * once both are there. Enabling and disabling only register with the render system; pixels are
 * made in Render alone, which does not fit the view again.
 */
#include "platform/engine/render/CaptureCamera.h"

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko::engine {

Camera* CaptureCamera::camera() const { return object().GetComponent<Camera>(); }

void CaptureCamera::SetView(RectTransform* a_view) {
    if (m_view.Get() == a_view) return;
    m_view.Reset(a_view);
    FitView();
    // The screen leaves out what lies below the view, so another view changes the screen's picture
    // too.
    if (RenderSystem* rs = RenderSystem::Find()) rs->NoteChanged();
}

void CaptureCamera::SetTargetTexture(std::shared_ptr<RenderTexture> a_texture) {
    m_target = std::move(a_texture);
    FitView();
}

void CaptureCamera::FitView() {
    RectTransform* view = m_view.Get();
    if (!view || !m_target) return;
    // Only an enabled root canvas outside world space is refused; the view stays set and Render
    // still draws it, at the canvas's own size.
    if (Canvas* c = view->object().GetComponent<Canvas>();
        c && c->isActiveAndEnabled() && c->isRootCanvas() &&
        c->renderMode() != Canvas::RenderMode::WorldSpace) {
        Log::Warning("capture view " + view->object().name() +
                     " is a screen canvas, which keeps the screen's size; put it below one");
        return;
    }
    // Axis 0 is the width, 1 the height: a 512 x 256 texture makes the view 512 by 256 units.
    view->SetSizeWithCurrentAnchors(0, static_cast<float>(m_target->width()));
    view->SetSizeWithCurrentAnchors(1, static_cast<float>(m_target->height()));
}

bool CaptureCamera::Render() {
    RectTransform* view = m_view.Get();
    if (!m_target || !view) {
        // With both missing, the texture is the one named.
        Log::Error("capture camera " + object().name() + " has " +
                   (m_target ? "no view" : "no target texture"));
        return false;
    }
    RenderSystem* rs = RenderSystem::Current();
    if (!rs) return false;
    const Camera* cam = camera();
    // A disabled camera counts as none: the texture is cleared to transparent.
    const Color background = cam && cam->isActiveAndEnabled() ? cam->backgroundColor() : Color{0, 0, 0, 0};
    return rs->RenderView(*view, *m_target, background);
}

void CaptureCamera::RemapReferences(const CloneMap& a_map) { m_view.Remap(a_map); }

void CaptureCamera::OnEnable() {
    if (RenderSystem* rs = RenderSystem::Find()) {
        rs->Register(this);
        rs->NoteChanged();
    }
}

void CaptureCamera::OnDisable() {
    if (RenderSystem* rs = RenderSystem::Find()) {
        rs->Unregister(this);
        rs->NoteChanged();
    }
}

void CaptureCamera::DescribeKind(KindBuilder<CaptureCamera>& a_b) {
    // The texture is not described as a field; it comes through SetTargetTexture.
    a_b.Field("view", &CaptureCamera::m_view);
}

}  // namespace vesko::engine
