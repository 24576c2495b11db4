#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vesko::engine {

// Hands an address or a file to the desktop's opener (default "xdg-open") as one argument, without a
// shell, and does not wait for it. Addresses partly come from server data, so only http and https (the
// browser), "tel:" and "mailto:" pass; anything else, or text with control characters, is refused with
// a log line. False when refused or when the opener cannot be started.
bool OpenURL(std::string_view a_url);
// The file must exist and be a regular file; the opener gets its absolute path.
bool OpenFile(const std::filesystem::path& a_file);

// The program started by the two calls above, looked up on PATH unless it contains a slash;
// "" restores the default.
void SetOpenerCommand(std::string a_command);

}  // namespace vesko::engine
