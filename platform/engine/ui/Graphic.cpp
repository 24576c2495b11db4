#include "platform/engine/ui/Graphic.h"

#include <atomic>

#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/LayoutRebuilder.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/UiSystem.h"

namespace vesko::engine {

void Graphic::SetColor(Color a_color) {
    if (m_color == a_color) return;
    m_color = a_color;
    SetVerticesDirty();
}

void Graphic::SetRaycastTarget(bool a_b) {
    if (m_bRaycastTarget == a_b) return;
    m_bRaycastTarget = a_b;
    NoteListsChanged();
}

void Graphic::CrossFadeColor(Color a_target, float, bool, bool a_bUseAlpha) {
    Color next = a_target;
    if (!a_bUseAlpha) next.a = m_tint.a;
    if (m_tint == next) return;
    m_tint = next;
    SetVerticesDirty();
}

Canvas* Graphic::canvas() const { return Canvas::Of(object()); }

RectTransform& Graphic::rectTransform() const { return *RectTransform::Ensure(object()); }

uint64_t Graphic::DrawStamp::Next() {
    static std::atomic<uint64_t> stamps{0};
    return stamps.fetch_add(1, std::memory_order_relaxed) + 1;
}

void Graphic::SetVerticesDirty() {
    m_stamp.value = DrawStamp::Next();
    if (UiSystem* ui = UiSystem::Find()) ui->NoteContentChanged();
}

void Graphic::NoteListsChanged() {
    if (UiSystem* ui = UiSystem::Find()) ui->NoteChanged();
}

void Graphic::OnEnable() {
    SetLayoutDirty();
    NoteListsChanged();
}

void Graphic::OnDisable() {
    SetLayoutDirty();
    NoteListsChanged();
}

void Graphic::OnDestroy() { NoteListsChanged(); }

void Graphic::OnTransformParentChanged() {
    SetLayoutDirty();
    NoteListsChanged();
}

void Graphic::SetLayoutDirty() {
    if (RectTransform* rt = RectTransform::Of(object())) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}

void Graphic::Awake() { RectTransform::Ensure(object()); }

void Graphic::DescribeKind(KindBuilder<Graphic>& a_b) {
    a_b.Field("color", &Graphic::m_color)
        .Field("raycastTarget", &Graphic::m_bRaycastTarget)
        .Field("raycastPadding", &Graphic::m_raycastPadding);
}

}  // namespace vesko::engine
