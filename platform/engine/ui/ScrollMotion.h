#pragma once

#include <functional>
#include <optional>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/ScrollGeometry.h"

namespace vesko::engine {

class RectTransform;
class Scrollbar;
class PointerEventData;

namespace scroll {

// The movement types of every rectangle scroll view kind, with the values of the kinds' own enumerations.
enum class Movement { Unrestricted = 0, Elastic = 1, Clamped = 2 };

// A scroll view's settings as one step of its movement reads them. Each view kind keeps its own fields and
// hands them over afresh for every step, since a move or a listener may change them.
struct Settings {
    RectTransform* content = nullptr;
    // The viewport, or the view's own rectangle without one.
    RectTransform* view = nullptr;
    bool horizontal = true;
    bool vertical = true;
    Movement movement = Movement::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1.f;
    Scrollbar* horizontalBar = nullptr;
    Scrollbar* verticalBar = nullptr;
    // A permanent bar shows while its axis scrolls, another only while the content exceeds the view.
    bool horizontalBarPermanent = true;
    bool verticalBarPermanent = true;
};

// Reads the settings through the accessors every rectangle scroll view kind offers.
template <class View>
Settings SettingsOf(const View& a_view) {
    using Visibility = typename View::ScrollbarVisibility;
    return {a_view.content(),
            a_view.viewRect(),
            a_view.horizontal(),
            a_view.vertical(),
            static_cast<Movement>(a_view.movementType()),
            a_view.elasticity(),
            a_view.inertia(),
            a_view.decelerationRate(),
            a_view.scrollSensitivity(),
            a_view.horizontalScrollbar(),
            a_view.verticalScrollbar(),
            a_view.horizontalScrollbarVisibility() == Visibility::Permanent,
            a_view.verticalScrollbarVisibility() == Visibility::Permanent};
}

// The movement of one rectangle scroll view: the bounds of content and view, the drag, the speed and what
// the last value-changed report saw. Steps that move the content answer the position to move it to, so that
// the view passes it through its own (overridable) move.
class Motion {
public:
    // Content units per second.
    Vec2 velocity() const { return m_velocity; }
    void SetVelocity(Vec2 a_v) { m_velocity = a_v; }
    bool dragging() const { return m_bDragging; }
    // No drag and no speed left, as when the view is disabled.
    void Halt() {
        m_bDragging = false;
        m_velocity = {};
    }

    void UpdateBounds(const Settings& a_s);
    // How far the content, moved by a_delta, would lie outside the view (0 when unrestricted).
    Vec2 Offset(const Settings& a_s, Vec2 a_delta) const;
    // Only the enabled axes move.
    void MoveContent(const Settings& a_s, Vec2 a_position);

    void InitializePotentialDrag(const PointerEventData& a_data);
    void BeginDrag(const Settings& a_s, const PointerEventData& a_data);
    // Where the drag puts the content, with the elastic pull past the edges; none outside a drag.
    std::optional<Vec2> DragTarget(const Settings& a_s, const PointerEventData& a_data);
    void EndDrag(const PointerEventData& a_data);
    // Where the mouse wheel puts the content; none without a content.
    std::optional<Vec2> WheelTarget(const Settings& a_s, const PointerEventData& a_data);

    // One frame of free movement (elastic return and inertia) after the layout pass: where it puts the
    // content, none when it rests or is dragged. a_offset answers how far the content lies outside the view.
    std::optional<Vec2> CarryTarget(const Settings& a_s, float a_fDeltaTime, Vec2& a_offset);
    // The speed the drag moved the content at since the last report; none when not dragged, without
    // inertia or in a frame without time (which tells nothing about the speed).
    std::optional<Vec2> MeasuredVelocity(const Settings& a_s, float a_fDeltaTime) const;
    void TrackVelocity(Vec2 a_measured, float a_fDeltaTime);

    // The end of a frame's step: when the content position or a bounds changed since the last report, the
    // scroll bars follow and the view raises its value-changed event; then the bars show or hide. The
    // settings are read afresh after the event, whose listeners may change them.
    template <class View>
    void Report(View& a_view, Vec2 a_offset) {
        if (ChangedSinceReport(SettingsOf(a_view))) {
            UpdateScrollbars(SettingsOf(a_view), a_offset);
            a_view.onValueChanged().Invoke(a_view.normalizedPosition());
            RememberReport(SettingsOf(a_view));
        }
        UpdateScrollbarVisibility(SettingsOf(a_view));
    }

    // The content position or a bounds changed since the last report.
    bool ChangedSinceReport(const Settings& a_s) const;
    void UpdateScrollbars(const Settings& a_s, Vec2 a_offset);
    void RememberReport(const Settings& a_s);
    void UpdateScrollbarVisibility(const Settings& a_s) const;

    // 0 left or bottom, 1 right or top of the scrollable range.
    float NormalizedPosition(const Settings& a_s, int a_axis);
    void SetNormalizedPosition(const Settings& a_s, float a_f, int a_axis);

private:
    Bounds ContentBoundsInView(const Settings& a_s) const;

    Vec2 m_velocity{};
    bool m_bDragging = false;
    Vec2 m_pointerStartLocalCursor{};
    Vec2 m_contentStartPosition{};
    Bounds m_viewBounds;
    Bounds m_contentBounds;
    Vec2 m_prevPosition{};
    Bounds m_prevViewBounds;
    Bounds m_prevContentBounds;
};

// The value-changed listeners a scroll view keeps on its two scroll bars.
class BarListeners {
public:
    using Handler = std::function<void(int a_axis, float a_fValue)>;

    // Drops the former listeners first.
    void Listen(Scrollbar* a_horizontal, Scrollbar* a_vertical, const Handler& a_handler);
    void Stop();

private:
    Ref<Scrollbar> m_horizontal;
    Ref<Scrollbar> m_vertical;
    int m_nHorizontal = 0;
    int m_nVertical = 0;
};

}  // namespace scroll
}  // namespace vesko::engine
