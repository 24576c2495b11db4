#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/storage/HDBObject.h"
#include "tests/support/TempDir.h"

namespace vesko::test {

// tests/fixtures/<a_name> of the source tree.
std::filesystem::path FixtureFolder(std::string_view a_name);

// A database template built from a fixture schema, in an assets folder of its own, and a data folder to
// install it into.
class TemplateFolders {
public:
    // Builds assets/<a_strTemplate> from tests/fixtures/storage/<a_strSchema>.
    explicit TemplateFolders(const std::string& a_strTemplate = "dataTest.bytes",
                             const std::string& a_strSchema = "list_tables.sql");
    SqliteFolders folders() const { return {m_data.Path(), m_assets.Path()}; }
    const std::filesystem::path& data() const { return m_data.Path(); }
    const std::filesystem::path& assets() const { return m_assets.Path(); }

private:
    TempDir m_assets;
    TempDir m_data;
};

// Runs SQL straight through the library on the file (schemas, checks), outside the code under test; throws on
// failure so that a broken fixture stops the test.
void RunSql(const std::filesystem::path& a_file, const std::string& a_strSql);
// The first column of every row, as text ("" for NULL).
std::vector<std::string> QueryColumn(const std::filesystem::path& a_file, const std::string& a_strSql);

// A database object installed from the fixture template "dataTest.bytes" as "user.bytes", with raw reads.
struct TestDb {
    TemplateFolders folders;
    HDBObject db;
    TestDb() { db.Init("user.bytes", "dataTest.bytes", folders.folders()); }
    std::vector<std::string> Raw(const std::string& a_strSql) {
        return QueryColumn(db.GetDBPath(), a_strSql);
    }
};

// The DataNo of every item read, in order; empty when the read failed.
inline std::vector<int> Numbers(const std::optional<HDBObject::ListData>& a_items) {
    std::vector<int> out;
    if (a_items)
        for (const auto& item : *a_items) out.push_back(item.DataNo);
    return out;
}

// Packaged texts read from a fixture folder while it lives; the engine's resources afterwards.
class ScopedFixtureTexts {
public:
    explicit ScopedFixtureTexts(const std::filesystem::path& a_root);
    ~ScopedFixtureTexts();
    ScopedFixtureTexts(const ScopedFixtureTexts&) = delete;
    ScopedFixtureTexts& operator=(const ScopedFixtureTexts&) = delete;
};

}  // namespace vesko::test
