#include "framework/core/resources/FileReplace.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/engine/Log.h"

namespace vesko {

namespace {

// The rename is durable only once the folder that holds the name is written out too.
void SyncFolder(const std::filesystem::path& a_target) {
    std::filesystem::path folder = a_target.parent_path();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0)
        engine::Log::Warning("ReplaceFile: cannot sync the folder of " + a_target.string() + ": " +
                             std::strerror(errno));
    if (fd >= 0) ::close(fd);
}

}  // namespace

bool ReplaceFile(const std::filesystem::path& a_target, const std::function<bool(std::FILE*)>& a_write) {
    if (a_target.empty() || !a_target.has_filename()) return false;
    static std::atomic<unsigned> s_counter{0};
    std::filesystem::path temp = a_target;
    temp.replace_filename("." + a_target.filename().string() + "." + std::to_string(::getpid()) + "-" +
                          std::to_string(++s_counter) + ".tmp");
    std::FILE* file = std::fopen(temp.c_str(), "wbx");
    if (!file) return false;
    bool ok = a_write(file);
    ok = std::fflush(file) == 0 && ok;
    ok = std::ferror(file) == 0 && ok;
    // On the disk before the rename: a power cut then leaves the old file or the new one, never an empty one.
    ok = ok && ::fsync(::fileno(file)) == 0;
    ok = std::fclose(file) == 0 && ok;
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(temp, a_target, ec);
        ok = !ec;
    }
    if (!ok) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    SyncFolder(a_target);
    return true;
}

}  // namespace vesko
