/*
 * Turns a SQL script into a compact SQLite file, and reads such a file back as text. Building goes
 * through a temporary database that replaces the target only after the script and the compaction
 * have both succeeded. Reading runs two queries on a read-only connection and joins their rows.
 * Failures travel up as a false or empty result, with the reason in an optional string.
 */
#include "tools/db_template/DbTemplate.h"

#include <sqlite3.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

namespace vesko::tools {

namespace fs = std::filesystem;

namespace {

struct CloseDb {
    void operator()(sqlite3* a_db) const { sqlite3_close_v2(a_db); }
};
using DbPtr = std::unique_ptr<sqlite3, CloseDb>;

bool Fail(std::string* a_pError, std::string a_strReason) {
    if (a_pError) *a_pError = std::move(a_strReason);
    return false;
}

DbPtr Open(const fs::path& a_file, int a_flags, std::string* a_pError) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(a_file.c_str(), &raw, a_flags, nullptr);
    // SQLite can hand back a handle even when opening fails, so it is owned before the result is
    // checked. The error text is copied out before the return closes it.
    DbPtr db(raw);
    if (rc != SQLITE_OK) {
        Fail(a_pError, a_file.string() + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
        return nullptr;
    }
    return db;
}

bool Exec(sqlite3* a_db, const std::string& a_strSql, std::string* a_pError) {
    char* message = nullptr;
    if (sqlite3_exec(a_db, a_strSql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    const std::string text = message ? message : sqlite3_errmsg(a_db);
    sqlite3_free(message);
    return Fail(a_pError, text);
}

std::string ColumnText(sqlite3_stmt* a_stmt, int a_column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(a_stmt, a_column));
    // The byte count is asked for after the text conversion, since that conversion can change it.
    // A NULL column and the text "NULL" read the same.
    return text ? std::string(text, sqlite3_column_bytes(a_stmt, a_column)) : std::string("NULL");
}

// Every row of the query, its columns joined by tabs, one line each.
std::optional<std::string> Rows(sqlite3* a_db, const char* a_szSql, std::string* a_pError) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(a_db, a_szSql, -1, &raw, nullptr) != SQLITE_OK) {
        Fail(a_pError, sqlite3_errmsg(a_db));
        return std::nullopt;
    }
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, &sqlite3_finalize);
    std::string out;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(stmt.get()); ++i) {
            if (i > 0) out += '\t';
            out += ColumnText(stmt.get(), i);
        }
        out += '\n';
    }
    if (rc != SQLITE_DONE) {
        Fail(a_pError, sqlite3_errmsg(a_db));
        return std::nullopt;
    }
    return out;
}

}  // namespace

bool DbTemplate::Build(const fs::path& a_schema, const fs::path& a_out, std::string* a_pError) {
    std::ifstream in(a_schema, std::ios::binary);
    if (!in) return Fail(a_pError, "cannot read the schema " + a_schema.string());
    std::ostringstream script;
    script << in.rdbuf();
    if (!in && !in.eof()) return Fail(a_pError, "cannot read the schema " + a_schema.string());

    const fs::path temp = a_out.string() + ".tmp";
    std::error_code ec;
    // A leftover from an interrupted run would be opened with its old tables still inside.
    fs::remove(temp, ec);
    {
        DbPtr db = Open(temp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, a_pError);
        if (!db) return false;
        std::string error;
        // The newline keeps a script ending in a "--" comment from swallowing COMMIT. The script
        // must not open its own transaction, as SQLite does not nest BEGIN. VACUUM cannot run
        // inside one, so it follows separately.
        if (!Exec(db.get(), "BEGIN;" + script.str() + "\nCOMMIT;", &error) ||
            !Exec(db.get(), "VACUUM;", &error)) {
            db.reset();
            fs::remove(temp, ec);
            return Fail(a_pError, a_schema.string() + ": " + error);
        }
    }
    // The block above has closed the database by now, so the renamed file is complete.
    fs::rename(temp, a_out, ec);
    if (ec) {
        fs::remove(temp, ec);
        return Fail(a_pError, "cannot write " + a_out.string() + ": " + ec.message());
    }
    return true;
}

std::optional<std::string> DbTemplate::Describe(const fs::path& a_file, std::string* a_pError) {
    std::error_code ec;
    if (!fs::is_regular_file(a_file, ec)) {
        Fail(a_pError, "no file " + a_file.string());
        return std::nullopt;
    }
    DbPtr db = Open(a_file, SQLITE_OPEN_READONLY, a_pError);
    if (!db) return std::nullopt;
    auto schema =
        Rows(db.get(), "select type, name, tbl_name, sql from sqlite_schema order by name, type;", a_pError);
    if (!schema) return std::nullopt;
    auto version =
        Rows(db.get(), "select Value from KeyValueData where Key='DB_VER' order by DataNo;", a_pError);
    if (!version) return std::nullopt;
    // Rows already end in a newline: values 7 and 8 give "DB_VER\t7\n8\n", while no matching row
    // leaves "DB_VER\t" alone.
    return *schema + "DB_VER\t" + *version;
}

}  // namespace vesko::tools
