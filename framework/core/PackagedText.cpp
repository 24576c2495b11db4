/*
 * Finds a packaged text by its resource path, through an installed loader or else from files below
 * a root folder. Loader and root are shared by the process behind one mutex, and Load copies both
 * so that neither the loader nor file access runs under the lock.
 */
#include "framework/core/PackagedText.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

namespace vesko {

namespace {

struct State {
    std::mutex mutex;
    std::shared_ptr<const PackagedText::Loader> loader;
    std::string root = "resources";
};

State& state() {
    static State s;
    return s;
}

std::optional<std::string> LoadFile(const std::string& a_strRoot, std::string_view a_strPath) {
    namespace fs = std::filesystem;
    const std::string_view path = a_strPath;
    // A resource path never leaves the resource folder.
    const fs::path relative = fs::path(std::string(path)).lexically_normal();
    // Normalising gathers surplus ".." at the front, so testing the first element is enough:
    // "a/../../b" becomes "../b" and is refused. The empty path is caught first, as it has no
    // first element.
    if (path.empty() || relative.is_absolute() || *relative.begin() == "..") return std::nullopt;
    // The exact name wins over the extensions, which are tried in this order.
    for (const char* extension : {"", ".json", ".xml", ".txt", ".bytes"}) {
        const fs::path file = fs::path(a_strRoot) / (relative.string() + extension);
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) continue;
        std::ifstream in(file, std::ios::binary);
        if (!in) continue;
        std::ostringstream text;
        text << in.rdbuf();
        // An empty file gives an empty text, which differs from none.
        return text.str();
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> PackagedText::Load(std::string_view a_strPath) {
    std::shared_ptr<const Loader> loader;
    std::string root;
    {
        std::lock_guard lock(state().mutex);
        loader = state().loader;
        root = state().root;
    }
    return loader ? (*loader)(a_strPath) : LoadFile(root, a_strPath);
}

void PackagedText::SetLoader(Loader a_loader) {
    auto loader = a_loader ? std::make_shared<const Loader>(std::move(a_loader)) : nullptr;
    std::lock_guard lock(state().mutex);
    state().loader = std::move(loader);
}

void PackagedText::SetRoot(std::string a_strRoot) {
    std::lock_guard lock(state().mutex);
    state().root = std::move(a_strRoot);
}

}  // namespace vesko
