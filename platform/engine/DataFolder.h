#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vesko::engine {

// The user's home folder: HOME when it is set and absolute, else the home the user database gives this user
// when that folder exists; none otherwise.
std::optional<std::filesystem::path> HomeFolder();

// Where the application keeps its data unless told otherwise: $XDG_DATA_HOME/<app>, else
// <home>/.local/share/<app>; only without any home, PerUserTempFolder.
std::filesystem::path DefaultDataFolder(std::string_view a_appName);

// "<app>-data-<uid>" in the system temp folder: a name of this user's own in a folder everybody shares, so
// EnsurePrivateFolder must refuse it when another user made it first.
std::filesystem::path PerUserTempFolder(std::string_view a_appName);

// Creates the folder and its parents when missing. False (and a log line) when it cannot be created or
// the name is taken by something that is not a folder.
bool EnsureFolder(const std::filesystem::path& a_folder);

// Makes sure that a folder for private data is this user's alone. A missing folder is made with mode 0700
// (its parents as EnsureFolder makes them); an existing one of ours that others may read or enter is narrowed
// to 0700, with a warning. Refused, false with the reason in a_error: a name taken by something other than
// a folder, a folder or symbolic link that belongs to another user, and a folder the group or others may
// write to (files may have been planted in it; the reason says how to make it private), and a folder this
// process cannot create a file in (the data would be lost when the program closes).
bool EnsurePrivateFolder(const std::filesystem::path& a_folder, std::string& a_error);

}  // namespace vesko::engine
