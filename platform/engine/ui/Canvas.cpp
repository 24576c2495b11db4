/*
 * Keeps a root canvas's rectangle matched to the screen and tells the UI system when drawing order
 * or layout may have changed. The setters for mode, scale, order and override return early on an
 * equal value, and those for mode and scale also refit the rectangle. Whether a canvas is a root
 * is worked out at each call from the enabled canvases above it, so enabling, disabling or moving
 * an ancestor changes the answer.
 */
#include "platform/engine/ui/Canvas.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/UiSystem.h"

namespace vesko::engine {

void Canvas::Changed() {
    if (UiSystem* ui = UiSystem::Find()) ui->NoteChanged();
}

Camera* Canvas::worldCamera() const { return m_worldCamera.Get(); }

void Canvas::SetWorldCamera(Camera* a_camera) { m_worldCamera.Reset(a_camera); }

void Canvas::SetRenderMode(RenderMode a_mode) {
    if (m_renderMode == a_mode) return;
    m_renderMode = a_mode;
    ApplyRootTransform();
    Changed();
}

void Canvas::SetSortingLayerName(std::string a_name) {
    if (UiSystem::AssignSortingLayerName(m_strSortingLayerName, std::move(a_name), object())) Changed();
}

int Canvas::sortingLayerID() const { return UiSystem::SortingLayerIdOf(m_strSortingLayerName); }

void Canvas::SetSortingOrder(int32_t a_n) {
    if (m_nSortingOrder == a_n) return;
    m_nSortingOrder = a_n;
    Changed();
}

void Canvas::SetOverrideSorting(bool a_b) {
    if (m_bOverrideSorting == a_b) return;
    m_bOverrideSorting = a_b;
    Changed();
}

float Canvas::scaleFactor() const {
    // A factor set on a nested canvas is stored but does not show in this answer until that canvas
    // becomes a root.
    const Canvas* root = rootCanvas();
    return root ? root->m_fScaleFactor : m_fScaleFactor;
}

void Canvas::SetScaleFactor(float a_f) {
    // The negated comparison also catches NaN. Zero must not get through because
    // ApplyRootTransform divides by the factor.
    if (!(a_f > 0) || !std::isfinite(a_f)) {
        Log::Warning("canvas scale factor must be positive; " + object().name() + " keeps its own");
        return;
    }
    if (m_fScaleFactor == a_f) return;
    m_fScaleFactor = a_f;
    ApplyRootTransform();
    Changed();
}

Canvas* Canvas::Of(const Object& a_object) {
    for (const Object* o = &a_object; o; o = o->parent())
        for (size_t i = 0; i < o->componentCount(); ++i)
            if (auto* c = dynamic_cast<Canvas*>(o->GetComponentAt(i)); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

bool Canvas::isRootCanvas() const {
    const Object* p = object().parent();
    // The search starts at the parent, since from its own object it would find this canvas itself.
    return !p || !Of(*p);
}

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    // The climb goes on after a hit and overwrites it, so the topmost enabled canvas wins; with
    // none above, the answer is this canvas, even while it is disabled.
    for (const Object* p = object().parent(); p; p = p->parent())
        for (size_t i = 0; i < p->componentCount(); ++i)
            if (auto* c = dynamic_cast<Canvas*>(p->GetComponentAt(i)); c && c->isActiveAndEnabled()) root = c;
    return root;
}

RectTransform& Canvas::rectTransform() const { return *RectTransform::Ensure(object()); }

void Canvas::ApplyRootTransform() {
    if (!isActiveAndEnabled() || m_renderMode == RenderMode::WorldSpace || !isRootCanvas()) return;
    Engine* e = Engine::current();
    if (!e) return;
    const float w = static_cast<float>(e->screen().width), h = static_cast<float>(e->screen().height);
    const float s = m_fScaleFactor;
    RectTransform& rt = rectTransform();
    // The size is in canvas units: a 1080 x 1920 screen at factor 2 gives 540 x 960, and the scale
    // of 2 set next brings it back to full screen pixels.
    rt.Set({0, 0}, {0, 0}, {0.5f, 0.5f}, rt.anchoredPosition(), {w / s, h / s});
    if (rt.localScale() != Vec3{s, s, 1}) rt.SetLocalScale({s, s, 1});
    const Vec3 centre{w / 2, h / 2, 0};
    const Vec3 at = rt.position();
    // Position comes last, once size and scale are settled. The depth is kept, and a canvas
    // already in place is not moved again.
    if (at.x != centre.x || at.y != centre.y) rt.SetPosition({centre.x, centre.y, at.z});
}

void Canvas::ForceUpdateCanvases() {
    if (UiSystem* ui = UiSystem::Current()) ui->UpdateLayout();
}

void Canvas::Awake() { RectTransform::Ensure(object()); }

void Canvas::OnEnable() {
    if (UiSystem* ui = UiSystem::Current()) ui->Register(this);
    ApplyRootTransform();
    Changed();
}

void Canvas::OnDisable() {
    if (UiSystem* ui = UiSystem::Find()) ui->Unregister(this);
    Changed();
}

void Canvas::OnTransformParentChanged() {
    // A move can turn a nested canvas into a root, which then takes the screen's size; one that
    // became nested keeps its last rectangle.
    ApplyRootTransform();
    Changed();
}

void Canvas::DescribeKind(KindBuilder<Canvas>& a_b) {
    a_b.Field("renderMode", &Canvas::m_renderMode)
        .Field("worldCamera", &Canvas::m_worldCamera)
        .Field("sortingLayerName", &Canvas::m_strSortingLayerName)
        .Field("sortingOrder", &Canvas::m_nSortingOrder)
        .Field("overrideSorting", &Canvas::m_bOverrideSorting)
        .Field("planeDistance", &Canvas::m_fPlaneDistance)
        .Field("referencePixelsPerUnit", &Canvas::m_fReferencePixelsPerUnit);
}

}  // namespace vesko::engine
