/*
 * Carries a tag read from the phone's reader to the screens. Start adds the listener; a finished
 * read is walked record by record, and a MIME record of the patch's type is decoded, rounded and
 * handed out. Open screens get the reading through NFCReceivers, and the popup is either updated
 * in place or pushed. m_bPopupShowing links one reading to the next, and the popup's callback
 * clears it. Awake must run first, since no reader can be reached until it has stored the engine.
 */
#include "app/device/nfc/NFCManager.h"

#include <fmt/format.h>

#include <cmath>

#include "app/device/nfc/NFCAmo.h"
#include "app/device/nfc/NFCReading.h"
#include "app/device/nfc/NFCReceivers.h"
#include "framework/core/data/HParams.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

std::string Joined(const std::vector<std::string>& a_items) {
    std::string out;
    for (const auto& item : a_items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

const char* Flag(bool a_b) { return a_b ? "True" : "False"; }

}  // namespace

void NFCManager::DebugLine(const std::string& a_strLine) {
    if (DEBUG_MODE) engine::Log::Info(a_strLine);
}

// Switching off passes false, so that it only looks for an existing reader and has nothing to do
// when there is none. Both ways can answer null, and each caller checks for it.
phone::NfcReader* NFCManager::Reader(bool a_bCreate) const {
    if (!m_engine) return nullptr;
    return a_bCreate ? &phone::NfcReader::Of(*m_engine) : m_engine->FindExtension<phone::NfcReader>();
}

void NFCManager::Awake() {
    s_current.Reset(this);
    m_engine = engine::Engine::current();
}

void NFCManager::Start() {
    phone::NfcReader* reader = Reader(true);
    if (!reader) return;
    // The callbacks hold a Ref instead of a bare this, and ask it on each call, so a result that
    // comes after the component has gone is ignored.
    engine::Ref<NFCManager> self(this);
    m_nListener = reader->AddListener({[self](const phone::NfcTag& a_tag) {
                                           if (NFCManager* manager = self.Get())
                                               manager->OnNFCTagDetected(a_tag);
                                       },
                                       [self](const phone::NdefReadResult& a_result) {
                                           if (NFCManager* manager = self.Get())
                                               manager->OnNDEFReadFinished(a_result);
                                       }});
    DebugLine(std::string("NFC Tag Info Read Supported: ") + Flag(reader->IsTagInfoReadSupported()));
    DebugLine(std::string("NDEF Read Supported: ") + Flag(reader->IsNDEFReadSupported()));
    DebugLine(std::string("NDEF Write Supported: ") + Flag(reader->IsNDEFWriteSupported()));
    DebugLine(std::string("NFC Enabled: ") + Flag(reader->IsNFCEnabled()));
    DebugLine(std::string("NDEF Push Enabled: ") + Flag(reader->IsNDEFPushEnabled()));
}

void NFCManager::OnEnable() { Enable(); }

void NFCManager::OnDisable() { Disable(); }

void NFCManager::OnDestroy() {
    if (phone::NfcReader* reader = Reader(false)) {
        reader->DisableNDEFRead();
        if (m_nListener) reader->RemoveListener(m_nListener);
    }
    m_nListener = 0;
    // Another component's Awake may have taken over s_current by now; that one must stay current.
    if (s_current.Get() == this) s_current.Reset();
}

void NFCManager::StartNFCRead() {
    if (phone::NfcReader* reader = Reader(true)) {
        // Nothing in this class turns this off again, so it is not undone by a later Disable or
        // Enable.
        reader->SetResetOnTimeout(true);
        reader->EnableNDEFRead();
    }
}

void NFCManager::Enable() {
    if (phone::NfcReader* reader = Reader(true)) reader->EnableNDEFRead();
}

void NFCManager::Disable() {
    if (phone::NfcReader* reader = Reader(false)) reader->DisableNDEFRead();
}

void NFCManager::OnNFCTagDetected(const phone::NfcTag& a_tag) {
    const std::string size =
        a_tag.maxWriteSize <= 0 ? std::string("Unknown") : std::to_string(a_tag.maxWriteSize) + " bytes";
    // With fmt::runtime the placeholders are checked only when the line runs: one without a
    // matching argument throws. The text is built even while DEBUG_MODE is off, because DebugLine
    // tests the flag after that.
    DebugLine(fmt::format(fmt::runtime(TAG_INFO_FORMAT), a_tag.id, Joined(a_tag.technologies),
                          a_tag.manufacturer, Flag(a_tag.writable), size));
}

void NFCManager::OnNDEFReadFinished(const phone::NdefReadResult& a_result) {
    if (a_result.success) {
        WriteLogNDEFMessage(a_result.message);
        DebugLine("NDEF Read Finished: " + a_result.tag.id);
    } else {
        DebugLine("NDEF Read Failed: " + a_result.tag.id + ", " + a_result.error);
    }
}

void NFCManager::WriteLogNDEFMessage(const phone::NdefMessage& a_message) {
    using phone::NdefRecordKind;
    // Only MIME records are acted on; the other kinds are just logged, text and links by payload
    // size and not by content. Two patch records in one message deliver two readings, in record
    // order.
    for (const phone::NdefRecord& record : a_message.records) {
        switch (record.kind) {
            case NdefRecordKind::MimeMedia:
                DebugLine(
                    fmt::format(fmt::runtime(MIME_MEDIA_RECORD_FORMAT), record.type, record.payload.size()));
                OnProcMimeMedia(record);
                break;
            case NdefRecordKind::Text:
                DebugLine(fmt::format(fmt::runtime(TEXT_RECORD_FORMAT), record.payload.size()));
                break;
            case NdefRecordKind::Uri:
                DebugLine(fmt::format(fmt::runtime(URI_RECORD_FORMAT), record.payload.size()));
                break;
            case NdefRecordKind::SmartPoster:
                DebugLine(fmt::format(fmt::runtime(SMART_POSTER_RECORD_FORMAT), record.payload.size()));
                break;
            case NdefRecordKind::ExternalType:
                DebugLine(fmt::format(fmt::runtime(EXTERNAL_TYPE_FORMAT), record.type));
                break;
            default:
                break;
        }
    }
}

void NFCManager::OnProcMimeMedia(const phone::NdefRecord& a_record) {
    if (a_record.mimeType() != PATCH_MIME_TYPE) return;
    DebugLine("amo nfc thermometer detected!");
    const float result = NFCAmo::GetTemperature(a_record.payload);
    // Any negative temperature is treated as a failure, not just the decoder's -1. A payload that
    // is too short has no toast of its own, so this one is all the user sees. The guide prompt
    // stays open for another try.
    if (result < 0 || std::isnan(result)) {
        // Behind the decoder's own toast, so that both are seen.
        if (Navigation* nav = Navigation::current())
            nav->AddToast(Language::GetString("error_nfc_03"), kToastSeconds, UIToast::TOAST_POS::POS_BOTTOM);
        return;
    }
    // For example, 36.52 becomes 36.57 with the added 0.05 and is delivered as 36.6.
    OnTempReceived(RoundNfcReading(result));
    NFCReceivers::CloseGuidePrompt();
}

void NFCManager::OnTempReceived(float a_fTemp) {
    NFCReceivers::SetInputTemp(a_fTemp, "NFC");
    NFCReceivers::SetVaccineInputFever(a_fTemp, "NFC");
    // Both conditions must hold to update in place. A popup this component did not push is not fed
    // here, and a set flag without a registered receiver goes on to push a popup.
    if (m_bPopupShowing && NFCReceivers::SetPopupFeverNFC(a_fTemp)) return;
    Navigation* nav = Navigation::current();
    if (!nav) return;
    engine::Ref<NFCManager> self(this);
    HParams params;
    params.SetFloat("Temp", a_fTemp).SetCallback<bool>("Callback", [self](bool) {
        if (NFCManager* manager = self.Get()) manager->m_bPopupShowing = false;
    });
    // Set before the push, so that a callback running during PushPopup can clear it and is not
    // overwritten afterwards.
    m_bPopupShowing = true;
    // A popup that cannot be made never answers; the next reading tries again.
    if (!nav->PushPopup(POPUP_NAME, std::move(params), true)) m_bPopupShowing = false;
}

}  // namespace vesko
