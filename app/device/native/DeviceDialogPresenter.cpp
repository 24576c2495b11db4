/*
 * Plays the phone's date and time dialogs and its toast through the framework's navigation. Both
 * pickers go through one helper that reads the default date from the request, pushes the wheel
 * popup and turns its result into JSON text. The answer callback sits in an object owned jointly
 * with the popup's handler, so a button, a popup that goes away by itself and a popup that never
 * opened all end in one answer.
 */
#include "app/device/native/DeviceDialogPresenter.h"

#include <memory>
#include <utility>

#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HString.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/PopupDatePicker.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

constexpr const char* CANCELLED = R"({"rc":"0"})";

// Answers once: with the picked fields, or "cancelled" when the popup goes without answering.
class PickerAnswer {
public:
    PickerAnswer(PopupDatePicker::PickerType a_type, std::function<void(std::string)> a_answer)
        : m_type(a_type), m_answer(std::move(a_answer)) {}
    PickerAnswer(const PickerAnswer&) = delete;
    PickerAnswer& operator=(const PickerAnswer&) = delete;
    // Runs when the last shared reference goes. After Answer has run, m_answer is empty and
    // nothing more is sent, so this speaks only for a popup that gave no result or was never
    // pushed.
    ~PickerAnswer() {
        auto answer = std::exchange(m_answer, {});
        if (!answer) return;
        // Not from inside the popup's destruction when a dispatcher can take it.
        if (HProcManager::current()) {
            HProcManager::RunNextFrameOnMainThread([answer = std::move(answer)] { answer(CANCELLED); }, 0);
        } else {
            answer(CANCELLED);
        }
    }
    void Answer(bool a_bOk, DateTime a_date) {
        // Emptied before the call, so that neither a second result nor the destructor can answer
        // again.
        auto answer = std::exchange(m_answer, {});
        if (!answer) return;
        if (!a_bOk) return answer(CANCELLED);
        HKeyValueData fields;
        fields.SetChild("rc", "1");
        // Numbers go out as text without padding: a picked 09:05 gives hour "9" and minute "5".
        if (m_type == PopupDatePicker::PickerType::TIME) {
            fields.SetChild("hour", std::to_string(a_date.Hour()));
            fields.SetChild("minute", std::to_string(a_date.Minute()));
        } else {
            fields.SetChild("year", std::to_string(a_date.Year()));
            fields.SetChild("month", std::to_string(a_date.Month()));
            fields.SetChild("day", std::to_string(a_date.Day()));
        }
        answer(fields.ToJsonString());
    }

private:
    PopupDatePicker::PickerType m_type;
    std::function<void(std::string)> m_answer;
};

// None when the request is not readable, has no "dateDefault", or holds a text that gives no valid
// date.
std::optional<DateTime> ReadDefault(const std::string& a_requestJson) {
    HKeyValueData request;
    if (!request.SetJsonString(a_requestJson)) return std::nullopt;
    const HKeyValueDataNode* node = request.FindChild("dateDefault");
    if (!node) return std::nullopt;
    std::optional<DateTime> date = HString::TryParseDateTime(node->Value());
    if (!date || !date->IsValid()) return std::nullopt;
    return date;
}

void Open(PopupDatePicker::PickerType a_type, const std::string& a_requestJson,
          std::function<void(std::string)> a_answer) {
    if (!a_answer) return;
    // The popup's handler holds the second reference. On each early return below, this local one
    // is the last, and its destructor sends the cancel.
    auto answer = std::make_shared<PickerAnswer>(a_type, std::move(a_answer));
    std::optional<DateTime> dateDefault = ReadDefault(a_requestJson);
    if (!dateDefault) {
        engine::Log::Warning(
            "native dialogs: a picker request without a readable \"dateDefault\" is cancelled");
        return;  // the answer's end says "cancelled"
    }
    Navigation* nav = Navigation::current();
    if (!nav) return;
    nav->PushPopupDatePicker(
        *dateDefault,
        [answer](PopupDatePicker::ResultCode a_code, DateTime a_date) {
            answer->Answer(a_code == PopupDatePicker::ResultCode::OK, a_date);
        },
        a_type, Language::GetString("BTN_OK"), Language::GetString("BTN_CANCEL"), "", false);
}

}  // namespace

void DeviceDialogPresenter::OpenDatePicker(const std::string& a_requestJson,
                                           std::function<void(std::string)> a_answer) {
    Open(PopupDatePicker::PickerType::DATE, a_requestJson, std::move(a_answer));
}

void DeviceDialogPresenter::OpenTimePicker(const std::string& a_requestJson,
                                           std::function<void(std::string)> a_answer) {
    Open(PopupDatePicker::PickerType::TIME, a_requestJson, std::move(a_answer));
}

void DeviceDialogPresenter::ShowToast(const std::string& a_message, int a_durationMs) {
    Navigation* nav = Navigation::current();
    if (!nav) {
        engine::Log::Info("native dialogs: toast without a navigation: " + a_message);
        return;
    }
    // The navigation counts in seconds: 1500 ms becomes 1.5.
    nav->ShowToast(a_message, static_cast<float>(a_durationMs) / 1000.0f);
}

}  // namespace vesko
