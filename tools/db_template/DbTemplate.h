#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vesko::tools {

// A packaged database template made from its reviewable schema script.
class DbTemplate {
public:
    // Runs the script on a new database and compacts it into a_out. The file is written beside a_out and
    // renamed over it, so a failed run leaves an existing template as it was. False with the reason in
    // a_pError.
    static bool Build(const std::filesystem::path& a_schema, const std::filesystem::path& a_out,
                      std::string* a_pError = nullptr);
    // What the template's users rely on, as text: each schema object (type, name, table, SQL) in name order,
    // then the stored "DB_VER". None, with the reason in a_pError, for a file that is no database or lacks
    // the key/value table.
    static std::optional<std::string> Describe(const std::filesystem::path& a_file,
                                               std::string* a_pError = nullptr);
};

}  // namespace vesko::tools
