#include "framework/core/resources/FileReplace.h"

#include <unistd.h>

#include <atomic>
#include <string>
#include <system_error>

namespace vesko {

bool ReplaceFile(const std::filesystem::path& a_target, const std::function<bool(std::FILE*)>& a_write) {
    static std::atomic<unsigned> s_counter{0};
    std::filesystem::path temp = a_target;
    temp.replace_filename("." + a_target.filename().string() + "." + std::to_string(::getpid()) + "-" +
                          std::to_string(++s_counter) + ".tmp");
    std::FILE* file = std::fopen(temp.c_str(), "wbx");
    if (!file) return false;
    bool ok = a_write(file);
    ok = std::fflush(file) == 0 && ok;
    ok = std::ferror(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(temp, a_target, ec);
        ok = !ec;
    }
    if (!ok) std::filesystem::remove(temp, ec);
    return ok;
}

}  // namespace vesko
