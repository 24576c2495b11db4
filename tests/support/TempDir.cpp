/*
 * Makes a uniquely named folder, reads and writes files in it as raw bytes and deletes the tree at
 * the end; creating and writing throw on failure, removing does not.
 */
#include "tests/support/TempDir.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace vesko::test {

TempDir::TempDir() {
    std::error_code ec;
    auto base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "vesko-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and afterwards
    // pattern holds the real folder name.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::filesystem::path TempDir::Write(const std::filesystem::path& a_rel, std::string_view a_content) const {
    const auto file = m_path / a_rel;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(a_content.data(), static_cast<std::streamsize>(a_content.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file;
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string TempDir::Read(const std::filesystem::path& a_file) {
    std::ifstream in(a_file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace vesko::test
