/*
 * Answers which enabled camera is the main one and converts between screen pixels and viewport
 * fractions. Enabling a camera registers it with the UI system and disabling it takes it off
 * again, and the search for the main camera walks that registered list. The screen size is read
 * from the current engine at each call, not kept here.
 */
#include "platform/engine/ui/Camera.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/UiSystem.h"

namespace vesko::engine {

Camera* Camera::main() {
    UiSystem* ui = UiSystem::Current();
    if (!ui) return nullptr;
    for (Camera* c : ui->cameras())
        if (c->m_bMainCamera) return c;
    return nullptr;
}

int Camera::pixelWidth() const {
    Engine* e = Engine::current();
    return e ? e->screen().width : 0;
}

int Camera::pixelHeight() const {
    Engine* e = Engine::current();
    return e ? e->screen().height : 0;
}

Vec3 Camera::ScreenToViewportPoint(Vec3 a_screen) const {
    const float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
    // With no current engine the size is 0, and that axis then answers 0 instead of dividing by
    // it. On a screen 1080 wide, x = 270 gives 0.25.
    return {w > 0 ? a_screen.x / w : 0, h > 0 ? a_screen.y / h : 0, a_screen.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 a_viewport) const {
    return {a_viewport.x * pixelWidth(), a_viewport.y * pixelHeight(), a_viewport.z};
}

void Camera::OnEnable() {
    if (UiSystem* ui = UiSystem::Current()) ui->Register(this);
}

void Camera::OnDisable() {
    if (UiSystem* ui = UiSystem::Find()) ui->Unregister(this);
}

void Camera::DescribeKind(KindBuilder<Camera>& a_b) {
    a_b.Field("backgroundColor", &Camera::m_backgroundColor)
        .Field("depth", &Camera::m_fDepth)
        .Field("mainCamera", &Camera::m_bMainCamera)
        .Field("cullingMask", &Camera::m_nCullingMask);
}

}  // namespace vesko::engine
