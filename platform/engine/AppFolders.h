#pragma once

#include <filesystem>

namespace vesko::engine {

// The user's folders as the XDG user directories name them: the environment (XDG_DESKTOP_DIR,
// XDG_DOCUMENTS_DIR, XDG_PICTURES_DIR, XDG_VIDEOS_DIR), else user-dirs.dirs in the config folder, else
// ~/Desktop, ~/Documents, ~/Pictures and ~/Videos. The folder need not exist.
std::filesystem::path DesktopFolder();
std::filesystem::path DocumentsFolder();
std::filesystem::path PicturesFolder();
std::filesystem::path VideosFolder();

}  // namespace vesko::engine
