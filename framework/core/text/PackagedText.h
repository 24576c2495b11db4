#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vesko {

// Packaged text resources looked up by a path without extension ("String/config"): through an installed
// loader, else the running engine's resources, else the same lookup over a root folder.
class PackagedText {
public:
    using Loader = std::function<std::optional<std::string>(std::string_view a_strPath)>;

    static std::optional<std::string> Load(std::string_view a_strPath);
    // An empty loader restores the file lookup.
    static void SetLoader(Loader a_loader);
    // The folder of the file lookup; "resources" (relative to the working folder) by default.
    static void SetRoot(std::string a_strRoot);
};

}  // namespace vesko
