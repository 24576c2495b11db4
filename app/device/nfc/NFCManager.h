#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/phone/nfc/NfcReader.h"

namespace vesko {

// The start scene's link to the phone's NFC reader: NDEF reading is on while the component is enabled, each
// record of the thermometer patch is decoded (NFCAmo) and the reading, in degrees Celsius rounded up to the
// next tenth, goes to the open temperature screens and the NFC reading popup through NFCReceivers; the popup
// is pushed by name when none is showing. Main thread only.
class NFCManager : public engine::Component {
public:
    static constexpr const char* PATCH_MIME_TYPE = "app/amo.dntp.data";
    static constexpr const char* POPUP_NAME = "PopupFeverNFC";
    static constexpr float kToastSeconds = 3.0f;

    // Debug lines are written only while set.
    static inline bool DEBUG_MODE = false;
    static constexpr const char* TAG_INFO_FORMAT =
        "Tag ID: {0}, Technologies: {1}, Manufacturer: {2}, Writable: {3}, Max Write Size: {4}";
    static constexpr const char* TEXT_RECORD_FORMAT = "Text Record: {0}";
    static constexpr const char* URI_RECORD_FORMAT = "URI Record: {0}";
    static constexpr const char* MIME_MEDIA_RECORD_FORMAT = "MIME Media Record: {0}, {1} bytes";
    static constexpr const char* EXTERNAL_TYPE_FORMAT = "External Type Record: {0}";
    static constexpr const char* SMART_POSTER_RECORD_FORMAT = "Smart Poster Record: {0} bytes";

    // The live component, none before its creation and after its destruction.
    static NFCManager* current() { return s_current.Get(); }

    // The NFC reading popup was pushed by this component and has not answered yet.
    bool m_bPopupShowing = false;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Arms a read explicitly (the temperature screens): reset-on-time-out on, NDEF reading on.
    void StartNFCRead();
    void Enable();
    void Disable();

    void OnNFCTagDetected(const phone::NfcTag& a_tag);
    void OnNDEFReadFinished(const phone::NdefReadResult& a_result);
    void WriteLogNDEFMessage(const phone::NdefMessage& a_message);
    void OnProcMimeMedia(const phone::NdefRecord& a_record);
    void OnTempReceived(float a_fTemp);

private:
    static void DebugLine(const std::string& a_strLine);
    phone::NfcReader* Reader(bool a_bCreate) const;

    engine::Engine* m_engine = nullptr;
    int m_nListener = 0;
    static inline engine::Ref<NFCManager> s_current;
};
VESKO_COMPONENT(NFCManager);

}  // namespace vesko
