#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/phone/nfc/NdefMessage.h"

namespace vesko::engine {
class Engine;
}

namespace vesko::phone {

struct NfcTag {
    std::string id;
    std::vector<std::string> technologies;
    std::string manufacturer;
    bool writable = false;
    // Bytes a write may take; 0 or less when the tag does not say.
    int maxWriteSize = 0;
};

struct NdefReadResult {
    bool success = false;
    // Why the read failed; "" on success.
    std::string error;
    NfcTag tag;
    NdefMessage message;
};

// The phone's NFC reader on a desktop. A tag "held to the phone" is an NDEF message given as bytes: injected
// by a test, named on the command line (--nfc-message FILE), or a file dropped into the data folder's
// "nfc-inbox". While NDEF reading is enabled and someone listens, each message is read on the main thread at
// the start of a frame and reported to every listener as tag-detected and then read-finished; until then
// messages wait. The inbox and the named files are looked at once a second of engine time; an inbox file is
// deleted once read. One per engine; it must not outlive it.
class NfcReader {
public:
    struct Capabilities {
        bool tagInfoReadSupported = true;
        bool ndefReadSupported = true;
        bool ndefWriteSupported = false;
        bool nfcEnabled = true;
        bool ndefPushEnabled = false;
    };
    struct Listener {
        std::function<void(const NfcTag&)> onTagDetected;
        std::function<void(const NdefReadResult&)> onNDEFReadFinished;
    };

    static constexpr const char* kInboxFolderName = "nfc-inbox";
    // Larger files are refused unread: no patch message comes near it.
    static constexpr uintmax_t kMaxMessageBytes = 64 * 1024;

    explicit NfcReader(engine::Engine& a_engine);
    ~NfcReader();
    NfcReader(const NfcReader&) = delete;
    NfcReader& operator=(const NfcReader&) = delete;

    static NfcReader& Of(engine::Engine& a_engine);

    bool IsTagInfoReadSupported() const { return m_capabilities.tagInfoReadSupported; }
    bool IsNDEFReadSupported() const { return m_capabilities.ndefReadSupported; }
    bool IsNDEFWriteSupported() const { return m_capabilities.ndefWriteSupported; }
    bool IsNFCEnabled() const { return m_capabilities.nfcEnabled; }
    bool IsNDEFPushEnabled() const { return m_capabilities.ndefPushEnabled; }
    void SetCapabilities(Capabilities a_capabilities) { m_capabilities = a_capabilities; }

    void EnableNDEFRead() { m_bReading = true; }
    void DisableNDEFRead() { m_bReading = false; }
    bool IsNDEFReadEnabled() const { return m_bReading; }
    // A phone resets its reader after a read times out; a desktop has no time-outs, so it is only kept.
    void SetResetOnTimeout(bool a_bReset) { m_bResetOnTimeout = a_bReset; }
    bool resetOnTimeout() const { return m_bResetOnTimeout; }

    // An id for RemoveListener.
    int AddListener(Listener a_listener);
    void RemoveListener(int a_id);

    // A message read at the start of the next frame in which reading is enabled (main thread).
    void InjectMessage(std::vector<uint8_t> a_bytes);
    // A file read at the next look, once, and left where it is; one that is missing then is logged.
    void AddMessageFile(std::filesystem::path a_file);
    // The folder looked into once a second; the data folder's "nfc-inbox" unless set (empty: none). It must
    // be a folder of this user's inside the data folder, not a link: anything else is refused with one log
    // line and left alone.
    void SetInboxFolder(std::filesystem::path a_folder) { m_inbox = std::move(a_folder); }
    const std::filesystem::path& inboxFolder() const { return m_inbox; }

private:
    struct Pending {
        std::string source;
        std::vector<uint8_t> bytes;
    };

    // The inbox opened without following a link, or none (refused or missing: made then).
    struct InboxFolder {
        int fd = -1;
        InboxFolder() = default;
        InboxFolder(InboxFolder&& a_other) noexcept : fd(std::exchange(a_other.fd, -1)) {}
        InboxFolder& operator=(InboxFolder&& a_other) noexcept;
        ~InboxFolder();
        bool ok() const { return fd >= 0; }
    };

    void OnFrame();
    void LookForFiles();
    InboxFolder OpenInbox();
    void RefuseInbox(const std::string& a_strReason);
    void Deliver(const Pending& a_message);

    engine::Engine& m_engine;
    Capabilities m_capabilities;
    bool m_bReading = false;
    bool m_bResetOnTimeout = false;
    std::vector<std::pair<int, Listener>> m_listeners;
    int m_nNextListener = 1;
    std::deque<Pending> m_pending;
    std::vector<std::filesystem::path> m_files;
    std::filesystem::path m_inbox;
    std::string m_strInboxRefusal;  // the last refusal logged; empty while the inbox is taken
    int64_t m_nLastLookSecond = INT64_MIN;
    int m_nTagCount = 0;
    int m_nHook = 0;
};

}  // namespace vesko::phone
