/*
 * Builds a row of wheels from templates and ties each one by its column index to that column's
 * texts and start entry. Init fills three vectors of equal length, the columns, the wheels and the
 * standing entries, and the other methods rely on one index fitting all three. What the user
 * selects stays on the wheels until UpdateData writes it into the columns. ScrollTo also notes its
 * target, so that the scroll Init has left for later ends at the same entry.
 */
#include "framework/ui/pickers/MassiveScrollPicker.h"

#include <algorithm>
#include <memory>

#include "framework/core/dispatch/HProcManager.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/PickerScrollRect.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/StringPickerItem.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

using engine::Object;
using engine::PickerScrollRect;
using engine::Ref;

namespace {

// In m_standIndex: not turned by ScrollTo, so the column's entry counts.
constexpr int kFollowColumn = -1;

// The scale is set to 1 after parenting, so the copy is sized by its new parent alone, whatever
// scale the template had.
Object* CopyUnder(const Object& a_template, Object* a_parent) {
    Object* copy = Object::Instantiate(a_template, a_parent);
    copy->SetLocalScale({1, 1, 1});
    return copy;
}

}  // namespace

void MassiveScrollPicker::Init(const PopupScrollPicker::ColumnItems& a_columnItems) {
    m_columnItems = a_columnItems;
    // Sized for every column before any wheel exists: a null column, or one whose template has no
    // wheel, keeps an empty slot and the later indices still fit.
    _PickerScrollRect.assign(m_columnItems.size(), {});
    m_standIndex.assign(m_columnItems.size(), kFollowColumn);
    Object* layout = _ColumnLayout ? &_ColumnLayout->object() : nullptr;
    // The unit template is not required here; without it the labels are left out. After this
    // return the wheel slots are empty, so UpdateData and ScrollTo change nothing.
    if (!layout || !_ColumnItem || !_ItemSource) {
        engine::Log::Error("MassiveScrollPicker: the column row or a template is not set; no wheel is shown");
        return;
    }
    Ref<MassiveScrollPicker> self(this);
    for (size_t i = 0; i < m_columnItems.size(); ++i) {
        const std::shared_ptr<PopupScrollPicker::ColumnItem> column = m_columnItems[i];
        if (!column) continue;
        const int count = static_cast<int>(column->ListItems.size());
        // The lower bound is applied first: with 5 entries 9 becomes 4 and -3 becomes 0, while
        // with none the result is -1. std::clamp could not take that empty range.
        column->SelectedIndex = std::min(std::max(column->SelectedIndex, 0), count - 1);

        Object* copy = CopyUnder(*_ColumnItem, layout);
        copy->SetActive(true);
        PickerScrollRect* wheel = copy->GetComponentInChildren<PickerScrollRect>(true);
        if (wheel) {
            _PickerScrollRect[i].Reset(wheel);
            const int columnIndex = static_cast<int>(i);
            // The listener passes on the column, not the entry, and holds the picker by Ref
            // because the wheel may outlast it.
            wheel->onSelectItem().AddListener([self, columnIndex](int) {
                if (MassiveScrollPicker* picker = self.Get()) picker->OnSelectItem(columnIndex);
            });

            // Each wheel needs its own source, since the column index is stored in the source's
            // item and a shared one would keep just the last column's.
            Object* source = CopyUnder(*_ItemSource, _ItemSource->parent());
            if (auto* item = source->GetComponentInChildren<engine::StringPickerItem>(true))
                item->ColumnIndex = columnIndex;
            wheel->SetItemSource(source);
            wheel->SetItemCount(count);
            wheel->SetInitialIndex(column->SelectedIndex);
            if (Navigation* nav = Navigation::current()) nav->AddFrameCheckerItem(&wheel->object());

            // Scrolls again once the row has been laid out, to where the column says by then, or where
            // ScrollTo has turned the wheel meanwhile.
            Ref<PickerScrollRect> weakWheel(wheel);
            // Capturing the column itself keeps it alive, so the start entry can be read even if
            // the picker is gone or has been given other columns.
            HProcManager::RunNextFrameOnMainThread(
                [self, weakWheel, column, i] {
                    PickerScrollRect* w = weakWheel.Get();
                    if (!w || w->IsDestroyed()) return;
                    MassiveScrollPicker* picker = self.Get();
                    // The size is checked again because another Init may have left fewer columns
                    // by now.
                    const bool turned =
                        picker && i < picker->m_standIndex.size() && picker->m_standIndex[i] != kFollowColumn;
                    w->ScrollToIndexImmediately(turned ? picker->m_standIndex[i] : column->SelectedIndex);
                },
                2, "none");
        } else {
            engine::Log::Error("MassiveScrollPicker: the column template holds no wheel");
        }

        // Stands outside the wheel branch, so a column that got no wheel still shows its unit.
        if (!column->UnitString.empty() && _ColumnUnit) {
            Object* unit = CopyUnder(*_ColumnUnit, layout);
            unit->SetActive(true);
            if (auto* text = unit->GetComponentInChildren<engine::Text>(true))
                text->SetText(column->UnitString);
        }
    }
}

void MassiveScrollPicker::UpdateData() {
    if (m_columnItems.empty() || _PickerScrollRect.empty()) return;
    for (size_t i = 0; i < m_columnItems.size() && i < _PickerScrollRect.size(); ++i) {
        PickerScrollRect* wheel = _PickerScrollRect[i].Get();
        // The columns are shared objects, so whoever passed them to Init sees the new index as
        // well.
        if (wheel && m_columnItems[i]) m_columnItems[i]->SelectedIndex = wheel->lastSelectedIndex();
    }
}

void MassiveScrollPicker::ScrollTo(size_t a_nColumn, int a_nIndex) {
    if (a_nColumn >= _PickerScrollRect.size()) return;
    PickerScrollRect* wheel = _PickerScrollRect[a_nColumn].Get();
    if (!wheel || wheel->itemCount() <= 0) return;
    // The count was found positive above, so the range is valid: with 5 entries, 7 becomes 4.
    const int index = std::clamp(a_nIndex, 0, wheel->itemCount() - 1);
    // From here on the pending scroll of Init takes this entry instead of the column's start
    // entry.
    m_standIndex[a_nColumn] = index;
    wheel->ScrollToIndexImmediately(index);
}

std::string MassiveScrollPicker::GetText(int a_nColumnIndex, int a_nIndex) {
    // Both indices are checked as int before the casts; a negative one would turn into a huge
    // size_t.
    if (a_nColumnIndex < 0 || a_nColumnIndex >= static_cast<int>(m_columnItems.size())) return {};
    const auto& column = m_columnItems[static_cast<size_t>(a_nColumnIndex)];
    if (!column || a_nIndex < 0 || a_nIndex >= static_cast<int>(column->ListItems.size())) return {};
    return column->ListItems[static_cast<size_t>(a_nIndex)];
}

VESKO_COMPONENT(MassiveScrollPicker, .Base<engine::StringPicker>()
                                         .Field("_ColumnItem", &MassiveScrollPicker::_ColumnItem)
                                         .Field("_ColumnUnit", &MassiveScrollPicker::_ColumnUnit)
                                         .Field("_ItemSource", &MassiveScrollPicker::_ItemSource)
                                         .Field("_ColumnLayout", &MassiveScrollPicker::_ColumnLayout)
                                         .Method("UpdateData", &MassiveScrollPicker::UpdateData));

}  // namespace vesko
