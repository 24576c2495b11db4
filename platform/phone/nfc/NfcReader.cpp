/*
 * Collects NDEF messages from injected buffers, from named files and from an inbox folder, and
 * hands each to the listeners as the read of a tag. The engine calls OnFrame in its input phase;
 * about once a second of engine time that looks for files, which join the injected messages in
 * m_pending. Each waiting message then goes through Deliver, which parses it and reports success
 * or failure. Nothing is taken from any source while reading is off or nobody listens. Inbox files
 * are removed once they have been tried, whether or not they could be read.
 */
#include "platform/phone/nfc/NfcReader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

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
    // A file of size 0 passes with an empty buffer and is refused later by the parser. If fewer
    // bytes arrive than the size promised, read fails and so does the call.
    a_bytes.assign(static_cast<size_t>(size), 0);
    if (!in || !in.read(reinterpret_cast<char*>(a_bytes.data()), static_cast<std::streamsize>(size))) {
        a_error = "it cannot be read";
        return false;
    }
    return true;
}

// The inbox entry a_strName of the opened folder a_nDir, read the same way; a link is never followed.
bool ReadMessageAt(int a_nDir, const std::string& a_strName, std::vector<uint8_t>& a_bytes,
                   std::string& a_error) {
    // O_NONBLOCK keeps the open of a named pipe from waiting for a writer. With O_NOFOLLOW a link
    // fails with ELOOP, which gets its own reason below.
    const int fd = ::openat(a_nDir, a_strName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        a_error = errno == ELOOP ? "it is not a regular file" : "it cannot be read";
        return false;
    }
    struct stat st {};
    bool ok = false;
    // The type and size are taken from the open descriptor, so they describe the very file that is
    // read next, even if its name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        a_error = "it is not a regular file";
    } else if (static_cast<uintmax_t>(st.st_size) > NfcReader::kMaxMessageBytes) {
        a_error = "it is larger than an NDEF message may be here";
    } else {
        a_bytes.assign(static_cast<size_t>(st.st_size), 0);
        size_t got = 0;
        // One read may return less than asked, so the loop goes on until the buffer is full. An
        // interrupted call is repeated; an end of file or an error leaves got short, and the file
        // counts as unreadable.
        while (got < a_bytes.size()) {
            const ssize_t n = ::read(fd, a_bytes.data() + got, a_bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        ok = got == a_bytes.size();
        if (!ok) a_error = "it cannot be read";
    }
    ::close(fd);
    return ok;
}

std::string TagId(int a_nCount) {
    char buf[24];
    // Gives "04" and twelve hexadecimal digits, 14 characters in all: count 1 becomes
    // "04000000000001".
    std::snprintf(buf, sizeof buf, "04%012X", static_cast<unsigned>(a_nCount));
    return buf;
}

}  // namespace

NfcReader::NfcReader(engine::Engine& a_engine) : m_engine(a_engine) {
    // Without a data folder m_inbox stays empty, and LookForFiles then handles the named files
    // alone.
    if (!m_engine.dataFolder().empty()) m_inbox = m_engine.dataFolder() / kInboxFolderName;
    // The hook captures this object, so the destructor has to remove it.
    m_nHook = m_engine.AddPhaseHook(engine::FramePhase::Input, [this] { OnFrame(); });
}

NfcReader::~NfcReader() { m_engine.RemovePhaseHook(m_nHook); }

NfcReader& NfcReader::Of(engine::Engine& a_engine) { return a_engine.Extension<NfcReader>(); }

int NfcReader::AddListener(Listener a_listener) {
    // Ids come from a counter that only goes up, so the id of a removed listener is not given to a
    // later one.
    m_listeners.emplace_back(m_nNextListener, std::move(a_listener));
    return m_nNextListener++;
}

void NfcReader::RemoveListener(int a_id) {
    std::erase_if(m_listeners, [a_id](const auto& a_entry) { return a_entry.first == a_id; });
}

void NfcReader::InjectMessage(std::vector<uint8_t> a_bytes) {
    // Only queues the bytes: parsing and delivery wait for OnFrame, so a malformed message is
    // reported to the listeners and not to the caller.
    m_pending.push_back({"an injected message", std::move(a_bytes)});
}

void NfcReader::AddMessageFile(std::filesystem::path a_file) { m_files.push_back(std::move(a_file)); }

