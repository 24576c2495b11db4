#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace vesko::engine {

// The user's home folder from HOME; none when HOME is unset, empty or not absolute.
std::optional<std::filesystem::path> HomeFolder();

// Where the application keeps its data unless told otherwise: $XDG_DATA_HOME/<app>, else
// ~/.local/share/<app>; without a home, a folder under the system temp folder.
std::filesystem::path DefaultDataFolder(std::string_view a_appName);

// Creates the folder and its parents when missing. False (and a log line) when it cannot be created or
// the name is taken by something that is not a folder.
bool EnsureFolder(const std::filesystem::path& a_folder);

}  // namespace vesko::engine
