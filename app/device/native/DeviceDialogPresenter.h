#pragma once

#include "platform/phone/native/NativeSide.h"

namespace vesko {

// The phone's dialogs played by the framework: the wheel date or time popup (the native road off, since this
// is the native road) and the navigation's toast. A picker answers exactly once: {"rc":"1",...} with the
// picked fields, or {"rc":"0"} when cancelled, closed without an answer, or when there is no navigation or
// the request is not readable.
class DeviceDialogPresenter final : public phone::NativeDialogPresenter {
public:
    void OpenDatePicker(const std::string& a_requestJson, std::function<void(std::string)> a_answer) override;
    void OpenTimePicker(const std::string& a_requestJson, std::function<void(std::string)> a_answer) override;
    void ShowToast(const std::string& a_message, int a_durationMs) override;
};

}  // namespace vesko