void NfcReader::OnFrame() {
    // Leaving before anything is looked at keeps waiting messages queued and inbox files on disk
    // until reading is on and somebody listens.
    if (!m_bReading || m_listeners.empty()) return;
    // Whole seconds limit the disk access: frames at 3.2 and 3.9 share second 3 and look once, and
    // a frame at 4.0 looks again. What is found joins m_pending before it is emptied below, so it
    // is delivered in the same frame.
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
    // The exchange empties the list first, so each named file is tried once; one that cannot be
    // read is logged and dropped.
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
    const InboxFolder inbox = OpenInbox();
    if (!inbox.ok()) return;
    // Every step below goes through the opened folder, so a link put in its place meanwhile changes
    // nothing: only names inside the inbox are ever read or removed.
    std::vector<std::string> names;
    // fdopendir takes over the descriptor it is given and closedir closes it, so it gets a
    // duplicate. inbox.fd must stay open for the reads and removals after the listing. If
    // fdopendir fails, the duplicate is still owned here and is closed by hand.
    const int listing = ::dup(inbox.fd);
    DIR* d = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!d && listing >= 0) ::close(listing);
    if (d) {
        // Names are gathered first and handled after the folder is closed, so deleting files does
        // not disturb the listing.
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            struct stat st {};
            if (name == "." || name == "..") continue;
            // Folders, links and devices in the inbox are left alone.
            if (::fstatat(inbox.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
                names.push_back(name);
        }
        ::closedir(d);
    }
    // readdir promises no order; sorting makes delivery follow the names as text, so "10.bin"
    // comes before "2.bin".
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        const std::string shown = (m_inbox / name).string();
        Pending message{name, {}};
        std::string error;
        // The bytes must be in memory before the file is unlinked below.
        const bool readable = ReadMessageAt(inbox.fd, name, message.bytes, error);
        if (!readable) Log::Warning("NFC reader: the inbox file " + shown + " is refused: " + error);
        // Read or refused, it is not looked at again. Removing a name never follows a link.
        if (::unlinkat(inbox.fd, name.c_str(), 0) != 0 && errno != ENOENT)
            Log::Warning("NFC reader: the inbox file " + shown +
                         " cannot be deleted: " + std::strerror(errno));
        if (readable) m_pending.push_back(std::move(message));
    }
}

// Returns the opened inbox, or one that is not ok when the folder is refused or has just been
// created. The checks run again on every look, so an inbox that is put right is picked up without
// a restart.
NfcReader::InboxFolder NfcReader::OpenInbox() {
    InboxFolder inbox;
    const std::filesystem::path data = m_engine.dataFolder();
    if (!data.empty()) {
        // The inbox's own folder, links resolved, must be the data folder or lie below it.
        std::error_code ecParent, ecRoot;
        // weakly_canonical also accepts paths whose last parts do not exist yet. With a root of
        // /a/b, a parent of /a/b gives "." and passes, while /a/c gives "../c" and is refused; an
        // empty result means that no relative path could be formed.
        const auto parent = std::filesystem::weakly_canonical(m_inbox.parent_path(), ecParent);
        const auto root = std::filesystem::weakly_canonical(data, ecRoot);
        const auto rel = parent.lexically_relative(root);
        if (ecParent || ecRoot || rel.empty() || *rel.begin() == "..") {
            RefuseInbox("it lies outside the data folder");
            return inbox;
        }
    }
    inbox.fd = ::open(m_inbox.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inbox.fd < 0) {
        // errno is saved at once because the lstat and mkdir calls below may overwrite it.
        const int error = errno;
        struct stat st {};
        // ENOENT alone is not enough to create the folder: lstat must also find nothing under that
        // name. The new folder is not opened in this call; the next look does that.
        if (error == ENOENT && ::lstat(m_inbox.c_str(), &st) != 0) {
            ::mkdir(m_inbox.c_str(), 0700);
            m_strInboxRefusal.clear();
        } else if (error == ELOOP || error == ENOTDIR || error == ENOENT) {
            RefuseInbox("it is a link or not a folder");
        } else {
            RefuseInbox(std::strerror(error));
        }
        return inbox;
    }
    struct stat st {};
    // Checked on the open descriptor, so it holds for the folder that is used afterwards. The
    // folder must belong to the effective user of this process.
    if (::fstat(inbox.fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        RefuseInbox("it is not a folder of this user's");
        // The move assignment closes the descriptor here, so the caller gets no usable folder.
        inbox = InboxFolder{};
        return inbox;
    }
    // Forgetting the last refusal lets the same reason be logged again if the inbox goes bad
    // later.
    m_strInboxRefusal.clear();
    return inbox;
}

void NfcReader::RefuseInbox(const std::string& a_strReason) {
    // Looked at once a second: the same refusal is told once.
    if (a_strReason == m_strInboxRefusal) return;
    m_strInboxRefusal = a_strReason;
    Log::Warning("NFC reader: the inbox " + m_inbox.string() + " is refused and left alone: " + a_strReason);
}

NfcReader::InboxFolder::~InboxFolder() {
    if (fd >= 0) ::close(fd);
}

// A descriptor has one owner: the old one is closed first, and the source is left with -1 so that
// its destructor closes nothing. The self check keeps an object from closing its own descriptor.
NfcReader::InboxFolder& NfcReader::InboxFolder::operator=(InboxFolder&& a_other) noexcept {
    if (this != &a_other) {
        if (fd >= 0) ::close(fd);
        fd = std::exchange(a_other.fd, -1);
    }
    return *this;
}

void NfcReader::Deliver(const Pending& a_message) {
    NdefReadResult result;
    // The count rises for refused messages too, so each delivery gets a tag id of its own.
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
        // A refused message is still delivered: listeners get the tag and then a result that
        // carries the error text.
        result.error = error;
        Log::Warning("NFC reader: " + a_message.source + " is refused: " + error);
    }
    // A listener may remove itself or others while it runs.
    const auto listeners = m_listeners;
    // Every tag callback runs before the first result callback. The loops use the copy, so a
    // listener removed midway still gets the remaining calls for this message; callbacks that are
    // not set are skipped.
    for (const auto& [id, listener] : listeners)
        if (listener.onTagDetected) listener.onTagDetected(result.tag);
    for (const auto& [id, listener] : listeners)
        if (listener.onNDEFReadFinished) listener.onNDEFReadFinished(result);
}

}  // namespace vesko::phone
