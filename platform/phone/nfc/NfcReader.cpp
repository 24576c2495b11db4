#include "platform/phone/nfc/NfcReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace vesko::phone {

using engine::Log;

namespace {

// The whole file, or "" in a_error and false. Only regular files of at most kMaxMessageBytes are read, so a
// link or a device placed in the inbox is never followed.
bool ReadMessageFile(const std::filesystem::path& a_file, std::vector<uint8_t>& a_bytes,
                     std::string& a_error) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(a_file, ec);
    if (ec || !std::filesystem::exists(status)) {
        a_error = "it does not exist";
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        a_error = "it is not a regular file";
        return false;
    }
    const uintmax_t size = std::filesystem::file_size(a_file, ec);
    if (ec || size > NfcReader::kMaxMessageBytes) {
        a_error = ec ? "its size cannot be read" : "it is larger than an NDEF message may be here";
        return false;
    }
    std::ifstream in(a_file, std::ios::binary);
    a_bytes.assign(static_cast<size_t>(size), 0);
    if (!in || !in.read(reinterpret_cast<char*>(a_bytes.data()), static_cast<std::streamsize>(size))) {
        a_error = "it cannot be read";
        return false;
    }
    return true;
}

std::string TagId(int a_nCount) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "04%012X", static_cast<unsigned>(a_nCount));
    return buf;
}

}  // namespace

NfcReader::NfcReader(engine::Engine& a_engine) : m_engine(a_engine) {
    if (!m_engine.dataFolder().empty()) m_inbox = m_engine.dataFolder() / kInboxFolderName;
    m_nHook = m_engine.AddPhaseHook(engine::FramePhase::Input, [this] { OnFrame(); });
}

NfcReader::~NfcReader() { m_engine.RemovePhaseHook(m_nHook); }

NfcReader& NfcReader::Of(engine::Engine& a_engine) { return a_engine.Extension<NfcReader>(); }

int NfcReader::AddListener(Listener a_listener) {
    m_listeners.emplace_back(m_nNextListener, std::move(a_listener));
    return m_nNextListener++;
}

void NfcReader::RemoveListener(int a_id) {
    std::erase_if(m_listeners, [a_id](const auto& a_entry) { return a_entry.first == a_id; });
}

void NfcReader::InjectMessage(std::vector<uint8_t> a_bytes) {
    m_pending.push_back({"an injected message", std::move(a_bytes)});
}

void NfcReader::AddMessageFile(std::filesystem::path a_file) { m_files.push_back(std::move(a_file)); }

void NfcReader::OnFrame() {
    if (!m_bReading || m_listeners.empty()) return;
    const auto second = static_cast<int64_t>(std::floor(m_engine.time()));
    if (second != m_nLastLookSecond) {
        m_nLastLookSecond = second;
        LookForFiles();
    }
    // What waits now; messages the listeners inject wait for the next frame.
    auto pending = std::exchange(m_pending, {});
    for (const Pending& message : pending) Deliver(message);
}

void NfcReader::LookForFiles() {
    for (const auto& file : std::exchange(m_files, {})) {
        Pending message{file.string(), {}};
        std::string error;
        if (!ReadMessageFile(file, message.bytes, error)) {
            Log::Warning("NFC reader: the message file " + file.string() + " is not read: " + error);
            continue;
        }
        m_pending.push_back(std::move(message));
    }
    if (m_inbox.empty()) return;
    std::error_code ec;
    if (!std::filesystem::is_directory(m_inbox, ec)) {
        if (!std::filesystem::exists(m_inbox, ec)) std::filesystem::create_directory(m_inbox, ec);
        return;
    }
    std::vector<std::filesystem::path> files;
    // Folders, links and devices in the inbox are left alone.
    for (auto it = std::filesystem::directory_iterator(m_inbox, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        Pending message{file.filename().string(), {}};
        std::string error;
        const bool readable = ReadMessageFile(file, message.bytes, error);
        if (!readable) Log::Warning("NFC reader: the inbox file " + file.string() + " is refused: " + error);
        // Read or refused, it is not looked at again.
        std::filesystem::remove(file, ec);
        if (ec)
            Log::Warning("NFC reader: the inbox file " + file.string() +
                         " cannot be deleted: " + ec.message());
        if (readable) m_pending.push_back(std::move(message));
    }
}

void NfcReader::Deliver(const Pending& a_message) {
    NdefReadResult result;
    result.tag.id = TagId(++m_nTagCount);
    result.tag.technologies = {"NfcA", "Ndef"};
    result.tag.manufacturer = "Desktop stand-in";
    result.tag.writable = false;
    result.tag.maxWriteSize = static_cast<int>(a_message.bytes.size());
    std::string error;
    if (auto message = ParseNdefMessage(a_message.bytes, error)) {
        result.success = true;
        result.message = std::move(*message);
    } else {
        result.error = error;
        Log::Warning("NFC reader: " + a_message.source + " is refused: " + error);
    }
    // A listener may remove itself or others while it runs.
    const auto listeners = m_listeners;
    for (const auto& [id, listener] : listeners)
        if (listener.onTagDetected) listener.onTagDetected(result.tag);
    for (const auto& [id, listener] : listeners)
        if (listener.onNDEFReadFinished) listener.onNDEFReadFinished(result);
}

}  // namespace vesko::phone
