#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesko::engine {

// The folder of the running program's file (from /proc/self/exe); empty when the system does not tell.
std::filesystem::path ExecutableFolder();

// Where a program finds its packaged resources: a_installed taken from the program's folder (the layout an
// install gives, so that the tree runs wherever it is put) when that is a folder, else a_developer (the
// source tree's, compiled in, for runs from a build folder).
std::filesystem::path FindResourcesFolder(const std::filesystem::path& a_exeFolder,
                                          const std::filesystem::path& a_installed,
                                          const std::filesystem::path& a_developer);

// The packaged resources: a read-only folder tree addressed by relative paths without extension
// ("String/config", "Sounds/button"). A path names the file itself when one of that exact name exists,
// else the first of ".json", ".xml", ".txt", ".bytes", ".png", ".jpg", ".wav", ".ogg" that does.
// Paths partly come from data, so an absolute path or one that leaves the root (by "..", or through a
// symbolic link) is refused and logged. Immutable after construction; safe to use from any thread.
class Resources {
public:
    explicit Resources(std::filesystem::path a_root);

    std::optional<std::string> LoadText(std::string_view a_path) const;
    std::optional<std::vector<uint8_t>> LoadBytes(std::string_view a_path) const;
    // Neither logs a missing resource: both serve as existence tests.
    bool Exists(std::string_view a_path) const;
    std::optional<std::filesystem::path> Resolve(std::string_view a_path) const;

    // The packaged database templates ("dataFever.bytes") and other files copied out as they are.
    std::filesystem::path AssetsFolder() const { return m_root / "assets"; }
    const std::filesystem::path& Root() const { return m_root; }

    static constexpr const char* kExtensions[] = {".json", ".xml", ".txt", ".bytes",
                                                  ".png",  ".jpg", ".wav", ".ogg"};

private:
    // a_refused tells a refused name from a missing one.
    std::optional<std::filesystem::path> Find(std::string_view a_path, bool& a_refused) const;
    std::optional<std::string> ReadFile(std::string_view a_path) const;
    bool Inside(const std::filesystem::path& a_file) const;

    std::filesystem::path m_root;
    std::filesystem::path m_canonicalRoot;
};

}  // namespace vesko::engine
