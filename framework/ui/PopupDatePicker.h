#pragma once

#include <cstdint>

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

// The wheel popup of the date service, beside its popup container: a year/month/day wheel set and an
// hour/minute/AM-PM wheel set, alone or together, opened at the start value of its bag. It answers once,
// OK or Cancel, with the date-time on the wheels (the parts it does not edit, and always the second, come
// from the start value), and closes itself. The flexible frame rate is off from its first frame until it
// answers, or until it is destroyed without answering.
class PopupDatePicker : public HDicObject {
public:
    enum class PickerType : int32_t { DATE = 0, TIME = 1, DATE_TIME = 2 };
    enum class ResultCode : int { OK = 0, Cancel = 1 };
    using CallbackResult = HRunnable::FuncT<ResultCode, DateTime>;

    engine::Ref<HPopup> ViewComponent;
    // The answer, computed at OK or Cancel.
    DateTime SelDate;
    HParams Params;
    CallbackResult m_cb;
    PickerType m_pickerType = PickerType::DATE_TIME;
    engine::Ref<MassiveDatePicker> m_pickerDate;
    engine::Ref<MassiveTimePicker> m_pickerTime;
    // The value the popup was opened with.
    DateTime m_selDateTime;

    PopupDatePicker() = default;
    // A copy keeps the container reference; bag and callback come with the push.
    PopupDatePicker(const PopupDatePicker& a_other)
        : HDicObject(a_other), ViewComponent(a_other.ViewComponent) {}

    void OnInit();
    void UpdateSelDate();
    void OnBtnOK() { Answer(ResultCode::OK); }
    // The value on the wheels too, with Cancel.
    void OnBtnCancel() { Answer(ResultCode::Cancel); }
    // Cancel; false, so the navigation pops nothing by itself.
    bool OnBtnEscape();
    bool IsAnswered() const { return m_bAnswered; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // The callback from the container's bag, also before the first frame.
    void ReadBag();
    void Answer(ResultCode a_code);

    date_picker::FrameRateHold m_frameRate;
    bool m_bBagRead = false;
    bool m_bAnswered = false;
};

}  // namespace vesko
