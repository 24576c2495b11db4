#pragma once

#include <cstdint>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HParams.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/pickers/DatePickerSetUp.h"
#include "framework/ui/widgets/HDicObject.h"
#include "platform/engine/Ref.h"

namespace vesko {

class HPopup;
class MassiveDatePicker;
class MassiveTimePicker;

// What the two date picker popups share: a year/month/day wheel set and an hour/minute/AM-PM wheel set,
// alone or together, opened at the start value of the bag; one answer, OK or Cancel, through the callback
// in the bag ("Callback"), after which the popup closes itself. The back key answers Cancel. The flexible
// frame rate is off from the first frame until the answer, or until the picker is destroyed without one.
// Self is the picker, so that each has result, type and callback types of its own; it sets itself up in
// OnInit and computes SelDate, of type Value, in UpdateSelDate.
template <class Self, class Value>
class DatePickerBase : public HDicObject {
public:
    enum class PickerType : int32_t { DATE = 0, TIME = 1, DATE_TIME = 2 };
    enum class ResultCode : int { OK = 0, Cancel = 1 };
    using CallbackResult = HRunnable::FuncT<ResultCode, Value>;

    engine::Ref<HPopup> ViewComponent;
    // The answer, computed at OK or Cancel.
    Value SelDate;
    HParams Params;
    CallbackResult m_cb;
    PickerType m_pickerType = PickerType::DATE_TIME;
    engine::Ref<MassiveDatePicker> m_pickerDate;
    engine::Ref<MassiveTimePicker> m_pickerTime;
    // The value the wheels open at.
    DateTime m_selDateTime;

    DatePickerBase() = default;
    // A copy keeps the container reference; bag and callback come with the push.
    DatePickerBase(const DatePickerBase& a_other)
        : HDicObject(a_other), ViewComponent(a_other.ViewComponent) {}

    void OnBtnOK() { Answer(ResultCode::OK); }
    // The value on the wheels too, with Cancel.
    void OnBtnCancel() { Answer(ResultCode::Cancel); }
    // Cancel; false, so the navigation pops nothing by itself.
    bool OnBtnEscape() {
        OnBtnCancel();
        return false;
    }
    bool IsAnswered() const { return m_bAnswered; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

protected:
    // The start of a set-up: the frame rate held and the bag taken afresh. False once answered.
    bool BeginInit();
    // The buttons and the wheel sets from the bag, opened at m_selDateTime, and OK and Cancel wired.
    void SetUpWheels();
    struct OnWheels {
        DateTime date;
        DateTime time;
    };
    // The date and the time on the wheels; without its wheels (a faulty template, an answer before the first
    // frame) a part keeps the start value.
    OnWheels ValuesOnWheels() const;
    // What Self reads from the bag after it is taken; here nothing.
    void ReadStart() {}

private:
    // The bag read once, also before the first frame, when an answer comes that early.
    void ReadBag();
    void Answer(ResultCode a_code);

    date_picker::FrameRateHold m_frameRate;
    bool m_bBagRead = false;
    bool m_bAnswered = false;
};

}  // namespace vesko
