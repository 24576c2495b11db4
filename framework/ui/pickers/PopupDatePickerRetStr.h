#pragma once

#include <array>
#include <string>

#include "framework/ui/pickers/DatePickerBase.h"
#include "platform/engine/Ref.h"

namespace vesko {

class ToggleButton;

// The date picker that answers with text and lets the user mark the year, the month or the day as not
// known: a switch per part hides that part's wheel while it is on, and the part answers as 0
// ("0-00-15", "2019-00-00 08:30:00"). A start text that carries 0 for a part offers and switches on that
// part's switch, so confirming it unchanged answers the same text. The rest is the wheel popup's behaviour.
class PopupDatePickerRetStr : public DatePickerBase<PopupDatePickerRetStr, std::string> {
public:
    static constexpr const char* kDefaultNotKnowYear = "Not Know Year";
    static constexpr const char* kDefaultNotKnowMonth = "Not Know Month";
    static constexpr const char* kDefaultNotKnowDay = "Not Know Day";

    PopupDatePickerRetStr() = default;
    PopupDatePickerRetStr(const PopupDatePickerRetStr& a_other) : DatePickerBase(a_other) {}

    void OnInit();
    // "" while the type edits nothing.
    void UpdateSelDate();

private:
    // Year, month, day.
    static constexpr int kParts = 3;

    void SetUpSwitches(const std::array<bool, kParts>& a_offered, const std::array<bool, kParts>& a_unknown);
    bool IsSwitchedOn(int a_nPart) const;

    std::array<engine::Ref<ToggleButton>, kParts> m_switches;
};

}  // namespace vesko
