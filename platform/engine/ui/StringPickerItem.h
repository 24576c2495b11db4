#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace vesko::engine {

template <class T>
class KindBuilder;
class StringPicker;

// One entry of a wheel, on the root of the wheel's entry template. The wheel tells each copy which entry it
// stands for; the copy shows, in the first text on or below it, what the nearest string picker above the
// wheel answers for (ColumnIndex, entry index).
class StringPickerItem : public Component {
public:
    int ColumnIndex = 0;

    StringPickerItem() = default;
    // A copy is an entry template again: it keeps the column, not the entry.
    StringPickerItem(const StringPickerItem& a_other)
        : Component(a_other), ColumnIndex(a_other.ColumnIndex) {}

    // -1 for a template or a spare copy.
    int index() const { return m_nIndex; }
    // Stands for that entry and asks the picker for its text ("" without a picker).
    void Show(int a_nIndex, StringPicker* a_picker);
    // The text shown, "" without a text below.
    std::string text() const;

    static void DescribeKind(KindBuilder<StringPickerItem>& a_b);

private:
    int m_nIndex = -1;
};

}  // namespace vesko::engine
