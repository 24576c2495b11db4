/*
 * Turns drags, flicks and mouse wheel steps into a fractional position counted in entries, and
 * keeps enough copies of a source object to cover the view around it. The pointer handlers change
 * only the movement state; PostLayoutStep then measures the drag speed or advances inertia and
 * snap, and LayOutEntries places the copies. Coming to rest goes through Select, which raises its
 * event after the state and the copies are settled, because a listener may change or destroy the
 * wheel. Until m_bLaidOut is set, drags and wheel steps have no effect.
 */
#include "platform/engine/ui/PickerScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/PostLayoutSystem.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/ScrollGeometry.h"
#include "platform/engine/ui/StringPicker.h"
#include "platform/engine/ui/StringPickerItem.h"

namespace vesko::engine {

namespace {

// Nearer than this to its entry, in entries, the snap is over.
constexpr float kRestDistance = 0.001f;

bool IsLeft(const PointerEventData& a_data) { return a_data.button == PointerEventData::Button::Left; }

}  // namespace

PickerScrollRect::PickerScrollRect(const PickerScrollRect& a_other)
    : Component(a_other),
      m_nItemCount(a_other.m_nItemCount),
      m_ItemSource(a_other.m_ItemSource),
      m_nInitialIndex(a_other.m_nInitialIndex),
      m_fItemHeight(a_other.m_fItemHeight),
      m_nItemMargin(a_other.m_nItemMargin),
      m_fDecelerationRate(a_other.m_fDecelerationRate),
      m_fElasticity(a_other.m_fElasticity),
      m_OnSelectItem(a_other.m_OnSelectItem) {}

void PickerScrollRect::OnEnable() { PostLayoutSystem<PickerScrollRect>::Add(this); }

void PickerScrollRect::OnDisable() {
    PostLayoutSystem<PickerScrollRect>::Remove(this);
    // m_bResting is left as it is, so a wheel disabled in mid-turn still snaps and selects once it
    // is enabled again.
    m_bDragging = false;
    m_fVelocity = 0;
}

void PickerScrollRect::OnDestroy() {
    // Entries below a destroyed object go with it; only those of a wheel removed on its own are left.
    for (Entry& e : m_entries)
        if (e.object && !e.object->IsDestroyPending()) Object::Destroy(e.object.Get());
    m_entries.clear();
}

// Gives 0 when no height is set and the source is missing or has no rectangle. LayOutEntries then
// shows nothing and a drag does not begin.
float PickerScrollRect::itemHeight() const {
    if (m_fItemHeight > 0) return m_fItemHeight;
    const Object* source = m_ItemSource.Get();
    const RectTransform* rt = source ? RectTransform::Of(*source) : nullptr;
    return rt ? rt->rect().height : 0.f;
}

float PickerScrollRect::ViewHeight() const {
    const RectTransform* rt = RectTransform::Of(object());
    return rt ? rt->rect().height : 0.f;
}

StringPicker* PickerScrollRect::Picker() const { return object().GetComponentInParent<StringPicker>(); }

bool PickerScrollRect::IsMoving() const { return m_bLaidOut && (m_bDragging || !m_bResting); }

void PickerScrollRect::SetItemCount(int a_nCount) {
    m_nItemCount = std::max(0, a_nCount);
    // Needed even for an equal count: other texts may stand behind the same indices, and
    // LayOutEntries would otherwise leave a still wheel alone.
    m_bTextsDirty = true;
    if (m_nItemCount == 0) {
        m_bLaidOut = false;
        m_bDragging = false;
        m_bResting = true;
        m_fPosition = m_fVelocity = 0;
        m_nLastSelectedIndex = -1;
        // With nothing to show the range is 0 to -1, so this turns the live copies into inactive
        // spares, kept for later entries.
        LayOutEntries();
        return;
    }
    if (!m_bLaidOut) return;
    // Going from 10 entries to 5 moves position 9 to 4. The start of a running drag is clamped as
    // well, because OnDrag computes from it.
    m_fPosition = std::clamp(m_fPosition, 0.f, MaxPosition());
    m_fDragStartPosition = std::clamp(m_fDragStartPosition, 0.f, MaxPosition());
    LayOutEntries();
    // A wheel at rest takes no further movement step, so a shifted entry has to be selected here.
    if (m_bResting && !m_bDragging) {
        const int index = static_cast<int>(std::lround(m_fPosition));
        if (index != m_nLastSelectedIndex) Select(index);
    } else if (m_nLastSelectedIndex > m_nItemCount - 1) {
        // While the wheel moves no event is raised; the index is only kept in range until the snap
        // selects.
        m_nLastSelectedIndex = m_nItemCount - 1;
    }
}

void PickerScrollRect::SetItemSource(Object* a_source) {
    // The copies stem from the old source and cannot be reused for the new one.
    DropEntries();
    m_ItemSource.Reset(a_source);
    LayOutEntries();
}

void PickerScrollRect::ScrollToIndexImmediately(int a_nIndex) {
    if (m_nItemCount <= 0) return;
    const int index = std::clamp(a_nIndex, 0, m_nItemCount - 1);
    // Keeps the first PostLayoutStep from replacing this position with the initial index.
    m_bLaidOut = true;
    m_bDragging = false;
    m_fPosition = m_fPrevPosition = static_cast<float>(index);
    m_fVelocity = 0;
    LayOutEntries();
    Select(index);
}

bool PickerScrollRect::Select(int a_nIndex) {
    // Resting state and index are set before the event, so that a listener reading them sees the
    // new selection.
    m_bResting = true;
    m_nLastSelectedIndex = a_nIndex;
    // After the event this object may be gone. The reference is tested first, so no member is
    // touched in that case.
    Ref<PickerScrollRect> self(this);
    m_OnSelectItem.Invoke(a_nIndex);
    return self.Get() != nullptr && !IsDestroyed();
}

void PickerScrollRect::RefreshTexts() {
    m_bTextsDirty = true;
    LayOutEntries();
}

void PickerScrollRect::PostLayoutStep() {
    Engine* e = Engine::current();
    if (!e) return;
    // The count is also a registered field, which bypasses the lower bound in SetItemCount.
    if (m_nItemCount < 0) m_nItemCount = 0;
    if (!m_bLaidOut) {
        if (m_nItemCount == 0) return;
        m_bLaidOut = true;
        // An initial index of 12 with 5 entries becomes 4. The copies are placed before Select,
        // and the step ends right after it because a listener may have destroyed the wheel.
        const int index = std::clamp(m_nInitialIndex, 0, m_nItemCount - 1);
        m_fPosition = m_fPrevPosition = static_cast<float>(index);
        m_fVelocity = 0;
        LayOutEntries();
        Select(index);
        return;
    }
    const float dt = static_cast<float>(e->unscaledDeltaTime());
    // OnDrag sets the position; only the speed is measured here, to be carried on after release.
    // Moving 0.2 entries in 0.02 seconds feeds 10 entries per second into the tracking.
    if (m_bDragging) {
        // A frame without time tells nothing about the speed (and would divide by zero).
        if (dt > 0)
            m_fVelocity = scroll::TrackVelocity(m_fVelocity, (m_fPosition - m_fPrevPosition) / dt, dt);
    } else if (!m_bResting) {
        Move(dt);
    }
    // Move may end in Select, whose listener can destroy the wheel or empty it through
    // SetItemCount.
    if (IsDestroyed() || !m_bLaidOut) return;
    m_fPrevPosition = m_fPosition;
    LayOutEntries();
}

void PickerScrollRect::Move(float a_fDeltaTime) {
    const float max = MaxPosition();
    float target = 0;
    // Past an end the spring comes first, whatever the speed: with 5 entries, 4.6 heads back to 4.
    if (m_fPosition < 0 || m_fPosition > max) {
        target = std::clamp(m_fPosition, 0.f, max);
    } else if (std::fabs(m_fVelocity) > kSnapSpeed) {
        // Inertia may carry the position past an end; the next step then takes the branch above.
        m_fVelocity = scroll::Decelerate(m_fVelocity, m_fDecelerationRate, a_fDeltaTime, 0.f);
        m_fPosition += m_fVelocity * a_fDeltaTime;
        return;
    } else {
        // Slow enough to snap: 2.4 goes to 2 and 2.6 to 3.
        target = std::round(m_fPosition);
    }
    // The velocity left by inertia goes into the damping, so the snap starts at the wheel's
    // current speed.
    m_fPosition = scroll::SmoothDamp(m_fPosition, target, m_fVelocity, m_fElasticity, a_fDeltaTime);
    if (std::fabs(m_fPosition - target) >= kRestDistance) return;
    // The exact whole number is stored: 2.9995 is within the rest distance of 3 and becomes 3,
    // while 2.998 keeps moving for another step.
    m_fPosition = target;
    m_fVelocity = 0;
    LayOutEntries();
    Select(static_cast<int>(target));
}

void PickerScrollRect::ShowEntry(Entry& a_entry, int a_nIndex, StringPicker* a_picker) {
    a_entry.index = a_nIndex;
    if (StringPickerItem* item = a_entry.object->GetComponent<StringPickerItem>())
        item->Show(a_nIndex, a_picker);
}

void PickerScrollRect::LayOutEntries() {
    // Copies destroyed elsewhere are dropped first, since the loops below use the objects without
    // checking them.
    std::erase_if(m_entries, [](const Entry& e) { return !e.object || e.object->IsDestroyPending(); });
    Object* source = m_ItemSource.Get();
    const float h = itemHeight();
    const bool shown = source && m_bLaidOut && m_nItemCount > 0 && h > 0;
    const float viewHeight = ViewHeight();
    // Taken only when entries are shown; otherwise the code below has to put the live copies away.
    if (shown && !m_bTextsDirty && m_fPosition == m_fShownPosition && viewHeight == m_fShownViewHeight &&
        h == m_fShownItemHeight)
        return;
    m_fShownPosition = m_fPosition;
    m_fShownViewHeight = viewHeight;
    m_fShownItemHeight = h;
    int first = 0, last = -1;
    if (shown) {
        // Half the view, in entries. A view of 200 with entries of 40 gives 2.5, so position 5
        // with a margin of 1 covers 1 to 9 before the cut to the existing entries.
        const float half = viewHeight / (2 * h);
        first = std::max(0, static_cast<int>(std::floor(m_fPosition - half)) - itemMargin());
        last = std::min(m_nItemCount - 1, static_cast<int>(std::ceil(m_fPosition + half)) + itemMargin());
    }
    // Copies that left the range become spares before the missing indices are filled, so that they
    // are reused before new ones are made.
    for (Entry& e : m_entries) {
        if (e.index >= 0 && (e.index < first || e.index > last)) {
            e.index = -1;
            e.object->SetActive(false);
        }
    }
    StringPicker* picker = shown ? Picker() : nullptr;
    // Refreshes the copies that stay in range; those filled below get their text from ShowEntry
    // anyway.
    if (m_bTextsDirty) {
        for (Entry& e : m_entries)
            if (e.index >= 0) ShowEntry(e, e.index, picker);
        m_bTextsDirty = false;
    }
    for (int index = first; index <= last; ++index) {
        const bool present = std::any_of(m_entries.begin(), m_entries.end(),
                                         [index](const Entry& e) { return e.index == index; });
        if (present) continue;
        auto spare =
            std::find_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.index < 0; });
        // The list grows only when no spare is left, so its size settles at the widest range
        // needed.
        if (spare == m_entries.end()) {
            Object* copy = Object::Instantiate(*source, &object());
            RectTransform* rt = RectTransform::Ensure(*copy);
            // Vertical anchors and pivot go to the middle, so that a vertical position of 0 is the
            // wheel's centre line.
            rt->Set({rt->anchorMin().x, .5f}, {rt->anchorMax().x, .5f}, {rt->pivot().x, .5f},
                    {rt->anchoredPosition().x, 0}, {rt->sizeDelta().x, h});
            m_entries.push_back({Ref<Object>(copy), -1});
            // push_back may move the storage, so the iterator is taken anew.
            spare = m_entries.end() - 1;
        }
        spare->object->SetActive(true);
        ShowEntry(*spare, index, picker);
    }
    for (Entry& e : m_entries) {
        if (e.index < 0) continue;
        RectTransform* rt = RectTransform::Ensure(*e.object);
        if (rt->sizeDelta().y != h) rt->SetSizeDelta({rt->sizeDelta().x, h});
        // At position 5 with a height of 40, entry 6 lies at -40, below the middle, and entry 4 at
        // 40, above it.
        rt->SetAnchoredPosition({rt->anchoredPosition().x, (m_fPosition - static_cast<float>(e.index)) * h});
    }
}

