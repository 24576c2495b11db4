#pragma once

#include <string>
#include <vector>

#include "framework/ui/pickers/PopupScrollPicker.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/StringPicker.h"

namespace vesko {

namespace engine {
class Object;
class PickerScrollRect;
class RectTransform;
}  // namespace engine

// The wheel picker popup's picker: it builds one wheel per column into the row _ColumnLayout, from the
// templates set in the editor (a column holding a wheel, a unit label holding a text, a wheel entry holding
// a StringPickerItem), and answers each entry's text from its column.
class MassiveScrollPicker : public engine::StringPicker {
public:
    // One per column, none where the column template held no wheel; weak, so a destroyed wheel reads none.
    std::vector<engine::Ref<engine::PickerScrollRect>> _PickerScrollRect;
    engine::Ref<engine::Object> _ColumnItem;
    engine::Ref<engine::Object> _ColumnUnit;
    engine::Ref<engine::Object> _ItemSource;
    engine::Ref<engine::RectTransform> _ColumnLayout;
    PopupScrollPicker::ColumnItems m_columnItems;

    MassiveScrollPicker() = default;
    // A copy takes the templates; wheels and columns come with Init.
    MassiveScrollPicker(const MassiveScrollPicker& a_other)
        : engine::StringPicker(a_other),
          _ColumnItem(a_other._ColumnItem),
          _ColumnUnit(a_other._ColumnUnit),
          _ItemSource(a_other._ItemSource),
          _ColumnLayout(a_other._ColumnLayout) {}

    // Builds the row: wheel 1, its unit label (if any), wheel 2, ... Start indices are clamped into their
    // columns and written back (-1 for a column without entries).
    void Init(const PopupScrollPicker::ColumnItems& a_columnItems);
    // Every column that has a wheel takes the wheel's last selected entry.
    void UpdateData();
    // Turns a column's wheel to the entry at once (clamped), also over the later pass of Init that scrolls
    // the wheels again once laid out. The column itself keeps its start entry until UpdateData.
    void ScrollTo(size_t a_nColumn, int a_nIndex);
    // "" outside the columns or their entries.
    std::string GetText(int a_nColumnIndex, int a_nIndex) override;

private:
    // Per column, where the wheel is to stand once laid out.
    std::vector<int> m_standIndex;
};

}  // namespace vesko
