/*
 * Resolves four user folders through one shared lookup that tries the environment, then
 * user-dirs.dirs, then a fixed name under the home folder. A value that Expand refuses counts as
 * missing, so the search goes on to the next source. Nothing is cached or created: a call reads
 * the environment, and if needed the file, again.
 */
#include "platform/engine/AppFolders.h"

#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/engine/DataFolder.h"

namespace vesko::engine {

namespace {

std::filesystem::path Home() {
    if (auto home = HomeFolder()) return *home;
    std::error_code ec;
    auto temp = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path("/tmp") : temp;
}

// user-dirs.dirs allows only "$HOME/..." or an absolute path; anything else is ignored.
std::optional<std::filesystem::path> Expand(std::string_view a_value, const std::filesystem::path& a_home) {
    constexpr std::string_view kHome = "$HOME";
    if (a_value.substr(0, kHome.size()) == kHome) {
        std::string_view rest = a_value.substr(kHome.size());
        // "$HOME/Pics" leaves "/Pics" and passes; "$HOMEPics" leaves "Pics" and is refused,
        // because it names a different variable.
        if (!rest.empty() && rest[0] != '/') return std::nullopt;
        while (!rest.empty() && rest[0] == '/') rest.remove_prefix(1);
        // The leading slashes had to go first: joining a path with an absolute one drops the left
        // side, here the home folder.
        return rest.empty() ? a_home : a_home / rest;
    }
    if (!a_value.empty() && a_value[0] == '/') return std::filesystem::path(a_value);
    return std::nullopt;
}

// The value of KEY="..." in the file, the last assignment winning as it does when a shell reads it.
std::optional<std::string> ReadUserDirs(const std::filesystem::path& a_file, std::string_view a_key) {
    std::ifstream in(a_file);
    std::optional<std::string> found;
    for (std::string line; std::getline(in, line);) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        std::string_view rest = std::string_view(line).substr(start);
        // The key must be followed directly by =", so a longer key that merely begins with a_key
        // does not match.
        if (rest.substr(0, a_key.size()) != a_key || rest.substr(a_key.size(), 2) != "=\"") continue;
        rest.remove_prefix(a_key.size() + 2);
        std::string value;
        bool closed = false;
        for (size_t i = 0; i < rest.size() && !closed; ++i) {
            if (rest[i] == '\\' && i + 1 < rest.size()) {
                // A backslash takes the next character literally, so an escaped quote does not end
                // the value.
                value += rest[++i];
            } else if (rest[i] == '"') {
                closed = true;
            } else {
                value += rest[i];
            }
        }
        // A line without its closing quote is skipped and leaves an earlier assignment in force.
        if (closed) found = value;
    }
    return found;
}

std::filesystem::path UserFolder(const char* a_key, const char* a_fallback) {
    const auto home = Home();
    if (const char* env = ::getenv(a_key); env != nullptr && *env != '\0') {
        if (auto p = Expand(env, home)) return *p;
    }
    std::filesystem::path config = home / ".config";
    if (const char* xdg = ::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') config = xdg;
    if (auto value = ReadUserDirs(config / "user-dirs.dirs", a_key)) {
        if (auto p = Expand(*value, home)) return *p;
    }
    return home / a_fallback;
}

}  // namespace

std::filesystem::path DesktopFolder() { return UserFolder("XDG_DESKTOP_DIR", "Desktop"); }
std::filesystem::path DocumentsFolder() { return UserFolder("XDG_DOCUMENTS_DIR", "Documents"); }
std::filesystem::path PicturesFolder() { return UserFolder("XDG_PICTURES_DIR", "Pictures"); }
std::filesystem::path VideosFolder() { return UserFolder("XDG_VIDEOS_DIR", "Videos"); }

}  // namespace vesko::engine
