/*
 * Turns a value into the anchors of a handle or fill, and presses and drags back into a value, for
 * a bar whose handle has a length and a slider whose handle sits at a point. Changes of the value
 * go through Set, which stores it, places the parts and then raises the event if asked to and if
 * the readable value differs. Dragging relies on m_offset, the grab point relative to the handle's
 * centre, which is set beforehand and subtracted at each move.
 */
#include "platform/engine/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Registry.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko::engine {

namespace {
// Null in gives null out, so callers may pass an unset handle or fill.
RectTransform* ParentRect(RectTransform* a_rt) { return a_rt ? a_rt->parentRect() : nullptr; }

// The anchors of a bar part along one axis, the other axis stretched across.
void SetAnchors(RectTransform& a_rt, int a_axis, float a_min, float a_max) {
    Vec2 amin = a_rt.anchorMin(), amax = a_rt.anchorMax();
    SetAxis(amin, a_axis, a_min);
    SetAxis(amax, a_axis, a_max);
    // 1 - a_axis is the other axis: axis 0 from 0.25 to 0.5 gives the anchors (0.25, 0) and (0.5,
    // 1).
    SetAxis(amin, 1 - a_axis, 0);
    SetAxis(amax, 1 - a_axis, 1);
    a_rt.Set(amin, amax, a_rt.pivot(), a_rt.anchoredPosition(), a_rt.sizeDelta());
}
}  // namespace

// Scrollbar
// ---------------------------------------------------------------------------------------------------

RectTransform* Scrollbar::handleRect() const { return m_handleRect.Get(); }

void Scrollbar::SetHandleRect(RectTransform* a_rect) {
    m_handleRect.Reset(a_rect);
    UpdateVisuals();
}

RectTransform* Scrollbar::container() const { return ParentRect(m_handleRect.Get()); }

void Scrollbar::SetDirection(Direction a_d) {
    m_direction = a_d;
    UpdateVisuals();
}

// The field keeps the raw value; clamping and snapping happen on reading. With 5 steps 0.6 becomes
// round(2.4) / 4 = 0.5, and without steps it reads 0.6 again. A step count of 0 or 1 means no
// snapping, which also keeps the divisor above 0.
float Scrollbar::value() const {
    float v = std::clamp(m_fValue, 0.f, 1.f);
    if (m_nNumberOfSteps > 1) v = std::round(v * (m_nNumberOfSteps - 1)) / (m_nNumberOfSteps - 1);
    return v;
}

void Scrollbar::SetValue(float a_f) { Set(a_f, true); }
void Scrollbar::SetValueWithoutNotify(float a_f) { Set(a_f, false); }

// The size is the handle's share of the bar. Changing it moves the handle's edges but not the
// value, so no event is raised.
void Scrollbar::SetSize(float a_f) {
    m_fSize = std::clamp(a_f, 0.f, 1.f);
    UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int a_n) {
    m_nNumberOfSteps = std::clamp(a_n, 0, 11);
    Set(m_fValue, true);
}

// Both sides of the comparison are snapped values: with 5 steps a move from 0.5 to 0.55 is stored
// but not reported. The handle is placed before the event, so listeners find it up to date.
void Scrollbar::Set(float a_f, bool a_bNotify) {
    const float before = value();
    m_fValue = a_f;
    const float now = value();
    UpdateVisuals();
    if (a_bNotify && now != before) m_onValueChanged.Invoke(now);
}

void Scrollbar::UpdateVisuals() {
    RectTransform* handle = m_handleRect.Get();
    if (!handle) return;
    // Only the part of the bar the handle leaves free is travelled. Size 0.2 and value 0.25 give a
    // movement of 0.2 and anchors 0.2 to 0.4, or 0.6 to 0.8 when reversed.
    const float movement = (1 - m_fSize) * value();
    const float start = reversed() ? 1 - movement - m_fSize : movement;
    SetAnchors(*handle, axis(), start, start + m_fSize);
}

