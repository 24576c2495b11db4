#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/engine/StoreFiles.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vesko::engine {

// The stored settings: texts, 32-bit integers and floats by key, kept in one SQLite file. Every write is
// its own durable transaction (write-ahead log with synchronous=FULL: one sync per write), so a crash loses
// at most the write in flight. A key holds one kind of value; reading it as another kind answers the caller's
// default. Safe to call from any thread.
class Settings {
public:
    // Opens or creates the store; nullptr (and a log line) when the file cannot be used, with the reason in
    // a_failure when given. An existing file that is not a settings store is left untouched.
    static std::unique_ptr<Settings> Open(const std::filesystem::path& a_file,
                                          StoreFailure* a_failure = nullptr);

    // What opening the store of a data folder found.
    struct OpenReport {
        StoreFailure failure = StoreFailure::None;  // why there is no store
        std::filesystem::path setAside;             // where a damaged store was kept; empty when none was
    };
    // Open, but a damaged store (no SQLite file, no settings store, failing its integrity check, a folder)
    // is set aside and a new one made in its place, so that it does not hide the rest for good.
    static std::unique_ptr<Settings> OpenMending(const std::filesystem::path& a_file, OpenReport& a_report);

private:
    struct CloseDb {
        void operator()(sqlite3* a_db) const;
    };
    struct Finalize {
        void operator()(sqlite3_stmt* a_stmt) const;
    };
    using Db = std::unique_ptr<sqlite3, CloseDb>;
    using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;
    // Only Open makes one.
    struct OpenToken {
        explicit OpenToken() = default;
    };

public:
    Settings(OpenToken, std::filesystem::path a_file, Db a_db);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // The writes answer whether the value was stored; a failed one (a full disk, say) is logged, and
    // lastFailure() says why.
    std::string GetString(std::string_view a_key, std::string_view a_default = "") const;
    bool SetString(std::string_view a_key, std::string_view a_value);
    int32_t GetInt(std::string_view a_key, int32_t a_default = 0) const;
    bool SetInt(std::string_view a_key, int32_t a_value);
    float GetFloat(std::string_view a_key, float a_default = 0) const;
    bool SetFloat(std::string_view a_key, float a_value);
    // The kind of the latest failed statement; None while none has failed.
    StoreFailure lastFailure() const { return m_lastFailure; }

    bool HasKey(std::string_view a_key) const;
    void DeleteKey(std::string_view a_key);
    void DeleteAll();
    // Every write is already on disk when it returns; kept as the flush point callers expect.
    void Save();

    const std::filesystem::path& File() const { return m_file; }

private:
    enum class Kind { Text = 0, Int = 1, Float = 2 };

    bool Prepare();
    // Whether every page of the file reads (SQLite's quick check).
    bool Intact();
    // Steps the lookup for the key; true with the statement on its row when the key holds that kind.
    bool Find(std::string_view a_key, Kind a_kind) const;
    template <typename Bind>
    bool Put(std::string_view a_key, Kind a_kind, Bind&& a_bind);
    bool Run(sqlite3_stmt* a_stmt, std::string_view a_what) const;
    void Fail(std::string_view a_what) const;

    std::filesystem::path m_file;
    mutable std::mutex m_mutex;
    Db m_db;
    Statement m_get;
    Statement m_put;
    Statement m_delete;
    Statement m_deleteAll;
    mutable std::atomic<StoreFailure> m_lastFailure{StoreFailure::None};
};

}  // namespace vesko::engine
