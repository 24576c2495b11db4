#include "platform/engine/StoreFiles.h"

#include <sqlite3.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <system_error>

#include "platform/engine/Log.h"

namespace vesko::engine {

namespace fs = std::filesystem;

StoreFailure StoreFailureOf(int a_nSqliteCode, int a_nSystemErrno) {
    switch (a_nSqliteCode & 0xff) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE:
            return StoreFailure::None;
        case SQLITE_FULL:
            return StoreFailure::Full;
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return StoreFailure::ReadOnly;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return StoreFailure::Damaged;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return StoreFailure::Busy;
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
            break;
        default:
            return StoreFailure::Other;
    }
    // A failed read or write, or a file that cannot be opened: the system says why.
    switch (a_nSystemErrno) {
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
            return StoreFailure::Full;
        case EROFS:
        case EACCES:
        case EPERM:
            return StoreFailure::ReadOnly;
        case EISDIR:
            return StoreFailure::Damaged;
        default:
            break;
    }
    // The library does not always keep the system's reason; a write or a growth the system refused is
    // a disk that takes no more.
    switch (a_nSqliteCode) {
        case SQLITE_IOERR_WRITE:
        case SQLITE_IOERR_SHMSIZE:
        case SQLITE_IOERR_TRUNCATE:
            return StoreFailure::Full;
        default:
            return StoreFailure::Other;
    }
}

namespace {

std::string NowStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return text;
}

}  // namespace

std::optional<fs::path> SetAsideDamaged(const fs::path& a_file) {
    std::error_code ec;
    const std::string base = a_file.string() + ".damaged-" + NowStamp();
    std::string aside = base;
    for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n) aside = base + "-" + std::to_string(n);
    fs::rename(a_file, aside, ec);
    if (ec) {
        Log::Error("the damaged store " + a_file.string() + " could not be set aside: " + ec.message());
        return std::nullopt;
    }
    // The companions belong to the damaged file: left in place they would be read into the new one.
    for (const char* companion : {"-journal", "-wal", "-shm"}) {
        const fs::path from = a_file.string() + companion;
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, aside + companion, ec);
        if (ec)
            Log::Error("the damaged store's " + from.string() + " could not be set aside: " + ec.message());
    }
    Log::Warning("the damaged store " + a_file.string() + " is kept as " + aside);
    return fs::path(aside);
}

}  // namespace vesko::engine
