#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vesko::test {

// A fresh folder under the system temp folder, removed with everything in it when the object dies.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& a_rel) const { return m_path / a_rel; }

    // Writes the bytes to a file below the folder, creating the sub-folders on the way.
    std::filesystem::path Write(const std::filesystem::path& a_rel, std::string_view a_content) const;
    static std::string Read(const std::filesystem::path& a_file);

private:
    std::filesystem::path m_path;
};

}  // namespace vesko::test
