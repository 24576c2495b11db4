#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace vesko::engine {
class Engine;
class Texture2D;
}  // namespace vesko::engine

namespace vesko::phone {

// The device's photo albums: an album is a folder of that name inside the user's pictures folder
// (engine::PicturesFolder). A picture is written under a temporary name beside its place and renamed only
// when whole, so a failed save leaves no partial file; a name already in the album gets "_1", "_2" ... before
// its extension instead of replacing the picture there. Saving needs the storage permission. Main thread.
class Album {
public:
    static constexpr const char* kPermission = "android.permission.WRITE_EXTERNAL_STORAGE";
    static constexpr float kJpegQuality = 90.f;

    explicit Album(engine::Engine& a_engine) : m_engine(a_engine) {}
    static Album& Of(engine::Engine& a_engine);

    // The album's folder; the pictures folder itself for an empty name.
    static std::filesystem::path FolderOf(std::string_view a_strAlbum);

    // Writes the image into the album: PNG for a name ending in ".png", JPEG for ".jpg" or ".jpeg" (any
    // case), and JPEG with ".jpg" added to any other name. The path written, or none with a log line: no
    // permission, an album or file name that is not one plain name, an image that cannot be encoded, a
    // folder that cannot be made or written.
    std::optional<std::filesystem::path> Save(const engine::Texture2D& a_image, std::string_view a_strAlbum,
                                              std::string_view a_strFileName);

private:
    engine::Engine& m_engine;
};

}  // namespace vesko::phone
