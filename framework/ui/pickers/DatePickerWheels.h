#pragma once

#include "platform/engine/ui/PickerScrollRect.h"

// How the date and the time wheel sets stand their wheels and read them back.
namespace vesko::date_picker {

// The entry the wheel stands on: the last selected one, or, before its first layout, the one it opens at.
inline int StandingIndex(const engine::PickerScrollRect* a_wheel) {
    if (!a_wheel) return 0;
    const int index = a_wheel->lastSelectedIndex();
    return index >= 0 ? index : a_wheel->initialIndex();
}

// The wheel at the entry now and at its first layout.
inline void OpenAt(engine::PickerScrollRect* a_wheel, int a_nIndex) {
    if (!a_wheel) return;
    a_wheel->SetInitialIndex(a_nIndex);
    a_wheel->ScrollToIndexImmediately(a_nIndex);
}

}  // namespace vesko::date_picker
