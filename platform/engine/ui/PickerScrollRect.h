#pragma once

#include <algorithm>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/UIEvent.h"
#include "platform/engine/ui/EventHandlers.h"

namespace vesko::engine {

class RectTransform;
class StringPicker;
class StringPickerItem;
template <class T>
class KindBuilder;
template <class T>
class PostLayoutSystem;

// One wheel of a picker: a vertical list of entries that always comes to rest with one entry in its middle,
// the selected one. A drag moves the entries with the finger (a drag of k entry heights moves k entries), a
// flick carries on with inertia, and the wheel then snaps to the entry nearest the middle; pulled past its
// ends it springs back. The mouse wheel turns one entry per step.
//
// Only the entries in view, and ItemMargin more on either side, exist: copies of the item source placed
// below the wheel's own object (which should clip them), recycled as the wheel turns. An entry copy's
// StringPickerItem (when it has one) shows the text the nearest StringPicker above the wheel gives it.
// Entries keep their source's horizontal placement; the wheel sets their height (ItemHeight, or the source's
// own height when that is 0) and their vertical place.
//
// onSelectItem is raised with the index whenever the wheel comes to rest on an entry: when it first lays
// out with entries (at the initial index), after every ScrollToIndexImmediately (even to the same index),
// when a drag, a flick or the mouse wheel has snapped, and when a new entry count moves a wheel at rest.
// lastSelectedIndex() is updated before. The movement runs after the layout pass, on the unscaled frame time.
class PickerScrollRect : public Component,
                         public InitializePotentialDragHandler,
                         public BeginDragHandler,
                         public DragHandler,
                         public EndDragHandler,
                         public ScrollHandler {
public:
    using SelectEvent = UIEvent<int>;

    // Below this speed, in entries per second, inertia gives way to the snap.
    static constexpr float kSnapSpeed = 3.f;

    PickerScrollRect() = default;
    // A copy takes the settings and the persistent listeners, never the entries or the movement.
    PickerScrollRect(const PickerScrollRect& a_other);
    PickerScrollRect& operator=(const PickerScrollRect&) = delete;

    int itemCount() const { return m_nItemCount; }
    // Rebuilds the entries; the position is clamped into the new range. With no entries left the wheel
    // selects nothing (lastSelectedIndex -1) and lays out anew, at the initial index, once it has some.
    void SetItemCount(int a_nCount);
    Object* itemSource() const { return m_ItemSource.Get(); }
    void SetItemSource(Object* a_source);
    int initialIndex() const { return m_nInitialIndex; }
    // Where the wheel sits when it first lays out (clamped then).
    void SetInitialIndex(int a_nIndex) { m_nInitialIndex = a_nIndex; }
    // Clamped into the entries; moves at once, stops any drag or inertia and selects. Nothing without
    // entries.
    void ScrollToIndexImmediately(int a_nIndex);
    // -1 until an entry was selected.
    int lastSelectedIndex() const { return m_nLastSelectedIndex; }
    // Dragged, carried on or snapping.
    bool IsMoving() const;
    SelectEvent& onSelectItem() { return m_OnSelectItem; }

    float itemHeight() const;
    void SetItemHeight(float a_f) { m_fItemHeight = a_f; }
    int itemMargin() const { return std::max(0, m_nItemMargin); }
    void SetItemMargin(int a_n) { m_nItemMargin = a_n < 0 ? 0 : a_n; }
    float decelerationRate() const { return m_fDecelerationRate; }
    void SetDecelerationRate(float a_f) { m_fDecelerationRate = a_f; }
    float elasticity() const { return m_fElasticity; }
    void SetElasticity(float a_f) { m_fElasticity = a_f; }

    // The position in entries: the index of the entry in the middle, fractional while moving.
    float position() const { return m_fPosition; }
    // Entries per second.
    float velocity() const { return m_fVelocity; }
    bool dragging() const { return m_bDragging; }
    // The live entry copies, in no particular order (spare copies are inactive and not listed).
    std::vector<StringPickerItem*> VisibleItems() const;
    // Every entry asks for its text again.
    void RefreshTexts();

    void OnInitializePotentialDrag(PointerEventData& a_data) override;
    void OnBeginDrag(PointerEventData& a_data) override;
    void OnDrag(PointerEventData& a_data) override;
    void OnEndDrag(PointerEventData& a_data) override;
    void OnScroll(PointerEventData& a_data) override;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void DescribeKind(KindBuilder<PickerScrollRect>& a_b);

private:
    friend class PostLayoutSystem<PickerScrollRect>;

    struct Entry {
        Ref<Object> object;
        int index = -1;  // -1: spare
    };

    void PostLayoutStep();
    void Move(float a_fDeltaTime);
    // Comes to rest on the entry; false when a listener destroyed the wheel.
    bool Select(int a_nIndex);
    float MaxPosition() const { return static_cast<float>(m_nItemCount - 1); }
    float ViewHeight() const;
    StringPicker* Picker() const;
    // Makes the entries in view exist, recycles the others and places them all.
    void LayOutEntries();
    void ShowEntry(Entry& a_entry, int a_nIndex, StringPicker* a_picker);
    void DropEntries();

    int m_nItemCount = 0;
    Ref<Object> m_ItemSource;
    int m_nInitialIndex = 0;
    float m_fItemHeight = 0;
    int m_nItemMargin = 1;
    float m_fDecelerationRate = 0.135f;
    float m_fElasticity = 0.1f;
    SelectEvent m_OnSelectItem;

    // Movement and entries, never copied.
    bool m_bLaidOut = false;
    bool m_bResting = true;
    float m_fPosition = 0;
    float m_fVelocity = 0;
    float m_fPrevPosition = 0;
    bool m_bDragging = false;
    float m_fDragStartCursor = 0;
    float m_fDragStartPosition = 0;
    int m_nLastSelectedIndex = -1;
    std::vector<Entry> m_entries;
    bool m_bTextsDirty = true;
    // What the entries were last placed for, so that a still wheel leaves them alone.
    float m_fShownPosition = -1;
    float m_fShownViewHeight = -1;
    float m_fShownItemHeight = -1;
};

}  // namespace vesko::engine
