/*
 * Passes a hit test to the UI scene, limited to the canvas on the same object, and reports
 * enabling and disabling to the UI system.
 */
#include "platform/engine/ui/GraphicRaycaster.h"

#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/UiScene.h"
#include "platform/engine/ui/UiSystem.h"

namespace vesko::engine {

Canvas* GraphicRaycaster::canvas() const { return object().GetComponent<Canvas>(); }

void GraphicRaycaster::Raycast(Vec2 a_screen, std::vector<RaycastResult>& a_out) const {
    UiSystem* ui = UiSystem::Current();
    Canvas* c = canvas();
    // On an early return a_out is left as it was.
    if (!ui || !c || !isActiveAndEnabled()) return;
    ui->scene().Raycast(a_screen, a_out, c);
}

void GraphicRaycaster::Changed() {
    if (UiSystem* ui = UiSystem::Find()) ui->NoteChanged();
}

}  // namespace vesko::engine
