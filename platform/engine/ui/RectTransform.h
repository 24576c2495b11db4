#pragma once

#include <cmath>
#include <limits>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/UiTypes.h"

namespace vesko::engine {

class LayoutRebuilder;
template <class T>
class KindBuilder;

// The rectangle of a user-interface object inside its parent's rectangle: anchors (fractions of the parent
// rectangle), a pivot (fraction of the own rectangle), the pivot's position relative to the anchors and the
// size difference to the anchored area. The object's local position is kept in step: changing a parent's
// rectangle moves and resizes the children the way their anchors say, at once.
//
// World coordinates of screen canvases are screen pixels, origin lower left, y up.
class RectTransform : public Component {
public:
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    RectTransform();
    RectTransform(const RectTransform& a_other);
    ~RectTransform() override;

    // The object's rectangle (none when it has none); Ensure adds one when missing.
    static RectTransform* Of(const Object& a_object);
    static RectTransform* Ensure(Object& a_object);

    Vec2 anchorMin() const { return m_anchorMin; }
    Vec2 anchorMax() const { return m_anchorMax; }
    Vec2 pivot() const { return m_pivot; }
    Vec2 sizeDelta() const { return m_sizeDelta; }
    Vec2 anchoredPosition() const;
    Vec3 anchoredPosition3D() const;
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    void SetAnchorMin(Vec2 a_v);
    void SetAnchorMax(Vec2 a_v);
    void SetPivot(Vec2 a_v);
    void SetSizeDelta(Vec2 a_v);
    void SetAnchoredPosition(Vec2 a_v);
    void SetAnchoredPosition3D(Vec3 a_v);
    void SetOffsetMin(Vec2 a_v);
    void SetOffsetMax(Vec2 a_v);
    // All five at once, with one update of the children.
    void Set(Vec2 a_anchorMin, Vec2 a_anchorMax, Vec2 a_pivot, Vec2 a_anchoredPosition, Vec2 a_sizeDelta);

    // The rectangle in the object's own space, the pivot at the origin.
    Rect rect() const;
    Vec2 size() const;
    float width() const { return size().x; }
    float height() const { return size().y; }

    // The object's transform, for code that treats the rectangle as the transform.
    Vec3 localPosition() const;
    void SetLocalPosition(Vec3 a_v);
    Vec3 localScale() const;
    void SetLocalScale(Vec3 a_v);
    Vec3 localEulerAngles() const;
    void SetLocalEulerAngles(Vec3 a_deg);
    Vec3 position() const;
    void SetPosition(Vec3 a_world);
    Affine2 LocalToWorld() const;

    // Width (axis 0) or height (axis 1) with the anchors left as they are.
    void SetSizeWithCurrentAnchors(int a_axis, float a_size);
    // Anchors to one parent edge, at that distance from it, with that size.
    void SetInsetAndSizeFromParentEdge(Edge a_edge, float a_inset, float a_size);
    // Brings the rectangle and the local position up to date with the parent now (after tree changes).
    void ForceUpdateRectTransforms();

    // Screen pixels to the rectangle's own space; false when the transform cannot be inverted.
    bool ScreenPointToLocalPoint(Vec2 a_screen, Vec2& a_local) const;
    bool ContainsScreenPoint(Vec2 a_screen) const;
    // Lower left, upper left, upper right, lower right, in world (screen) coordinates.
    void GetWorldCorners(Vec3 (&a_corners)[4]) const;
    RectTransform* parentRect() const;

    static void DescribeKind(KindBuilder<RectTransform>& a_b);

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;

private:
    friend class LayoutRebuilder;
    friend float LayoutUtility::GetMinSize(RectTransform&, int);
    friend float LayoutUtility::GetPreferredSize(RectTransform&, int);
    friend float LayoutUtility::GetFlexibleSize(RectTransform&, int);

    // Cached layout inputs of the object (its own sizes as its parent's layout sees them), per axis.
    struct LayoutCache {
        float min[2] = {0, 0};
        float preferred[2] = {0, 0};
        float flexible[2] = {0, 0};
        bool inputDirty[2] = {true, true};
        bool needsSet[2] = {true, true};
        float lastSetSize[2] = {std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::quiet_NaN()};
        bool queued = false;
    };

    // The rectangle's settings as they are in effect; the members above may be newer (written by a template)
    // and are taken over at the next use.
    struct Applied {
        Vec2 anchorMin{0.5f, 0.5f};
        Vec2 anchorMax{0.5f, 0.5f};
        Vec2 pivot{0.5f, 0.5f};
        Vec2 sizeDelta{100, 100};
        Vec2 anchoredPosition{};
        bool operator==(const Applied&) const = default;
    };

    Applied Requested() const { return {m_anchorMin, m_anchorMax, m_pivot, m_sizeDelta, m_anchoredPosition}; }
    Vec2 AnchorReference() const;
    Vec2 ComputeSize() const;
    void Validate() const;
    void Revalidate() const;
    void ApplyRequested() const;
    void AbsorbDirectMove() const;
    void WriteLocalPosition() const;
    void OnParentRectChanged(Vec2 a_parentSize, Vec2 a_parentPivot) const;
    void AfterChange(Vec2 a_oldSize, Vec2 a_oldPivot) const;
    void PropagateToChildren() const;

    Vec2 m_anchorMin{0.5f, 0.5f};
    Vec2 m_anchorMax{0.5f, 0.5f};
    Vec2 m_pivot{0.5f, 0.5f};
    Vec2 m_sizeDelta{100, 100};
    mutable Vec2 m_anchoredPosition{};
    // Derived state, kept in step lazily with the members, the object and the parent.
    mutable Applied m_applied;
    mutable Vec2 m_written{};  // the local x, y last written or absorbed
    mutable Vec2 m_parentSize{};
    mutable Vec2 m_parentPivot{};
    mutable Vec2 m_size{100, 100};
    mutable uint64_t m_nStructureSeen = 0;
    mutable LayoutCache m_layout;
};

}  // namespace vesko::engine
