/*
 * Sorts changes to a graphic into three notices: a new draw stamp for a redraw, stale draw and hit
 * lists, and a relayout. Colour and tint take the first, the raycast target the second, and
 * enabling, disabling or moving to another parent the last two. Setting a colour, tint or raycast
 * target to the value it already has raises none of them. Redraws limited to a rectangle are kept
 * in a short list, from which ChangedSince answers for an earlier stamp.
 */
#include "platform/engine/ui/Graphic.h"

#include <algorithm>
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

// Duration and time scale are ignored. Without a_bUseAlpha the tint keeps its own alpha: from (1,
// 1, 1, 0.5) to a target of (1, 0, 0, 1) gives (1, 0, 0, 0.5).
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
    // Relaxed order is enough, as the stamps only have to be distinct and rising; no other data is
    // published through them.
    return stamps.fetch_add(1, std::memory_order_relaxed) + 1;
}

void Graphic::SetVerticesDirty() {
    m_stamp.value = DrawStamp::Next();
    // With the list empty, ChangedSince has no rectangle for any earlier stamp.
    m_bounded.clear();
    if (UiSystem* ui = UiSystem::Find()) ui->NoteContentChanged();
}

namespace {

// The smallest rectangle holding both; an empty one adds nothing.
Rect Joined(const Rect& a_x, const Rect& a_y) {
    if (a_y.width <= 0 || a_y.height <= 0) return a_x;
    if (a_x.width <= 0 || a_x.height <= 0) return a_y;
    const float x0 = std::min(a_x.x, a_y.x), y0 = std::min(a_x.y, a_y.y);
    return {x0, y0, std::max(a_x.xMax(), a_y.xMax()) - x0, std::max(a_x.yMax(), a_y.yMax()) - y0};
}

}  // namespace

void Graphic::SetVerticesDirty(const Rect& a_changed) {
    // A copy or an assignment takes a stamp of its own: bounded changes count only from one this graphic
    // gave.
    if (m_bounded.empty() || m_bounded.back().stamp != m_stamp.value) {
        m_bounded.clear();
        // The base is the stamp from before this change, so a frame drawn at it can still be told
        // the rectangle.
        m_nBoundedFrom = m_stamp.value;
    }
    m_stamp.value = DrawStamp::Next();
    m_bounded.push_back({m_stamp.value, a_changed});
    if (m_bounded.size() > kMaxBounded) {
        // The joined entry keeps the later stamp: entries 5 and 6 become one at 6, so a frame
        // drawn at 5 is told of both rectangles and misses nothing.
        m_bounded[1].rect = Joined(m_bounded[0].rect, m_bounded[1].rect);
        m_bounded.erase(m_bounded.begin());
    }
    if (UiSystem* ui = UiSystem::Find()) ui->NoteContentChanged();
}

std::optional<Rect> Graphic::ChangedSince(uint64_t a_nStamp) const {
    // With a base of 10 and changes at 11 and 12, asking for 10 joins both rectangles, asking for
    // 11 gives the second, and asking for 12 gives none.
    if (m_bounded.empty() || m_bounded.back().stamp != m_stamp.value || a_nStamp < m_nBoundedFrom ||
        a_nStamp >= m_stamp.value)
        return std::nullopt;
    std::optional<Rect> out;
    for (const Bounded& b : m_bounded)
        if (b.stamp > a_nStamp) out = out ? Joined(*out, b.rect) : b.rect;
    return out;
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
