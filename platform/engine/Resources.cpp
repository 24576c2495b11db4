/*
 * Turns relative resource names into files below one root and reads them whole. A lookup goes
 * through Find, which vets the name as text, probes the disk for a regular file and then checks
 * where symbolic links really lead. ReadFile builds on Find and logs missing names, and both
 * loaders are thin layers over it. Lookups change no member: they work from the two root paths set
 * at construction.
 */
#include "platform/engine/Resources.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "platform/engine/Log.h"

namespace vesko::engine {

namespace {

// Names are checked before they touch the file system: no absolute path, no "..", no control characters
// (a NUL would silently cut the name short).
bool Acceptable(std::string_view a_path) {
    if (a_path.empty()) return false;
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be -61 there and
    // count as a control character.
    if (std::any_of(a_path.begin(), a_path.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
        return false;
    }
    const std::filesystem::path p(a_path);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    // Compares whole components, so "a..b" passes while "a/../b" is refused even though it would
    // stay inside the root.
    return std::none_of(p.begin(), p.end(), [](const std::filesystem::path& s) { return s == ".."; });
}

// Keeps a refused name on one log line: a name with a newline between a and b is logged as "a?b".
std::string Printable(std::string_view a_path) {
    std::string out;
    for (char c : a_path) {
        if (static_cast<unsigned char>(c) < 0x20) {
            out += '?';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

std::filesystem::path FindResourcesFolder(const std::filesystem::path& a_exeFolder,
                                          const std::filesystem::path& a_installed,
                                          const std::filesystem::path& a_developer) {
    if (!a_exeFolder.empty() && !a_installed.empty()) {
        // Normalizing folds the ".." of an install layout: "/opt/x/bin" with "../share" gives
        // "/opt/x/share".
        const std::filesystem::path installed = (a_exeFolder / a_installed).lexically_normal();
        std::error_code ec;
        if (std::filesystem::is_directory(installed, ec)) return installed;
    }
    // Returned without a check, so the caller can get a folder that does not exist.
    return a_developer;
}

Resources::Resources(std::filesystem::path a_root) : m_root(std::move(a_root)) {
    std::error_code ec;
    // The weak form resolves links in the part that exists and accepts a missing tail, so the root
    // need not exist yet. m_root keeps the spelling it was given.
    m_canonicalRoot = std::filesystem::weakly_canonical(std::filesystem::absolute(m_root, ec), ec);
    if (ec) m_canonicalRoot = m_root.lexically_normal();
}

// Compares component by component, not as strings: with root "/data/res", the file "/data/res2/a"
// fails at "res2" though its text begins with the root's.
bool Resources::Inside(const std::filesystem::path& a_file) const {
    std::error_code ec;
    const auto real = std::filesystem::weakly_canonical(a_file, ec);
    if (ec) return false;
    auto r = m_canonicalRoot.begin();
    auto f = real.begin();
    for (; r != m_canonicalRoot.end(); ++r, ++f) {
        if (r->empty()) continue;  // the trailing "" of a root written with a final slash
        if (f == real.end() || *r != *f) return false;
    }
    return true;
}

std::optional<std::filesystem::path> Resources::Find(std::string_view a_path, bool& a_refused) const {
    a_refused = false;
    if (!Acceptable(a_path)) {
        Log::Error("Resources: refused path \"" + Printable(a_path) + "\"");
        a_refused = true;
        return std::nullopt;
    }
    const std::filesystem::path base = (m_root / std::filesystem::path(a_path)).lexically_normal();
    std::optional<std::filesystem::path> hit;
    auto take = [&hit](std::filesystem::path a_p) {
        std::error_code ec;
        // Only regular files count, so a folder with the exact name does not stop the search
        // through the extensions.
        if (std::filesystem::is_regular_file(a_p, ec)) hit = std::move(a_p);
        return hit.has_value();
    };
    if (!take(base)) {
        for (const char* ext : kExtensions) {
            std::filesystem::path p = base;
            // The extension is appended, never swapped: "a.b" is tried as "a.b.json". The order of
            // kExtensions decides between several matches.
            if (take(p += ext)) break;
        }
    }
    // Runs after the probing because only an existing file shows where its links end. A refused
    // hit ends the lookup; later extensions are not tried.
    if (hit && !Inside(*hit)) {
        Log::Error("Resources: refused \"" + Printable(a_path) + "\": it leads outside " + m_root.string());
        a_refused = true;
        return std::nullopt;
    }
    return hit;
}

std::optional<std::filesystem::path> Resources::Resolve(std::string_view a_path) const {
    bool refused = false;
    return Find(a_path, refused);
}

bool Resources::Exists(std::string_view a_path) const { return Resolve(a_path).has_value(); }

std::optional<std::string> Resources::ReadFile(std::string_view a_path) const {
    bool refused = false;
    const auto file = Find(a_path, refused);
    if (!file) {
        if (!refused) Log::Warning("Resources: not found \"" + std::string(a_path) + "\"");
        return std::nullopt;
    }
    std::ifstream in(*file, std::ios::binary);
    std::string content;
    char buffer[1 << 16];
    // The last, short block sets the fail state yet still delivers bytes, hence the gcount test. A
    // file of 70000 bytes arrives as 65536, then 4464, then 0, which ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        content.append(buffer, static_cast<size_t>(in.gcount()));
    // Only reaching the end of the file counts as success. A file that did not open never sets eof
    // and so ends here too, while an empty file gives an empty string.
    if (in.bad() || !in.eof()) {
        Log::Error("Resources: cannot read " + file->string());
        return std::nullopt;
    }
    return content;
}

std::optional<std::string> Resources::LoadText(std::string_view a_path) const { return ReadFile(a_path); }

std::optional<std::vector<uint8_t>> Resources::LoadBytes(std::string_view a_path) const {
    auto text = ReadFile(a_path);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

}  // namespace vesko::engine
