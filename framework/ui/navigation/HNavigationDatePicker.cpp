// The navigation's stock date pickers: the phone's own date or time dialog where it can serve, else the
// wheel popups.

#include <string>
#include <utility>

#include "framework/core/data/HParams.h"
#include "framework/core/data/HString.h"
#include "framework/ui/UiHooks.h"
#include "framework/ui/navigation/HNavigation.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/navigation/StockCall.h"
#include "framework/ui/pickers/DatePickerMath.h"
#include "platform/engine/Ref.h"

namespace vesko {

namespace {

// The native dialogs answer a day or an hour and minute; the rest of the answer is the start value's.
DateTime NativeAnswer(bool a_bTime, const DateTime& a_start, const DateTime& a_picked) {
    // Only the day is taken from the dialog here; the clock part comes from the start value, which
    // is why the start is the second argument.
    if (!a_bTime) return date_picker::Combine(a_picked, a_start);
    // A start of 2024-03-05 09:10:45 with 14:30 picked gives 2024-03-05 14:30:45. The seconds are
    // kept from the start because the time dialog does not offer them.
    return DateTime(a_start.Year(), a_start.Month(), a_start.Day(), a_picked.Hour(), a_picked.Minute(),
                    a_start.Second());
}

}  // namespace

bool HNavigation::PushPopupDatePicker(DateTime a_selDateTime, PopupDatePicker::CallbackResult a_cb,
                                      PopupDatePicker::PickerType a_type, const std::string& a_strPosBtnText,
                                      const std::string& a_strNegBtnText, const std::string& a_strTitle,
                                      bool a_bUseNativePickerIfPossible, int a_nLastYear) {
    using PickerType = PopupDatePicker::PickerType;
    using ResultCode = PopupDatePicker::ResultCode;
    // Checked before either road is taken: the native answer further down calls the callback
    // without testing it again.
    if (!a_cb) return stock_call::Refused("PushPopupDatePicker", "no callback");

    // The flag is a wish, not a guarantee. Any picker type other than plain DATE or TIME goes to
    // the wheel popup even when the flag is set. On the native road the button texts, the title
    // and the last year are not passed on.
    if (a_bUseNativePickerIfPossible && (a_type == PickerType::DATE || a_type == PickerType::TIME)) {
        const bool bTime = a_type == PickerType::TIME;
        // The cast gives null when this object is not a Navigation; the frame rate steps are then
        // skipped and the dialog still opens. The Ref is kept for the answer, which has to find
        // out whether the navigation still exists.
        engine::Ref<Navigation> nav(dynamic_cast<Navigation*>(this));
        if (Navigation* n = nav.Get()) n->DisableFlexibleFrameRate();
        // Everything is captured by value, so the answer does not depend on this call's parameters
        // still being alive. The callback is moved in, which leaves a_cb unusable from here on.
        auto answered = [nav, bTime, a_selDateTime, cb = std::move(a_cb)](bool a_bOk, DateTime a_picked) {
            // A cancelled dialog still hands over a combined date, so the receiver has to look at
            // the result code before using it.
            cb(a_bOk ? ResultCode::OK : ResultCode::Cancel, NativeAnswer(bTime, a_selDateTime, a_picked));
            // The navigation is looked up again after the callback, since the callback may have
            // closed it. This is the counterpart of DisableFlexibleFrameRate above and runs for OK
            // and Cancel alike.
            if (Navigation* n = nav.Get(); n && !n->IsDestroyed()) n->EnableFlexibleFrameRate();
        };
        const std::shared_ptr<UiHooks> hooks = UiHooks::Get();
        if (bTime)
            hooks->OpenTimePicker(a_selDateTime, std::move(answered));
        else
            hooks->OpenDatePicker(a_selDateTime, std::move(answered));
        // True says that the dialog was asked for, not that a date was chosen; the choice arrives
        // through the callback.
        return true;
    }

    // The wheel popup gets its start date as text in the bag, whereas the native road passes the
    // DateTime itself.
    HParams bag;
    bag.Set("Callback", std::move(a_cb))
        .SetInt("PickerType", static_cast<int>(a_type))
        .SetString("SelDateTime", HString::ToDateTimeToA(a_selDateTime))
        .SetString("PosBtnText", a_strPosBtnText)
        .SetString("NegBtnText", a_strNegBtnText)
        .SetString("TitleText", a_strTitle)
        .SetInt("LastYear", a_nLastYear);
    return stock_call::Push(*this, _PopupDatePicker, std::move(bag));
}

// The start date is already text here and is forwarded without being parsed or checked. There is
// no native road for this variant: it goes to its own popup template whatever the picker type.
bool HNavigation::PushPopupDatePickerRetStr(
    const std::string& a_selDateTime, PopupDatePickerRetStr::CallbackResult a_cb,
    PopupDatePickerRetStr::PickerType a_type, const std::string& a_strPosBtnText,
    const std::string& a_strNegBtnText, bool a_bUseNotKnowYear, bool a_bUseNotKnowMonth,
    bool a_bUseNotKnowDay, const std::string& a_strNotKnowYear, const std::string& a_strNotKnowMonth,
    const std::string& a_strNotKnowday) {
    if (!a_cb) return stock_call::Refused("PushPopupDatePickerRetStr", "no callback");
    HParams bag;
    // The three labels go into the bag even when their flags are false, so the flags alone tell
    // which of the unknown choices were asked for.
    bag.Set("Callback", std::move(a_cb))
        .SetInt("PickerType", static_cast<int>(a_type))
        .SetString("SelDateTime", a_selDateTime)
        .SetString("PosBtnText", a_strPosBtnText)
        .SetString("NegBtnText", a_strNegBtnText)
        .SetBool("NotKnowYear", a_bUseNotKnowYear)
        .SetBool("NotKnowMonth", a_bUseNotKnowMonth)
        .SetBool("NotKnowDay", a_bUseNotKnowDay)
        .SetString("NotKnowBtnTextYear", a_strNotKnowYear)
        .SetString("NotKnowBtnTextMonth", a_strNotKnowMonth)
        .SetString("NotKnowBtnTextDay", a_strNotKnowday);
    return stock_call::Push(*this, _PopupDatePickerRetStr, std::move(bag));
}

}  // namespace vesko