void PickerScrollRect::DropEntries() {
    for (Entry& e : m_entries) {
        if (!e.object) continue;
        // Hides the copy at once, even if its destruction is still pending.
        e.object->SetActive(false);
        Object::Destroy(e.object.Get());
    }
    m_entries.clear();
    // Otherwise an unchanged position would make the next layout return early and leave the wheel
    // without copies.
    m_bTextsDirty = true;
}

std::vector<StringPickerItem*> PickerScrollRect::VisibleItems() const {
    std::vector<StringPickerItem*> out;
    for (const Entry& e : m_entries)
        if (e.index >= 0 && e.object && !e.object->IsDestroyPending())
            if (StringPickerItem* item = e.object->GetComponent<StringPickerItem>()) out.push_back(item);
    return out;
}

void PickerScrollRect::OnInitializePotentialDrag(PointerEventData& a_data) {
    // A finger on a turning wheel stops it.
    if (IsLeft(a_data)) m_fVelocity = 0;
}

void PickerScrollRect::OnBeginDrag(PointerEventData& a_data) {
    if (!IsLeft(a_data) || !isActiveAndEnabled() || !m_bLaidOut || itemHeight() <= 0) return;
    const RectTransform* view = RectTransform::Of(object());
    Vec2 local{};
    // From the press on, so that the entries stay under the finger rather than lag by the drag threshold.
    if (!view || !view->ScreenPointToLocalPoint(a_data.pressPosition, local)) return;
    m_fDragStartCursor = local.y;
    // Equal start and previous positions make the first speed sample cover only movement of this
    // drag.
    m_fDragStartPosition = m_fPrevPosition = m_fPosition;
    m_fVelocity = 0;
    m_bDragging = true;
    // Makes the release end in a snap and a selection even when the finger returns to the entry it
    // started on.
    m_bResting = false;
}

