/*
 * Gives the date picker tests a world with the two picker templates set up, plus helpers to work
 * the wheels and to record answers. A test makes a DateWorld, pushes a picker and opens it,
 * collects the wheel pointers with Wheels::Of, moves wheels by index or by finger, and presses a
 * button. Answers then holds what the callback got, as text. The helpers hold plain pointers into
 * the open popup and own nothing.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/data/HString.h"
#include "framework/ui/pickers/MassiveDatePicker.h"
#include "framework/ui/pickers/MassiveTimePicker.h"
#include "framework/ui/pickers/PopupDatePicker.h"
#include "framework/ui/pickers/PopupDatePickerRetStr.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/PickerScrollRect.h"
#include "platform/engine/ui/StringPickerItem.h"
#include "tests/support/framework/TopPopupWorld.h"

namespace vesko::test::ui {

// A navigation with a screen and the packaged date picker templates.
struct DateWorld : TopPopupWorld {
    DateWorld() {
        // The paths must be set before a picker is pushed, as the navigation finds the templates
        // through them.
        nav->_PopupDatePicker.path = "Popup/PopupDatePicker";
        nav->_PopupDatePickerRetStr.path = "Popup/PopupDatePickerRetStr";
        nav->PushView(View("Main"));
        Settle();
    }

    // Turns the wheel by whole entries with the finger, and waits until it rests.
    void DragEntries(PickerScrollRect* a_wheel, int a_nEntries) {
        // The finger travels one entry height per entry. A positive count moves to later entries
        // and a negative one to earlier entries: -1 takes March back to February.
        ui.Drag(ui.ScreenCentreOf(a_wheel->object()),
                {0, a_wheel->itemHeight() * static_cast<float>(a_nEntries)}, 300);
        // The bound turns a wheel that never comes to rest into a failed expectation instead of an
        // endless loop.
        for (int i = 0; i < 500 && a_wheel->IsMoving(); ++i) StepFrame();
        EXPECT_FALSE(a_wheel->IsMoving());
    }
};

// The six wheels of an open picker.
struct Wheels {
    PickerScrollRect* year = nullptr;
    PickerScrollRect* month = nullptr;
    PickerScrollRect* day = nullptr;
    PickerScrollRect* hour = nullptr;
    PickerScrollRect* minute = nullptr;
    PickerScrollRect* ampm = nullptr;

    // A template because both picker scripts have m_pickerDate and m_pickerTime members but are
    // different types.
    template <class Script>
    static Wheels Of(const Script* a_script) {
        Wheels w;
        // A null script gives an empty set without a failure of its own; the caller's check of
        // Complete() catches it.
        if (!a_script) return w;
        if (vesko::MassiveDatePicker* d = a_script->m_pickerDate.Get()) {
            w.year = d->m_YearPickerScrollRect.Get();
            w.month = d->m_MonthPickerScrollRect.Get();
            w.day = d->m_DayPickerScrollRect.Get();
        }
        if (vesko::MassiveTimePicker* t = a_script->m_pickerTime.Get()) {
            w.hour = t->m_HourPickerScrollRect.Get();
            w.minute = t->m_MinutePickerScrollRect.Get();
            w.ampm = t->m_AmPmPickerScrollRect.Get();
        }
        // This function returns a value, so it cannot use a fatal assertion. Callers must assert
        // Complete() before they touch a wheel.
        EXPECT_TRUE(w.year && w.month && w.day && w.hour && w.minute && w.ampm)
            << "the template sets six wheels";
        return w;
    }
    bool Complete() const { return year && month && day && hour && minute && ampm; }
};

// The text the wheel's entry in the middle shows.
inline std::string ShownText(const PickerScrollRect* a_wheel) {
    // The selected entry is found by its index, not by its place among the visible items. If it is
    // not among them the result is a marker that equals no real entry text.
    for (StringPickerItem* item : a_wheel->VisibleItems())
        if (item->index() == a_wheel->lastSelectedIndex()) return item->text();
    return "<none>";
}

// What a date callback received, as text.
template <class Code, class Value>
struct Answers {
    std::vector<Code> codes;
    std::vector<std::string> values;
    std::function<void(Code, Value)> Callback() {
        // The callback keeps a pointer to this object, so do not move or copy the object and
        // expect the answers to follow.
        return [this](Code a_code, Value a_value) {
            codes.push_back(a_code);
            // The branch is chosen at compile time because a string is stored as it is, while a
            // DateTime has to be converted first.
            if constexpr (std::is_same_v<Value, std::string>)
                values.push_back(a_value);
            else
                values.push_back(vesko::HString::ToDateTimeToA(a_value));
        };
    }
};
using DateAnswers = Answers<vesko::PopupDatePicker::ResultCode, vesko::DateTime>;
using TextAnswers = Answers<vesko::PopupDatePickerRetStr::ResultCode, std::string>;

}  // namespace vesko::test::ui