void Scrollbar::OnPointerDown(PointerEventData& a_data) {
    Selectable::OnPointerDown(a_data);
    RectTransform* handle = m_handleRect.Get();
    RectTransform* bar = container();
    // A press on the handle itself changes nothing here, so that it can start a drag.
    if (!IsInteractable() || !handle || !bar || handle->ContainsScreenPoint(a_data.position)) return;
    Vec2 local;
    if (!handle->ScreenPointToLocalPoint(a_data.position, local)) return;
    // One page towards the press: below the handle's start lowers the value, beyond its end raises it.
    const float along = Axis(local, axis()) - Axis(handle->rect().center(), axis());
    // Reversing the bar swaps the two sides. A page is the handle's size taken as a value: with
    // size 0.2 a value of 0.5 becomes 0.3 or 0.7.
    const float towards = (along < 0) != reversed() ? -m_fSize : m_fSize;
    Set(std::clamp(value() + towards, 0.f, 1.f), true);
}

void Scrollbar::OnBeginDrag(PointerEventData& a_data) {
    // Cleared first, so a drag that began off the handle centres the handle on the pointer.
    m_offset = {};
    RectTransform* handle = m_handleRect.Get();
    if (!IsInteractable() || !handle) return;
    // The place of the press counts, not the present one, since the pointer may have moved before
    // the drag began.
    const Vec2 press = a_data.pointerPressRaycast.screenPosition;
    Vec2 local;
    if (handle->ContainsScreenPoint(press) && handle->ScreenPointToLocalPoint(press, local))
        m_offset = local - handle->rect().center();
}

void Scrollbar::OnDrag(PointerEventData& a_data) {
    RectTransform* handle = m_handleRect.Get();
    RectTransform* bar = container();
    if (!IsInteractable() || !handle || !bar) return;
    Vec2 local;
    if (!bar->ScreenPointToLocalPoint(a_data.position, local)) return;
    const Rect barRect = bar->rect();
    // The handle's centre, measured from the bar's lower left corner.
    const Vec2 centre = local - m_offset - Vec2{barRect.x, barRect.y};
    const Vec2 handleSize = handle->size(), sizeDelta = handle->sizeDelta();
    // Size less sizeDelta is the extent the anchors alone give, so half of it leads from the
    // centre to the lower corner of the anchored area.
    const Vec2 corner =
        centre - Vec2{(handleSize.x - sizeDelta.x) * 0.5f, (handleSize.y - sizeDelta.y) * 0.5f};
    // The length the handle can travel: a bar of 200 with size 0.2 leaves 160, and a corner at 40
    // gives 0.25. A handle filling the bar leaves 0, which must not be divided by.
    const float remaining = Axis(barRect.size(), axis()) * (1 - m_fSize);
    if (remaining <= 0) return;
    const float v = Clamp01(Axis(corner, axis()) / remaining);
    Set(reversed() ? 1 - v : v, true);
}

void Scrollbar::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

// The raw value field is registered, so one written outside 0 to 1 is still clamped when value()
// reads it.
void Scrollbar::DescribeKind(KindBuilder<Scrollbar>& a_b) {
    a_b.Base<Selectable>()
        .Field("handleRect", &Scrollbar::m_handleRect)
        .Field("direction", &Scrollbar::m_direction)
        .Field("value", &Scrollbar::m_fValue)
        .Field("size", &Scrollbar::m_fSize)
        .Field("numberOfSteps", &Scrollbar::m_nNumberOfSteps)
        .Field("onValueChanged", &Scrollbar::m_onValueChanged)
        .Method("SetValue", &Scrollbar::SetValue);
}

// Slider
// ------------------------------------------------------------------------------------------------------

RectTransform* Slider::fillRect() const { return m_fillRect.Get(); }

void Slider::SetFillRect(RectTransform* a_rect) {
    m_fillRect.Reset(a_rect);
    UpdateVisuals();
}

RectTransform* Slider::handleRect() const { return m_handleRect.Get(); }

void Slider::SetHandleRect(RectTransform* a_rect) {
    m_handleRect.Reset(a_rect);
    UpdateVisuals();
}

// The handle's parent is the track; a slider with only a fill uses the fill's parent, and one with
// neither ignores drags.
RectTransform* Slider::clickRect() const {
    if (RectTransform* c = ParentRect(m_handleRect.Get())) return c;
    return ParentRect(m_fillRect.Get());
}

void Slider::SetDirection(Direction a_d) {
    m_direction = a_d;
    UpdateVisuals();
}

// Storing the value again fits it to the new limits for good: 2 becomes 5 when the minimum rises
// to 5, and stays 5 when it falls back.
void Slider::SetMinValue(float a_f) {
    m_fMinValue = a_f;
    Set(m_fValue, true);
}

void Slider::SetMaxValue(float a_f) {
    m_fMaxValue = a_f;
    Set(m_fValue, true);
}

