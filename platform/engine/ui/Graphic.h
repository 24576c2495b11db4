#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ui/UiTypes.h"

namespace vesko::engine {

class Canvas;
class RectTransform;
template <class T>
class KindBuilder;

// Something a canvas draws over its object's rectangle: the base of images and texts. Its colour is the
// template's; the tint is what selectables' transitions set on top of it. Only graphics with raycast target
// on are seen by hit tests (even fully transparent ones).
class Graphic : public Component {
public:
    Color color() const { return m_color; }
    void SetColor(Color a_color);
    bool raycastTarget() const { return m_bRaycastTarget; }
    void SetRaycastTarget(bool a_b);
    // How far hit tests reach past the rectangle on each side (x left and right, y below and above), so a
    // small drawn face can take a finger without being drawn bigger. Never negative.
    Vec2 raycastPadding() const {
        return {m_raycastPadding.x > 0 ? m_raycastPadding.x : 0,
                m_raycastPadding.y > 0 ? m_raycastPadding.y : 0};
    }
    void SetRaycastPadding(Vec2 a_padding) { m_raycastPadding = a_padding; }
    Color tint() const { return m_tint; }
    // Transitions are immediate: the frame-rate governor keeps still screens cheap, and nothing waits on a
    // fade.
    void CrossFadeColor(Color a_target, float a_fDuration, bool a_bIgnoreTimeScale, bool a_bUseAlpha);

    Canvas* canvas() const;
    RectTransform& rectTransform() const;
    // Something the graphic shows changed (redraw); where it is and whether it is hit stay.
    void SetVerticesDirty();
    // The same, with the change known to lie within that rectangle of its local space: a frame that kept the
    // graphic as drawn at an earlier stamp need draw again only there (a map's markers added).
    void SetVerticesDirty(const Rect& a_changed);
    // The local rectangle holding every change since the graphic had that stamp, when each was bounded by a
    // rectangle; none when one was not, or the stamp is not one it had since the last unbounded change.
    std::optional<Rect> ChangedSince(uint64_t a_nStamp) const;
    // Taken from one counter of all graphics when it is made or copied and at every such change, so a drawn
    // frame can tell which graphics changed since it: a graphic made in another's place never has the stamp
    // that one had.
    uint64_t drawStamp() const { return m_stamp.value; }
    // Its preferred size may have changed (relayout).
    void SetLayoutDirty();
    void SetAllDirty() {
        SetLayoutDirty();
        SetVerticesDirty();
    }
    // A further hit test after the rectangle test (shape, alpha); true by default.
    virtual bool IsRaycastLocationValid(Vec2) const { return true; }

    static void DescribeKind(KindBuilder<Graphic>& a_b);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTransformParentChanged() override;

protected:
    // A graphic is an image, a raw image, a text or a graphic that paints itself.
    Graphic() = default;
    Graphic(const Graphic&) = default;

private:
    struct DrawStamp {
        static uint64_t Next();
        uint64_t value = Next();
        DrawStamp() = default;
        DrawStamp(const DrawStamp&) : value(Next()) {}
        DrawStamp& operator=(const DrawStamp&) {
            value = Next();
            return *this;
        }
    };

    // The bounded changes since the stamp m_nBoundedFrom, the last unbounded one, each with the stamp it
    // gave: past kMaxBounded the oldest two are joined, which only widens what an older stamp is told.
    static constexpr size_t kMaxBounded = 32;
    struct Bounded {
        uint64_t stamp = 0;
        Rect rect;
    };
    uint64_t m_nBoundedFrom = 0;
    std::vector<Bounded> m_bounded;

    // The graphic came, went or changed how hit tests see it: the draw and hit lists are stale.
    static void NoteListsChanged();

    Color m_color = Color::White();
    Color m_tint = Color::White();
    bool m_bRaycastTarget = true;
    Vec2 m_raycastPadding{};
    DrawStamp m_stamp;
};

}  // namespace vesko::engine
