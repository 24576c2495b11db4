/*
 * Derives an object's rectangle from anchors, pivot, size delta and anchored position within the
 * parent's rectangle, and keeps it in step with the object's local position in both directions.
 * The requested values are plain members, while m_applied, m_size and the cached parent values
 * hold what was last computed; reading a rectangle goes through Validate, which catches up when
 * they differ. A change ends in AfterChange, which reports it, asks for layout and passes a new
 * size or pivot down to the children. m_written holds the last position accounted for, so a
 * different one on the object is recognised as a direct move.
 */
#include "platform/engine/ui/RectTransform.h"

#include <typeinfo>

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/LayoutRebuilder.h"

namespace vesko::engine {

namespace {
// A rectangle that comes or goes changes what the children's rectangles derive from, so every cached
// rectangle re-checks.
void NoteNewRectangle() {
    if (Engine* e = Engine::current()) e->NoteStructureChanged();
}
}  // namespace

RectTransform::RectTransform() { NoteNewRectangle(); }

// m_nStructureSeen is not copied, so the first Validate compares the copied parent values with the
// copy's own parent.
RectTransform::RectTransform(const RectTransform& a_other)
    : Component(a_other),
      m_anchorMin(a_other.m_anchorMin),
      m_anchorMax(a_other.m_anchorMax),
      m_pivot(a_other.m_pivot),
      m_sizeDelta(a_other.m_sizeDelta),
      m_anchoredPosition(a_other.m_anchoredPosition),
      m_applied(a_other.m_applied),
      m_written(a_other.m_written),
      m_parentSize(a_other.m_parentSize),
      m_parentPivot(a_other.m_parentPivot),
      m_size(a_other.m_size) {
    NoteNewRectangle();
}

RectTransform::~RectTransform() {
    if (attached() && object().m_pRect == this) object().m_pRect = nullptr;
    NoteNewRectangle();
}

RectTransform* RectTransform::Of(const Object& a_object) {
    // Looked up for every child in every layout, drawing and hit-list pass, so the object keeps the answer
    // (a component never changes objects, and this one clears it when it goes). Otherwise: the class has its
    // key function here, so its type information is one object in the program and an address comparison
    // finds it without string compares.
    if (Component* c = a_object.m_pRect; c && !c->IsDestroyed()) return static_cast<RectTransform*>(c);
    const std::type_info& mine = typeid(RectTransform);
    for (size_t i = 0; i < a_object.componentCount(); ++i) {
        Component* c = a_object.GetComponentAt(i);
        // The types must match exactly, so a class derived from RectTransform would not be found
        // here.
        if (&typeid(*c) == &mine && !c->IsDestroyed()) {
            a_object.m_pRect = c;
            return static_cast<RectTransform*>(c);
        }
    }
    return nullptr;
}

RectTransform* RectTransform::Ensure(Object& a_object) {
    if (RectTransform* rt = Of(a_object)) return rt;
    return a_object.AddComponent<RectTransform>();
}

RectTransform* RectTransform::parentRect() const {
    Object* p = object().parent();
    return p ? Of(*p) : nullptr;
}

// The point, in the parent's local space, from which the anchored position counts. In a parent 200
// wide with pivot 0.5, both anchors at 1 give 100, the right edge; anchors 0 and 1 with an own
// pivot of 0.5 give 0, the centre.
Vec2 RectTransform::AnchorReference() const {
    const Applied& a = m_applied;
    return {(Lerp(a.anchorMin.x, a.anchorMax.x, a.pivot.x) - m_parentPivot.x) * m_parentSize.x,
            (Lerp(a.anchorMin.y, a.anchorMax.y, a.pivot.y) - m_parentPivot.y) * m_parentSize.y};
}

// Anchors 0 and 1 in a parent 200 wide with a size delta of -20 give 180. With equal anchors the
// size is the delta itself.
Vec2 RectTransform::ComputeSize() const {
    const Applied& a = m_applied;
    return {m_parentSize.x * (a.anchorMax.x - a.anchorMin.x) + a.sizeDelta.x,
            m_parentSize.y * (a.anchorMax.y - a.anchorMin.y) + a.sizeDelta.y};
}

void RectTransform::Validate() const {
    if (!(Requested() == m_applied)) ApplyRequested();
    Engine* e = Engine::current();
    // While the structure version stands still, the cached parent values are used without climbing
    // the parent chain.
    if (e && m_nStructureSeen != e->structureVersion()) Revalidate();
    AbsorbDirectMove();
}

void RectTransform::ApplyRequested() const {
    // Kept for AfterChange, which tells a mere move from a change of size or pivot by them.
    const Vec2 oldSize = m_size;
    const Vec2 oldPivot = m_applied.pivot;
    m_applied = Requested();
    m_size = ComputeSize();
    WriteLocalPosition();
    AfterChange(oldSize, oldPivot);
}

void RectTransform::AbsorbDirectMove() const {
    const Vec3 lp = object().localPosition();
    // An exact comparison, because m_written is the very value last placed or read. The depth
    // takes no part.
    if (lp.x == m_written.x && lp.y == m_written.y) return;
    const Vec2 ref = AnchorReference();
    m_anchoredPosition = {lp.x - ref.x, lp.y - ref.y};
    // Both copies are updated, or the next Validate would take the difference for a new request.
    // With the reference at 100, an object moved to 130 gets an anchored position of 30.
    m_applied.anchoredPosition = m_anchoredPosition;
    m_written = {lp.x, lp.y};
}

void RectTransform::Revalidate() const {
    Engine* e = Engine::current();
    if (!e) return;
    m_nStructureSeen = e->structureVersion();
    // Without a parent rectangle both stay zero, so anchors have no effect and the size equals the
    // size delta.
    Vec2 ps{}, pp{};
    if (RectTransform* p = parentRect()) {
        p->Validate();
        ps = p->m_size;
        pp = p->m_applied.pivot;
    }
    // The parent's Validate may already have pushed its new values down to this rectangle, which
    // leaves nothing to do.
    if (ps == m_parentSize && pp == m_parentPivot) return;
    const Vec3 lp = object().localPosition();
    if (lp.x != m_written.x || lp.y != m_written.y) {
        // Moved on the object itself (a reparent keeping the world position): the position counts in the new
        // parent's rectangle.
        const Vec2 oldSize = m_size;
        // The new parent's values go in before the move is absorbed, because AnchorReference reads
        // them.
        m_parentSize = ps;
        m_parentPivot = pp;
        m_size = ComputeSize();
        AbsorbDirectMove();
        AfterChange(oldSize, m_applied.pivot);
    } else {
        OnParentRectChanged(ps, pp);
    }
}

void RectTransform::WriteLocalPosition() const {
    const Vec2 ref = AnchorReference();
    const Vec2 want{ref.x + m_applied.anchoredPosition.x, ref.y + m_applied.anchoredPosition.y};
    const Vec3 lp = object().localPosition();
    if (lp.x != want.x || lp.y != want.y) object().SetLocalPosition({want.x, want.y, lp.z});
    // Has to match the object's position from here on, or the next AbsorbDirectMove would see a
    // move that nobody made.
    m_written = want;
}

void RectTransform::OnParentRectChanged(Vec2 a_parentSize, Vec2 a_parentPivot) const {
    // Absorbed while the old parent values still hold. With both anchors at 1 and the parent's
    // pivot at 0.5, an object at 130 in a width of 200 is 30 from its reference; at a width of 300
    // it goes to 180.
    AbsorbDirectMove();
    const Vec2 oldSize = m_size;
    m_parentSize = a_parentSize;
    m_parentPivot = a_parentPivot;
    m_size = ComputeSize();
    WriteLocalPosition();
    AfterChange(oldSize, m_applied.pivot);
}

void RectTransform::AfterChange(Vec2 a_oldSize, Vec2 a_oldPivot) const {
    if (Engine* e = Engine::current()) e->NoteTransformChanged(object());
    // A mere move ends here: the children's rectangles depend on this one's size and pivot, not on
    // its position.
    if (m_size == a_oldSize && m_applied.pivot == a_oldPivot) return;
    if (LayoutRebuilder::IsRebuilding()) {
        // The layout itself set this size; only what depends on the width must be asked again.
        if (m_size.x != a_oldSize.x) LayoutRebuilder::MarkInputsDirty(const_cast<RectTransform&>(*this), 1);
    } else {
        LayoutRebuilder::MarkLayoutForRebuild(const_cast<RectTransform&>(*this));
    }
    PropagateToChildren();
}

// Each child works out its own size, and the descent stops where size and pivot stay the same. A
// child with equal anchors is at most moved.
void RectTransform::PropagateToChildren() const {
    const Object& o = object();
    for (size_t i = 0; i < o.childCount(); ++i)
        if (RectTransform* c = Of(*o.GetChild(i))) c->OnParentRectChanged(m_size, m_applied.pivot);
}

void RectTransform::Set(Vec2 a_anchorMin, Vec2 a_anchorMax, Vec2 a_pivot, Vec2 a_anchoredPosition,
                        Vec2 a_sizeDelta) {
    // Brings the parent values and any direct move up to date before the new values replace the
    // old.
    Validate();
    m_anchorMin = a_anchorMin;
    m_anchorMax = a_anchorMax;
    m_pivot = a_pivot;
    m_anchoredPosition = a_anchoredPosition;
    m_sizeDelta = a_sizeDelta;
    // The five values are applied together, so layout and children hear of one change, and of none
    // when nothing differs.
    if (!(Requested() == m_applied)) ApplyRequested();
}

Vec2 RectTransform::anchoredPosition() const {
    Validate();
    return m_anchoredPosition;
}

Vec3 RectTransform::anchoredPosition3D() const {
    Validate();
    return {m_anchoredPosition.x, m_anchoredPosition.y, object().localPosition().z};
}

// The minimum corner measured from the minimum anchor. An anchored position of 10, a size delta of
// 100 and a pivot of 0.5 give -40, and offsetMax gives 60.
Vec2 RectTransform::offsetMin() const {
    const Vec2 ap = anchoredPosition();
    return {ap.x - m_sizeDelta.x * m_pivot.x, ap.y - m_sizeDelta.y * m_pivot.y};
}

Vec2 RectTransform::offsetMax() const {
    const Vec2 ap = anchoredPosition();
    return {ap.x + m_sizeDelta.x * (1 - m_pivot.x), ap.y + m_sizeDelta.y * (1 - m_pivot.y)};
}

// The single setters pass anchoredPosition() rather than the member, so that a direct move is
// absorbed first. Since that position is kept, a new anchor moves the rectangle along with its
// reference point.
void RectTransform::SetAnchorMin(Vec2 a_v) {
    Set(a_v, m_anchorMax, m_pivot, anchoredPosition(), m_sizeDelta);
}
void RectTransform::SetAnchorMax(Vec2 a_v) {
    Set(m_anchorMin, a_v, m_pivot, anchoredPosition(), m_sizeDelta);
}
// With equal anchors the pivot point stays in place and the rectangle shifts around it: a width of
// 100 runs from -50 to 50 at pivot 0.5 and from 0 to 100 at pivot 0.
void RectTransform::SetPivot(Vec2 a_v) {
    Set(m_anchorMin, m_anchorMax, a_v, anchoredPosition(), m_sizeDelta);
}
void RectTransform::SetSizeDelta(Vec2 a_v) {
    Set(m_anchorMin, m_anchorMax, m_pivot, anchoredPosition(), a_v);
}
void RectTransform::SetAnchoredPosition(Vec2 a_v) {
    Set(m_anchorMin, m_anchorMax, m_pivot, a_v, m_sizeDelta);
}

void RectTransform::SetAnchoredPosition3D(Vec3 a_v) {
    SetAnchoredPosition({a_v.x, a_v.y});
    // Read after the call above, so that writing the depth keeps the new x and y.
    const Vec3 lp = object().localPosition();
    if (lp.z != a_v.z) object().SetLocalPosition({lp.x, lp.y, a_v.z});
}

// Moves the minimum edges and leaves the maximum ones in place. From offsets -40 and 60 with pivot
// 0.5, setting -20 takes the anchored position from 10 to 20 and the size delta from 100 to 80,
// and the maximum is still 60.
void RectTransform::SetOffsetMin(Vec2 a_v) {
    const Vec2 cur = offsetMin();
    const Vec2 d{a_v.x - cur.x, a_v.y - cur.y};
    const Vec2 ap = anchoredPosition();
    Set(m_anchorMin, m_anchorMax, m_pivot, {ap.x + d.x * (1 - m_pivot.x), ap.y + d.y * (1 - m_pivot.y)},
        {m_sizeDelta.x - d.x, m_sizeDelta.y - d.y});
}

// The mirror case: from the same start, setting 80 gives position 20 and delta 120, and the
// minimum stays at -40.
void RectTransform::SetOffsetMax(Vec2 a_v) {
    const Vec2 cur = offsetMax();
    const Vec2 d{a_v.x - cur.x, a_v.y - cur.y};
    const Vec2 ap = anchoredPosition();
    Set(m_anchorMin, m_anchorMax, m_pivot, {ap.x + d.x * m_pivot.x, ap.y + d.y * m_pivot.y},
        {m_sizeDelta.x + d.x, m_sizeDelta.y + d.y});
}

// Local space has its origin at the pivot: a width of 100 with pivot 0.25 runs from -25 to 75.
Rect RectTransform::rect() const {
    const Vec2 s = size();
    return {-m_pivot.x * s.x, -m_pivot.y * s.y, s.x, s.y};
}

Vec2 RectTransform::size() const {
    Validate();
    return m_size;
}

Vec3 RectTransform::localPosition() const {
    Validate();
    return object().localPosition();
}

void RectTransform::SetLocalPosition(Vec3 a_v) {
    // Pending requests are applied first, or they would later overwrite the position set here. The
    // absorption afterwards turns it into an anchored position.
    Validate();
    object().SetLocalPosition(a_v);
    AbsorbDirectMove();
}

Vec3 RectTransform::localScale() const { return object().localScale(); }
void RectTransform::SetLocalScale(Vec3 a_v) { object().SetLocalScale(a_v); }
Vec3 RectTransform::localEulerAngles() const { return object().localEulerAngles(); }
void RectTransform::SetLocalEulerAngles(Vec3 a_deg) { object().SetLocalEulerAngles(a_deg); }

Vec3 RectTransform::position() const {
    Validate();
    return object().position();
}

void RectTransform::SetPosition(Vec3 a_world) {
    Validate();
    object().SetPosition(a_world);
    AbsorbDirectMove();
}

Affine2 RectTransform::LocalToWorld() const {
    Validate();
    return object().LocalToWorld();
}

// Solves ComputeSize for the delta: for a size of 150 in a parent of 200 with anchors 0 and 1 it
// becomes -50.
void RectTransform::SetSizeWithCurrentAnchors(int a_axis, float a_size) {
    Validate();
    Vec2 sd = m_sizeDelta;
    SetAxis(sd, a_axis,
            a_size - Axis(m_parentSize, a_axis) * (Axis(m_anchorMax, a_axis) - Axis(m_anchorMin, a_axis)));
    SetSizeDelta(sd);
}

// Both anchors of the axis go to the chosen edge, so the size no longer follows the parent. With
// an inset of 10, a size of 50 and pivot 0.5, the position is 35 from the left edge or -35 from
// the right, where the rectangle spans -60 to -10.
void RectTransform::SetInsetAndSizeFromParentEdge(Edge a_edge, float a_inset, float a_size) {
    const int axis = (a_edge == Edge::Top || a_edge == Edge::Bottom) ? 1 : 0;
    const bool end = a_edge == Edge::Top || a_edge == Edge::Right;
    const float anchor = end ? 1.f : 0.f;
    Vec2 amin = m_anchorMin, amax = m_anchorMax, sd = m_sizeDelta, ap = anchoredPosition();
    SetAxis(amin, axis, anchor);
    SetAxis(amax, axis, anchor);
    SetAxis(sd, axis, a_size);
    const float p = Axis(m_pivot, axis);
    SetAxis(ap, axis, end ? -a_inset - a_size * (1 - p) : a_inset + a_size * p);
    Set(amin, amax, m_pivot, ap, sd);
}

void RectTransform::ForceUpdateRectTransforms() {
    // Makes Validate compare with the parent again even if the structure version has not moved.
    m_nStructureSeen = 0;
    Validate();
}

bool RectTransform::ScreenPointToLocalPoint(Vec2 a_screen, Vec2& a_local) const {
    const Affine2 m = LocalToWorld();
    const float det = m.a * m.d - m.b * m.c;
    // A scale of 0 on one axis leaves no inverse; a_local is then untouched, so callers must check
    // the result.
    if (std::fabs(det) < 1e-12f) return false;
    const Vec3 p = m.Inverse().Apply({a_screen.x, a_screen.y, 0});
    a_local = {p.x, p.y};
    return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 a_screen) const {
    Vec2 local;
    return ScreenPointToLocalPoint(a_screen, local) && rect().Contains(local);
}

// The order is lower left, upper left, upper right, lower right, as seen before rotation.
void RectTransform::GetWorldCorners(Vec3 (&a_corners)[4]) const {
    const Rect r = rect();
    const Affine2 m = LocalToWorld();
    a_corners[0] = m.Apply({r.x, r.y, 0});
    a_corners[1] = m.Apply({r.x, r.yMax(), 0});
    a_corners[2] = m.Apply({r.xMax(), r.yMax(), 0});
    a_corners[3] = m.Apply({r.xMax(), r.y, 0});
}

void RectTransform::OnEnable() { LayoutRebuilder::MarkLayoutForRebuild(*this); }

void RectTransform::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(*this); }

void RectTransform::OnTransformParentChanged() {
    // The rectangle is settled in the new parent before layout is asked to run on it.
    ForceUpdateRectTransforms();
    LayoutRebuilder::MarkLayoutForRebuild(*this);
}

// These members can change without a setter; Validate notices by comparing them with m_applied.
void RectTransform::DescribeKind(KindBuilder<RectTransform>& a_b) {
    a_b.Field("anchorMin", &RectTransform::m_anchorMin)
        .Field("anchorMax", &RectTransform::m_anchorMax)
        .Field("pivot", &RectTransform::m_pivot)
        .Field("anchoredPosition", &RectTransform::m_anchoredPosition)
        .Field("sizeDelta", &RectTransform::m_sizeDelta);
}

}  // namespace vesko::engine