// The position is computed from the start of the drag rather than summed from steps, so errors do
// not add up. With entries of 40, a finger 60 higher than at the press takes position 2 to 3.5.
void PickerScrollRect::OnDrag(PointerEventData& a_data) {
    if (!m_bDragging || !IsLeft(a_data) || !isActiveAndEnabled()) return;
    const RectTransform* view = RectTransform::Of(object());
    const float h = itemHeight();
    Vec2 local{};
    if (!view || h <= 0 || !view->ScreenPointToLocalPoint(a_data.position, local)) return;
    // Content follows the finger upwards, which brings the later entries to the middle.
    float position = m_fDragStartPosition + (local.y - m_fDragStartCursor) / h;
    const float max = MaxPosition(), viewHeight = ViewHeight();
    // Past an end the excess is turned into a length, damped against the view height and turned
    // back into entries. With a maximum of 4 and entries of 40, position 4.5 passes 20 to
    // RubberDelta.
    if (position < 0)
        position = -scroll::RubberDelta(-position * h, viewHeight) / h;
    else if (position > max)
        position = max + scroll::RubberDelta((position - max) * h, viewHeight) / h;
    m_fPosition = position;
}

void PickerScrollRect::OnEndDrag(PointerEventData& a_data) {
    // The tracked velocity stays, and the next step goes on from it with inertia, spring or snap.
    if (IsLeft(a_data)) m_bDragging = false;
}

