/*
 * Saves a texture as a picture file and returns the path it ended up at. Save runs in a fixed
 * order: permission and name checks, encoding in memory, creating the folder, writing and syncing
 * a hidden temporary file, and last MoveIntoPlace, which picks the final name. The file helpers
 * report failure by their return value and leave the reason in errno, which Save turns into its
 * log line.
 */
#include "platform/phone/media/Album.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "platform/engine/AppFolders.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/phone/permissions/Permissions.h"

namespace vesko::phone {

using engine::Log;
namespace fs = std::filesystem;

namespace {

// Gives each stem 1000 candidates: for "a.jpg" these are "a.jpg" itself and then "a_1.jpg" to
// "a_999.jpg".
constexpr int kMaxSuffix = 999;

// A name that stays inside its folder: no separator, no parent or self reference, no NUL.
bool PlainName(std::string_view a_name) {
    // The length 2 is spelled out because a view made from the literal alone would end at the NUL
    // and look for "/" only.
    return !a_name.empty() && a_name != "." && a_name != ".." &&
           a_name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// Changes ASCII letters only, so the bytes of a UTF-8 name stay intact and the locale plays no
// part.
std::string Lower(std::string_view a_text) {
    std::string out(a_text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool EndsWith(std::string_view a_text, std::string_view a_end) {
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the ending.
    return a_text.size() >= a_end.size() && a_text.substr(a_text.size() - a_end.size()) == a_end;
}

// write may take fewer bytes than offered, so the loop goes on from the first byte not yet
// written.
bool WriteAll(int a_fd, const std::vector<uint8_t>& a_bytes) {
    size_t done = 0;
    while (done < a_bytes.size()) {
        const ssize_t n = ::write(a_fd, a_bytes.data() + done, a_bytes.size() - done);
        // A signal that arrives before anything is written is no failure; the same bytes are
        // offered again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Moves the temporary file to the name, or to the first free suffixed name; never over a picture.
std::optional<fs::path> MoveIntoPlace(const fs::path& a_temp, const fs::path& a_folder,
                                      const std::string& a_stem, const std::string& a_ext) {
    for (int n = 0; n <= kMaxSuffix; ++n) {
        const fs::path target =
            a_folder / (n == 0 ? a_stem + a_ext : a_stem + "_" + std::to_string(n) + a_ext);
        // The check for a taken name and the rename are one atomic step, so a file that appears
        // between two tries is not overwritten.
        if (::renameat2(AT_FDCWD, a_temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return target;
        if (errno == EEXIST) continue;
        // Only these two errors lead on to the hard link. Others, such as a full disk, would not
        // go away with another suffix, so the search ends there.
        if (errno != EINVAL && errno != ENOSYS) return std::nullopt;
        // A file system without the no-replace rename: a hard link fails on a taken name just the same.
        if (::link(a_temp.c_str(), target.c_str()) == 0) {
            ::unlink(a_temp.c_str());
            return target;
        }
        if (errno != EEXIST) return std::nullopt;
    }
    // All candidates were taken; Save builds its message from this value.
    errno = EEXIST;
    return std::nullopt;
}

}  // namespace

Album& Album::Of(engine::Engine& a_engine) { return a_engine.Extension<Album>(); }

fs::path Album::FolderOf(std::string_view a_strAlbum) {
    const fs::path pictures = engine::PicturesFolder();
    return a_strAlbum.empty() ? pictures : pictures / fs::path(std::string(a_strAlbum));
}

std::optional<fs::path> Album::Save(const engine::Texture2D& a_image, std::string_view a_strAlbum,
                                    std::string_view a_strFileName) {
    const std::string what =
        "album: cannot save '" + std::string(a_strFileName) + "' in '" + std::string(a_strAlbum) + "': ";
    if (!Permissions::Of(m_engine).IsGranted(kPermission)) {
        Log::Warning(what + "the storage permission is not granted");
        return std::nullopt;
    }
    // An empty album is allowed and means the pictures folder itself, while an empty file name is
    // refused.
    if (!PlainName(a_strFileName) || (!a_strAlbum.empty() && !PlainName(a_strAlbum))) {
        Log::Error(what + "an album and a file are named by one plain name each");
        return std::nullopt;
    }
    std::string name(a_strFileName);
    const std::string lower = Lower(name);
    const bool png = EndsWith(lower, ".png");
    // Only the lower-case copy is compared, so "Photo.JPG" keeps its spelling, while "shot.gif"
    // becomes "shot.gif.jpg".
    if (!png && !EndsWith(lower, ".jpg") && !EndsWith(lower, ".jpeg")) name += ".jpg";
    // The name ends in a known extension by now, so a dot is found: "trip.v2.png" splits into
    // "trip.v2" and ".png".
    const size_t dot = name.rfind('.');
    const std::string stem = name.substr(0, dot);
    const std::string ext = name.substr(dot);

    // Encoding comes before any work on the disk, so an image that fails here leaves no new folder
    // behind.
    const std::vector<uint8_t> bytes = png ? a_image.EncodeToPng() : a_image.EncodeToJpg(kJpegQuality);
    if (bytes.empty()) {
        Log::Error(what + "the image cannot be encoded");
        return std::nullopt;
    }
    const fs::path folder = FolderOf(a_strAlbum);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        Log::Error(what + "cannot make " + folder.string() + ": " + ec.message());
        return std::nullopt;
    }
    static std::atomic<unsigned> s_counter{0};
    // The process id and the counter keep simultaneous saves apart. The file sits in the target
    // folder because a rename or a hard link cannot cross file systems.
    const fs::path temp =
        folder / ("." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(++s_counter) + ".tmp");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Error(what + "cannot write in " + folder.string() + ": " + std::strerror(errno));
        return std::nullopt;
    }
    // The data must reach the disk before the final name exists, or a power loss could leave that
    // name on an incomplete file.
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even after a failed write; its own
    // error counts as a failed save too.
    ok = ::close(fd) == 0 && ok;
    std::optional<fs::path> placed;
    if (ok) placed = MoveIntoPlace(temp, folder, stem, ext);
    if (!placed) {
        Log::Error(what + "cannot write " + (folder / name).string() + ": " + std::strerror(errno));
        fs::remove(temp, ec);
        return std::nullopt;
    }
    return placed;
}

}  // namespace vesko::phone
