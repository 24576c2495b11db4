/*
 * Decides by name and age whether a file is a leftover of an interrupted write, and deletes it if
 * so. The sweep methods walk a folder or a tree and hand each entry to RemoveIfStale, which checks
 * the file type, measures the age and asks IsStale. IsStale matches the two name forms and, for
 * the form that carries a process id, asks the system about that process. File system errors
 * surface as "not removed" or an early end of the walk. The only shared state is the mutex-guarded
 * set of folders already swept.
 */
#include "framework/core/resources/TempFileSweep.h"

#include <signal.h>
#include <sys/types.h>

#include <cerrno>
#include <charconv>
#include <mutex>
#include <set>
#include <system_error>

namespace vesko {

namespace {

// Empty text is rejected so that names such as ".a.-3.tmp" or ".a.12-.tmp" do not match.
bool IsDigits(std::string_view a_text) {
    if (a_text.empty()) return false;
    for (const char c : a_text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The writer's process id of a whole-file replacement's temporary name ".<name>.<pid>-<n>.tmp"; 0 when the
// name is not of that form.
pid_t ReplacementWriter(std::string_view a_name) {
    // Example: ".save.json.4711-3.tmp" has the stem ".save.json.4711-3"; its last dot is at 10,
    // the counter is "4711-3" and the result is 4711. Searching from the end lets <name> contain
    // dots itself.
    constexpr std::string_view kTail = ".tmp";
    if (a_name.size() < 2 || a_name.front() != '.' || !a_name.ends_with(kTail)) return 0;
    const std::string_view stem = a_name.substr(0, a_name.size() - kTail.size());
    const size_t dot = stem.rfind('.');
    if (dot == std::string_view::npos || dot < 2) return 0;  // ".<name>" needs a name
    const std::string_view counter = stem.substr(dot + 1);
    const size_t dash = counter.find('-');
    if (dash == std::string_view::npos || !IsDigits(counter.substr(0, dash)) ||
        !IsDigits(counter.substr(dash + 1)))
        return 0;
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(counter.data(), counter.data() + dash, pid);
    // An id too large for pid_t fails in from_chars, and "0" parses but is no single process (kill
    // treats 0 as the caller's process group), so both count as no match.
    return ec == std::errc() && pid > 0 ? pid : 0;
}

// "<32 lowercase hex digits>[.<1 to 5 letters or digits>]_tmp": a cache name of the sprite loader's download.
bool IsDownloadTemp(std::string_view a_name) {
    if (!a_name.ends_with(TempFileSweep::kDownloadSuffix)) return false;
    const std::string_view name = a_name.substr(0, a_name.size() - TempFileSweep::kDownloadSuffix.size());
    if (name.size() < 32) return false;
    for (const char c : name.substr(0, 32))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    const std::string_view extension = name.substr(32);
    if (extension.empty()) return true;
    // The size includes the dot: ".png" is 4, and 6 allows the five characters at most.
    if (extension.front() != '.' || extension.size() < 2 || extension.size() > 6) return false;
    for (const char c : extension.substr(1))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

// Signal 0 delivers nothing and only checks that the process exists. EPERM means that it exists
// but belongs to another user, so it still counts as running.
bool IsRunning(pid_t a_pid) { return ::kill(a_pid, 0) == 0 || errno == EPERM; }

bool RemoveIfStale(const std::filesystem::directory_entry& a_entry) {
    std::error_code ec;
    // is_regular_file follows links, so a link to a regular file passes it; the second test is
    // what keeps links.
    if (!a_entry.is_regular_file(ec) || a_entry.is_symlink(ec)) return false;
    const auto written = a_entry.last_write_time(ec);
    if (ec) return false;
    // A write time in the future gives a negative age, which never counts as old.
    const auto age = std::filesystem::file_time_type::clock::now() - written;
    if (!TempFileSweep::IsStale(a_entry.path().filename().string(), age)) return false;
    // False also when the file could not be removed or was already gone, so the sweeps count real
    // removals only.
    return std::filesystem::remove(a_entry.path(), ec);
}

}  // namespace

bool TempFileSweep::IsStale(std::string_view a_strFileName, std::filesystem::file_time_type::duration a_age) {
    const bool old = a_age > kStaleAge;
    // Age is tested first, so an old file goes without asking about its process. The two name
    // forms cannot overlap, as one ends in ".tmp" and the other in "_tmp".
    if (const pid_t writer = ReplacementWriter(a_strFileName)) return old || !IsRunning(writer);
    return IsDownloadTemp(a_strFileName) && old;
}

size_t TempFileSweep::SweepFolder(const std::filesystem::path& a_folder) {
    size_t removed = 0;
    std::error_code ec;
    // A folder that is missing or can't be opened gives the end iterator at once and the count 0;
    // an error while advancing ends the sweep with the count so far.
    for (std::filesystem::directory_iterator it(a_folder, ec), end; !ec && it != end; it.increment(ec))
        removed += RemoveIfStale(*it) ? 1 : 0;
    return removed;
}

size_t TempFileSweep::SweepTree(const std::filesystem::path& a_root) {
    size_t removed = 0;
    std::error_code ec;
    // The default options do not descend into linked folders. An unreadable folder below the root
    // is an error here and ends the whole walk.
    for (std::filesystem::recursive_directory_iterator it(a_root, ec), end; !ec && it != end;
         it.increment(ec))
        removed += RemoveIfStale(*it) ? 1 : 0;
    return removed;
}

void TempFileSweep::SweepFolderOnce(const std::filesystem::path& a_folder) {
    static std::mutex lock;
    static std::set<std::filesystem::path> swept;
    {
        std::lock_guard guard(lock);
        // The path is compared as normalized text, so "a/./b" and "a/b" count as one folder. It is
        // entered before the sweep, so a second caller returns at once even while the first is
        // still sweeping.
        if (!swept.insert(a_folder.lexically_normal()).second) return;
    }
    // Runs outside the lock, so a slow folder does not hold up callers for other folders.
    SweepFolder(a_folder);
}

}  // namespace vesko
