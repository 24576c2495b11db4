/*
 * Finds the media files of a folder, judging them by extension alone without opening them. Matches
 * and IsKnownType both look through kKinds with TypeMatches, so a type counts as known exactly
 * when at least one extension can match it. List walks the folder tree, keeps what Matches
 * accepts, then sorts and cuts the result.
 */
#include "platform/phone/media/MediaFiles.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace vesko::phone {

namespace fs = std::filesystem;

namespace {

// Both texts must be in lower case, and the extension needs its dot, because they are compared
// with lowered input.
struct Kind {
    const char* extension;
    const char* mimeType;
};

constexpr Kind kKinds[] = {
    {".jpg", "image/jpeg"},  {".jpeg", "image/jpeg"},      {".png", "image/png"},
    {".gif", "image/gif"},   {".bmp", "image/bmp"},        {".webp", "image/webp"},
    {".heic", "image/heic"}, {".heif", "image/heif"},      {".mp4", "video/mp4"},
    {".m4v", "video/mp4"},   {".mov", "video/quicktime"},  {".3gp", "video/3gpp"},
    {".webm", "video/webm"}, {".mkv", "video/x-matroska"}, {".avi", "video/x-msvideo"},
};

std::string Lower(std::string_view a_text) {
    std::string out(a_text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool TypeMatches(std::string_view a_strAsked, std::string_view a_strType) {
    if (a_strAsked.size() > 2 && a_strAsked.substr(a_strAsked.size() - 2) == "/*")
        return a_strType.substr(0, a_strAsked.size() - 1) == a_strAsked.substr(0, a_strAsked.size() - 1);
    return a_strAsked == a_strType;
}

}  // namespace

bool MediaFiles::Matches(std::string_view a_strMimeType, const fs::path& a_file) {
    const std::string asked = Lower(a_strMimeType);
    const std::string ext = Lower(a_file.extension().string());
    return std::any_of(std::begin(kKinds), std::end(kKinds), [&](const Kind& a_kind) {
        return ext == a_kind.extension && TypeMatches(asked, a_kind.mimeType);
    });
}

bool MediaFiles::IsKnownType(std::string_view a_strMimeType) {
    const std::string asked = Lower(a_strMimeType);
    return std::any_of(std::begin(kKinds), std::end(kKinds),
                       [&](const Kind& a_kind) { return TypeMatches(asked, a_kind.mimeType); });
}

std::vector<MediaFile> MediaFiles::List(const fs::path& a_folder, std::string_view a_strMimeType,
                                        size_t a_nMax) {
    std::vector<MediaFile> files;
    std::error_code ec;
    fs::recursive_directory_iterator it(a_folder, fs::directory_options::skip_permission_denied, ec);
    // An error ends the walk, but the files found so far are still sorted and returned. A missing
    // folder sets ec at once and gives an empty list.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        const std::string name = entry.path().filename().string();
        // Queries about one entry get their own error code, so an unreadable file does not end the
        // walk.
        std::error_code typeEc;
        if (!name.empty() && name[0] == '.') {
            // Skipping the entry is not enough: the next increment would still go into a hidden
            // folder.
            if (entry.is_directory(typeEc)) it.disable_recursion_pending();
            continue;
        }
        if (entry.is_directory(typeEc)) {
            // Entries directly in a_folder have depth 0. With a limit of 3 a folder at depth 2 is
            // entered and one at depth 3 is not, so "a/b/c/x.jpg" is the deepest kind of file
            // listed.
            if (it.depth() + 1 > kMaxDepth) it.disable_recursion_pending();
            continue;
        }
        if (!entry.is_regular_file(typeEc) || !Matches(a_strMimeType, entry.path())) continue;
        const auto modified = entry.last_write_time(typeEc);
        if (typeEc) continue;
        files.push_back({entry.path(), modified});
    }
    std::sort(files.begin(), files.end(), [](const MediaFile& a_a, const MediaFile& a_b) {
        return a_a.modified != a_b.modified ? a_a.modified > a_b.modified : a_a.path < a_b.path;
    });
    // The cut must follow the sort, or it would drop files in the order of the walk instead of the
    // oldest.
    if (files.size() > a_nMax) files.resize(a_nMax);
    return files;
}

}  // namespace vesko::phone
