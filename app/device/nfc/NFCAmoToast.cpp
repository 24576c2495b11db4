/*
 * Decodes a payload, logs the debug line and shows the error toast, then hands on the temperature
 * unchanged; without a current Navigation the toast is dropped but the result still stands.
 */
#include "app/device/nfc/NFCAmo.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {
constexpr float kToastSeconds = 3.0f;
}  // namespace

float NFCAmo::GetTemperature(std::span<const uint8_t> a_payload) {
    const Decoded decoded = Decode(a_payload);
    if (decoded.debugLine) engine::Log::Info(decoded.debugLine);
    if (Navigation* nav = Navigation::current(); nav && decoded.toastKey)
        nav->ShowToast(Language::GetString(decoded.toastKey), kToastSeconds, UIToast::TOAST_POS::POS_BOTTOM);
    return decoded.temp;
}

}  // namespace vesko
