/*
 * Carries the settings of masks and canvas groups and reports their changes to the UI system, if
 * there is one. Setters drop equal values. A change that can decide whether selectables are usable
 * also refreshes the states of all selectables, which is costly, so purely visual or hit-test
 * changes only send the note. Selectability itself is answered by walking from an object up
 * through its parents.
 */
#include "platform/engine/ui/Mask.h"

#include <algorithm>

#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Selectable.h"
#include "platform/engine/ui/UiSystem.h"

namespace vesko::engine {

namespace {
void NoteUiChange() {
    if (UiSystem* ui = UiSystem::Find()) ui->NoteChanged();
}
}  // namespace

void Mask::Changed() { NoteUiChange(); }

void Mask::SetShowMaskGraphic(bool a_b) {
    if (m_bShowMaskGraphic == a_b) return;
    m_bShowMaskGraphic = a_b;
    Changed();
}

Graphic* Mask::graphic() const { return object().GetComponent<Graphic>(); }

bool Mask::MaskEnabled() const {
    Graphic* g = graphic();
    // A disabled graphic switches the mask off just as a missing one does.
    return isActiveAndEnabled() && g && g->isActiveAndEnabled();
}

void RectMask2D::Changed() { NoteUiChange(); }

void CanvasGroup::Changed() {
    NoteUiChange();
    Selectable::RefreshAllStates();
}

void CanvasGroup::EnabledChanged() {
    // A group that lets interaction through and heeds the groups above it decides no selectable's state, and
    // every selectable of both scenes is asked again otherwise (a list's cover over hundreds of rows).
    if (m_bInteractable && !m_bIgnoreParentGroups)
        NoteUiChange();
    else
        Changed();
}

void CanvasGroup::SetAlpha(float a_f) {
    // Clamped before the comparison, so setting 1.5 on a group already at 1 changes nothing and
    // sends no note.
    const float v = std::clamp(a_f, 0.f, 1.f);
    if (m_fAlpha == v) return;
    m_fAlpha = v;
    NoteUiChange();
}

void CanvasGroup::SetInteractable(bool a_b) {
    if (m_bInteractable == a_b) return;
    m_bInteractable = a_b;
    Changed();
}

void CanvasGroup::SetBlocksRaycasts(bool a_b) {
    if (m_bBlocksRaycasts == a_b) return;
    m_bBlocksRaycasts = a_b;
    // AllowsInteraction does not look at this flag, so no selectable needs refreshing.
    NoteUiChange();
}

void CanvasGroup::SetIgnoreParentGroups(bool a_b) {
    if (m_bIgnoreParentGroups == a_b) return;
    m_bIgnoreParentGroups = a_b;
    Changed();
}

bool CanvasGroup::AllowsInteraction(const Object& a_object) {
    for (const Object* o = &a_object; o; o = o->parent()) {
        for (size_t i = 0; i < o->componentCount(); ++i) {
            auto* g = Object::As<CanvasGroup>(o->GetComponentAt(i));
            if (!g || !g->isActiveAndEnabled()) continue;
            // Tested before the parent flag, so a group that ignores its parents but is itself not
            // interactable still refuses. An interactable one that ignores them ends the walk with
            // true, even below a group that is switched off.
            if (!g->m_bInteractable) return false;
            if (g->m_bIgnoreParentGroups) return true;
        }
    }
    return true;
}

void Mask::DescribeKind(KindBuilder<Mask>& a_b) { a_b.Field("showMaskGraphic", &Mask::m_bShowMaskGraphic); }

void CanvasGroup::DescribeKind(KindBuilder<CanvasGroup>& a_b) {
    a_b.Field("alpha", &CanvasGroup::m_fAlpha)
        .Field("interactable", &CanvasGroup::m_bInteractable)
        .Field("blocksRaycasts", &CanvasGroup::m_bBlocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::m_bIgnoreParentGroups);
}

}  // namespace vesko::engine
