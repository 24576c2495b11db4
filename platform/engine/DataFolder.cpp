#include "platform/engine/DataFolder.h"

#include <stdlib.h>

#include <string>
#include <system_error>

#include "platform/engine/Log.h"

namespace vesko::engine {

namespace {

// The XDG rules ignore relative values, so a stray "XDG_DATA_HOME=data" cannot move the folder into the
// current directory.
std::optional<std::filesystem::path> AbsoluteEnv(const char* a_name) {
    const char* value = ::getenv(a_name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    std::filesystem::path p(value);
    if (!p.is_absolute()) return std::nullopt;
    return p;
}

}  // namespace

std::optional<std::filesystem::path> HomeFolder() { return AbsoluteEnv("HOME"); }

std::filesystem::path DefaultDataFolder(std::string_view a_appName) {
    if (auto xdg = AbsoluteEnv("XDG_DATA_HOME")) return *xdg / a_appName;
    if (auto home = HomeFolder()) return *home / ".local" / "share" / a_appName;
    std::error_code ec;
    auto temp = std::filesystem::temp_directory_path(ec);
    if (ec) temp = "/tmp";
    return temp / (std::string(a_appName) + "-data");
}

bool EnsureFolder(const std::filesystem::path& a_folder) {
    if (a_folder.empty()) {
        Log::Error("EnsureFolder: empty folder name");
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(a_folder, ec);
    if (ec) {
        Log::Error("EnsureFolder: cannot create " + a_folder.string() + ": " + ec.message());
        return false;
    }
    if (!std::filesystem::is_directory(a_folder, ec)) {
        Log::Error("EnsureFolder: " + a_folder.string() + " exists and is not a folder");
        return false;
    }
    return true;
}

}  // namespace vesko::engine
