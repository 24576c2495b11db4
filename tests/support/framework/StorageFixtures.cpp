/*
 * Builds SQLite files for storage tests, runs SQL on them and reads single columns back. Each SQL
 * helper opens a connection of its own and closes it before it returns or reports an error, so
 * calls share nothing but the file. The text scope swaps the loader behind PackagedText, which is
 * shared state, so two such scopes should not overlap.
 */
#include "tests/support/framework/StorageFixtures.h"

#include <sqlite3.h>

#include <stdexcept>

#include "framework/core/text/PackagedText.h"
#include "platform/engine/Resources.h"
#include "tests/support/TestEngine.h"

namespace vesko::test {

std::filesystem::path FixtureFolder(std::string_view a_name) {
    return TestEngine::SourceFolder() / "tests" / "fixtures" / a_name;
}

TemplateFolders::TemplateFolders(const std::string& a_strTemplate, const std::string& a_strSchema) {
    RunSql(m_assets / a_strTemplate, TempDir::Read(FixtureFolder("storage") / a_strSchema));
}

void RunSql(const std::filesystem::path& a_file, const std::string& a_strSql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(a_file.c_str(), &db) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be closed too;
        // closing a null one does nothing.
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + a_file.string());
    }
    char* error = nullptr;
    const int rc = sqlite3_exec(db, a_strSql.c_str(), nullptr, nullptr, &error);
    // Copied before the buffer is freed, since the exception below still needs the text.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("SQL failed: " + message);
}

std::vector<std::string> QueryColumn(const std::filesystem::path& a_file, const std::string& a_strSql) {
    sqlite3* db = nullptr;
    std::vector<std::string> out;
    // Read-write, so that the hot journal of a writer killed mid-statement is rolled back as by any reader;
    // a read-only connection fails on it.
    if (sqlite3_open_v2(a_file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + a_file.string());
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, a_strSql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error("SQL failed: " + message);
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // The pointer is valid only until the next step or the finalize, so the text is copied
        // into the result at once.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        out.emplace_back(text ? text : "");
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

ScopedFixtureTexts::ScopedFixtureTexts(const std::filesystem::path& a_root) {
    // The lambda owns its Resources object, so the loader keeps working after this constructor has
    // returned.
    PackagedText::SetLoader([resources = engine::Resources(a_root)](std::string_view a_strPath) {
        return resources.LoadText(a_strPath);
    });
}

ScopedFixtureTexts::~ScopedFixtureTexts() { PackagedText::SetLoader({}); }

}  // namespace vesko::test
