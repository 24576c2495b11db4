#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string_view>

namespace vesko {

// Removes the temporary files our writers leave behind when they are killed: whole-file replacement's
// ".<name>.<pid>-<n>.tmp" once process <pid> no longer runs, and either that or the sprite loader's
// "<cache name>_tmp" once it is older than kStaleAge. Nothing else is touched: other names, folders, links
// and files of writers that still run stay. Any thread.
class TempFileSweep {
public:
    // No writer of ours takes this long; a file this old is left over even if its process id runs again.
    static constexpr std::chrono::hours kStaleAge{24};
    // The sprite loader downloads a cache file under its name followed by this, then renames it.
    static constexpr std::string_view kDownloadSuffix = "_tmp";

    // Whether a file of this name and age is a stale temporary file of ours.
    static bool IsStale(std::string_view a_strFileName, std::filesystem::file_time_type::duration a_age);
    // Sweeps the folder itself (not below it); the number of files removed.
    static size_t SweepFolder(const std::filesystem::path& a_folder);
    // Sweeps the folder and every folder below it, without following links; the number of files removed.
    static size_t SweepTree(const std::filesystem::path& a_root);
    // Sweeps the folder unless this process has swept it before; for the first download into a folder.
    static void SweepFolderOnce(const std::filesystem::path& a_folder);
};

}  // namespace vesko
