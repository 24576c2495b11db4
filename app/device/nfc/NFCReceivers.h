#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vesko {

// Where NFC readings go, so that the device services reach the screens without knowing them: the temperature
// entry screen, the post-vaccination temperature screen and the NFC reading popup each register while they
// are open, the NFC guide the close of its read prompt. One of each kind at a time: a later registration
// replaces an earlier one, and a registration ends when its handle goes, unless another replaced it first.
// Main thread only.
class NFCReceivers {
public:
    enum class Kind { InputTemp, VaccineInputFever, PopupFeverNFC, GuideNFC };
    // A screen's SetTemperature(a_fTemp, a_strSource): degrees Celsius and where the reading came from.
    using ScreenReceiver = std::function<void(float a_fTemp, const std::string& a_strSource)>;
    using PopupReceiver = std::function<void(float a_fTemp)>;
    using PromptCloser = std::function<void()>;

    // Ends its registration when it goes or is reset; movable, not copyable.
    class Registration {
    public:
        Registration() = default;
        Registration(Kind a_kind, uint64_t a_nId) : m_kind(a_kind), m_nId(a_nId) {}
        ~Registration() { Reset(); }
        Registration(Registration&& a_other) noexcept;
        Registration& operator=(Registration&& a_other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        void Reset();

    private:
        Kind m_kind = Kind::InputTemp;
        uint64_t m_nId = 0;
    };

    [[nodiscard]] static Registration RegisterInputTemp(ScreenReceiver a_receiver);
    [[nodiscard]] static Registration RegisterVaccineInputFever(ScreenReceiver a_receiver);
    [[nodiscard]] static Registration RegisterPopupFeverNFC(PopupReceiver a_receiver);
    [[nodiscard]] static Registration RegisterGuideNFC(PromptCloser a_closer);

    static bool IsRegistered(Kind a_kind);

    // Each hands the reading to the receiver of its kind; false when none is registered.
    static bool SetInputTemp(float a_fTemp, const std::string& a_strSource);
    static bool SetVaccineInputFever(float a_fTemp, const std::string& a_strSource);
    static bool SetPopupFeverNFC(float a_fTemp);
    static bool CloseGuidePrompt();
};

}  // namespace vesko
