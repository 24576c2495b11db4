#pragma once

#include <filesystem>

namespace vesko::engine {

// The user's folders as the XDG user directories name them: the environment (XDG_DESKTOP_DIR,
// XDG_DOCUMENTS_DIR), else user-dirs.dirs in the config folder, else ~/Desktop and ~/Documents.
// The folder need not exist.
std::filesystem::path DesktopFolder();
std::filesystem::path DocumentsFolder();

}  // namespace vesko::engine