void Slider::SetWholeNumbers(bool a_b) {
    m_bWholeNumbers = a_b;
    Set(m_fValue, true);
}

float Slider::Clamped(float a_f) const {
    // The limits may be given in falling order, but std::clamp needs the lower one first.
    const float lo = std::min(m_fMinValue, m_fMaxValue), hi = std::max(m_fMinValue, m_fMaxValue);
    float v = std::clamp(a_f, lo, hi);
    if (m_bWholeNumbers) v = std::round(v);
    return v;
}

float Slider::value() const { return Clamped(m_fValue); }
void Slider::SetValue(float a_f) { Set(a_f, true); }
void Slider::SetValueWithoutNotify(float a_f) { Set(a_f, false); }

float Slider::normalizedValue() const {
    // Equal limits would divide by 0. Falling limits work: from 10 to 0 the value 7 gives -3 / -10
    // = 0.3.
    if (m_fMaxValue == m_fMinValue) return 0;
    return Clamp01((value() - m_fMinValue) / (m_fMaxValue - m_fMinValue));
}

void Slider::SetNormalizedValue(float a_f) { SetValue(Lerp(m_fMinValue, m_fMaxValue, Clamp01(a_f))); }

// Unlike the bar, the slider stores the clamped and rounded value, so the original input is not
// kept.
void Slider::Set(float a_f, bool a_bNotify) {
    const float before = value();
    m_fValue = Clamped(a_f);
    UpdateVisuals();
    if (a_bNotify && m_fValue != before) m_onValueChanged.Invoke(m_fValue);
}

void Slider::UpdateVisuals() {
    const float nv = normalizedValue();
    if (RectTransform* fill = m_fillRect.Get()) {
        if (reversed()) {
            SetAnchors(*fill, axis(), 1 - nv, 1);
        } else {
            SetAnchors(*fill, axis(), 0, nv);
        }
    }
    if (RectTransform* handle = m_handleRect.Get()) {
        const float at = reversed() ? 1 - nv : nv;
        // Both anchors meet in one point, so the handle's length along the axis comes from its
        // sizeDelta alone.
        SetAnchors(*handle, axis(), at, at);
    }
}

void Slider::UpdateDrag(Vec2 a_screen) {
    RectTransform* click = clickRect();
    if (!click) return;
    Vec2 local;
    if (!click->ScreenPointToLocalPoint(a_screen, local)) return;
    const Rect r = click->rect();
    const float length = Axis(r.size(), axis());
    if (length <= 0) return;
    // Distance from the track's start as a share of its length: a track starting at -100 and 200
    // long, pressed at 20, gives 120 / 200 = 0.6.
    const float v =
        Clamp01((Axis(local, axis()) - Axis(Vec2{r.x, r.y}, axis()) - Axis(m_offset, axis())) / length);
    SetNormalizedValue(reversed() ? 1 - v : v);
}

void Slider::OnPointerDown(PointerEventData& a_data) {
    Selectable::OnPointerDown(a_data);
    if (!IsInteractable() || a_data.button != PointerEventData::Button::Left) return;
    // Must precede UpdateDrag, which would otherwise subtract the grab point of an earlier press.
    m_offset = {};
    RectTransform* handle = m_handleRect.Get();
    Vec2 local;
    if (handle && handle->ContainsScreenPoint(a_data.position) &&
        handle->ScreenPointToLocalPoint(a_data.position, local)) {
        m_offset = local - handle->rect().center();  // grabbing the handle does not make it jump
    } else {
        UpdateDrag(a_data.position);
    }
}

void Slider::OnDrag(PointerEventData& a_data) {
    if (!IsInteractable() || a_data.button != PointerEventData::Button::Left) return;
    UpdateDrag(a_data.position);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

void Slider::DescribeKind(KindBuilder<Slider>& a_b) {
    a_b.Base<Selectable>()
        .Field("fillRect", &Slider::m_fillRect)
        .Field("handleRect", &Slider::m_handleRect)
        .Field("direction", &Slider::m_direction)
        .Field("minValue", &Slider::m_fMinValue)
        .Field("maxValue", &Slider::m_fMaxValue)
        .Field("wholeNumbers", &Slider::m_bWholeNumbers)
        .Field("value", &Slider::m_fValue)
        .Field("onValueChanged", &Slider::m_onValueChanged)
        .Method("SetValue", &Slider::SetValue);
}

}  // namespace vesko::engine
