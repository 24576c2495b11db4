#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

namespace vesko::phone {

struct MediaFile {
    std::filesystem::path path;
    std::filesystem::file_time_type modified;
};

// What a gallery shows of a folder: the files whose extension is of the MIME type asked for ("image/*",
// "video/*" or one exact type such as "image/png"), in the folder and its sub-folders down to kMaxDepth
// levels (hidden ones and links to folders left out), newest first.
class MediaFiles {
public:
    // A folder of many years of photos must not build thousands of rows: the newest are what a user picks.
    static constexpr size_t kMaxListed = 200;
    static constexpr int kMaxDepth = 3;

    // Whether the file's extension (any case) is of the MIME type; false for a type not known here.
    static bool Matches(std::string_view a_strMimeType, const std::filesystem::path& a_file);
    // Whether the MIME type names something a gallery can list.
    static bool IsKnownType(std::string_view a_strMimeType);
    // Newest first, ties by path; an unreadable or missing folder lists nothing.
    static std::vector<MediaFile> List(const std::filesystem::path& a_folder, std::string_view a_strMimeType,
                                       size_t a_nMax = kMaxListed);
};

}  // namespace vesko::phone