void PickerScrollRect::OnScroll(PointerEventData& a_data) {
    if (!isActiveAndEnabled() || !m_bLaidOut || m_bDragging || m_nItemCount <= 0) return;
    // The wheel turned away from the user is positive, and shows what lies above.
    const float position = std::clamp(m_fPosition - a_data.scrollDelta.y, 0.f, MaxPosition());
    // At an end the step changes nothing, so a resting wheel keeps resting and raises no event.
    if (position == m_fPosition) return;
    // From rest at 3, a step of -1 gives 4, and the next PostLayoutStep finds the wheel on that
    // entry and selects it.
    m_fPosition = position;
    m_fVelocity = 0;
    m_bResting = false;
}

void PickerScrollRect::DescribeKind(KindBuilder<PickerScrollRect>& a_b) {
    a_b.Field("ItemCount", &PickerScrollRect::m_nItemCount)
        .Field("ItemSource", &PickerScrollRect::m_ItemSource)
        .Field("InitialIndex", &PickerScrollRect::m_nInitialIndex)
        .Field("ItemHeight", &PickerScrollRect::m_fItemHeight)
        .Field("ItemMargin", &PickerScrollRect::m_nItemMargin)
        .Field("DecelerationRate", &PickerScrollRect::m_fDecelerationRate)
        .Field("Elasticity", &PickerScrollRect::m_fElasticity)
        .Field("OnSelectItem", &PickerScrollRect::m_OnSelectItem)
        .Method("SetItemCount", &PickerScrollRect::SetItemCount)
        .Method("SetInitialIndex", &PickerScrollRect::SetInitialIndex)
        .Method("ScrollToIndexImmediately", &PickerScrollRect::ScrollToIndexImmediately)
        .Method("RefreshTexts", &PickerScrollRect::RefreshTexts);
}

}  // namespace vesko::engine
