#pragma once

#include "app/core/pickers/TempWheelPicker.h"
#include "app/device/nfc/NFCReceivers.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Ref.h"

namespace vesko {

namespace engine {
class Text;
}
class HAnimation;

// A reading of the NFC thermometer patch, shown in the user's unit with a bounce and saved with one tap as an
// armpit reading. While open it takes every further reading (through NFCReceivers); a tap on the value
// corrects it with the temperature wheels. Bag: "Temp" (degrees Celsius) and "Callback" (told true after
// Save, false after Close).
class PopupFeverNFC : public PublishedScript<PopupFeverNFC, ScreenScript<HPopup>> {
public:
    static constexpr float kMinTempC = 30.0f;

    PopupFeverNFC() = default;
    PopupFeverNFC(const PopupFeverNFC& a_other) : PublishedScript(a_other) {}

    void Awake() override;
    void OnInit() override;
    bool OnBtnEscape() override;
    void OnDestroy() override;

    // A reading in degrees Celsius: the message, Save, the value and its bounce.
    void SetTemperature(float a_fTemp);
    void OnBtnSave();
    void OnBtnClose();
    // The wheel picker over the shown value.
    void OnBtnTemp();

    float temperature() const { return m_fTemperature; }

private:
    void Answer(bool a_bSaved);
    // The waiting note in the value's place, shown until a value is there.
    void ShowWaiting(bool a_bWaiting);
    void PlayBounce();
    void BounceEnded();

    float m_fTemperature = 0;
    // A value came from the patch or the wheels; before that there is nothing to save.
    bool m_bRead = false;
    engine::Ref<engine::Text> m_textTemp;
    engine::Ref<engine::Text> m_textStatic;
    engine::Ref<engine::Text> m_textWaiting;
    engine::Ref<HAnimation> m_aniTemp;
    TempWheelPicker m_colTempItems;
    NFCReceivers::Registration m_registration;
    HRunnable::FuncT<bool> m_cb;
    bool m_bBagTaken = false;
    bool m_bAnswered = false;
    bool m_bInit = false;
    // The bounce holds the flexible frame rate off until it ends.
    bool m_bBouncing = false;
};

}  // namespace vesko
