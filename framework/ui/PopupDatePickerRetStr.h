#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "framework/core/DateTime.h"
#include "framework/core/HParams.h"
#include "framework/core/HRunnable.h"
#include "framework/ui/DatePickerSetUp.h"
#include "framework/ui/HDicObject.h"
#include "platform/engine/Ref.h"

namespace vesko {

class HPopup;
class MassiveDatePicker;
class MassiveTimePicker;
class ToggleButton;

// The date picker that answers with text and lets the user mark the year, the month or the day as not
// known: a switch per part hides that part's wheel while it is on, and the part answers as 0
// ("0-00-15", "2019-00-00 08:30:00"). A start text that carries 0 for a part offers and switches on that
// part's switch, so confirming it unchanged answers the same text. The rest is the wheel popup's behaviour.
class PopupDatePickerRetStr : public HDicObject {
public:
    enum class PickerType : int32_t { DATE = 0, TIME = 1, DATE_TIME = 2 };
    enum class ResultCode : int { OK = 0, Cancel = 1 };
    using CallbackResult = HRunnable::FuncT<ResultCode, std::string>;

    static constexpr const char* kDefaultNotKnowYear = "Not Know Year";
    static constexpr const char* kDefaultNotKnowMonth = "Not Know Month";
    static constexpr const char* kDefaultNotKnowDay = "Not Know Day";

    engine::Ref<HPopup> ViewComponent;
    // The answer, computed at OK or Cancel; "" while the type edits nothing.
    std::string SelDate;
    HParams Params;
    CallbackResult m_cb;
    PickerType m_pickerType = PickerType::DATE_TIME;
    engine::Ref<MassiveDatePicker> m_pickerDate;
    engine::Ref<MassiveTimePicker> m_pickerTime;
    DateTime m_selDateTime;

    PopupDatePickerRetStr() = default;
    PopupDatePickerRetStr(const PopupDatePickerRetStr& a_other)
        : HDicObject(a_other), ViewComponent(a_other.ViewComponent) {}

    void OnInit();
    void UpdateSelDate();
    void OnBtnOK() { Answer(ResultCode::OK); }
    void OnBtnCancel() { Answer(ResultCode::Cancel); }
    bool OnBtnEscape();
    bool IsAnswered() const { return m_bAnswered; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // Year, month, day.
    static constexpr int kParts = 3;

    void ReadBag();
    void Answer(ResultCode a_code);
    void SetUpSwitches(const std::array<bool, kParts>& a_offered, const std::array<bool, kParts>& a_unknown);
    bool IsSwitchedOn(int a_nPart) const;

    std::array<engine::Ref<ToggleButton>, kParts> m_switches;
    date_picker::FrameRateHold m_frameRate;
    bool m_bBagRead = false;
    bool m_bAnswered = false;
};

}  // namespace vesko
