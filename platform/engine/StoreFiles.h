#pragma once

#include <filesystem>
#include <optional>

namespace vesko::engine {

// Why a store file (the settings, a diary, the clinic's database) could not be used, as the parent is told:
// the disk is full, the file or its folder cannot be written, the file is no sound store, or another user of
// the file holds it for now.
enum class StoreFailure { None, Full, ReadOnly, Damaged, Busy, Other };

// The kind of an SQLite result code (primary or extended), with the system error the library saw.
StoreFailure StoreFailureOf(int a_nSqliteCode, int a_nSystemErrno);

// Renames a damaged store file and its journal, "-wal" and "-shm" files to "<name>.damaged-<yyyyMMddHHmmss>"
// (with "-2", "-3", ... when that is taken), so that a new store can be made in its place while the old one
// is kept. The new path of the store file; none (logged) when it could not be renamed.
std::optional<std::filesystem::path> SetAsideDamaged(const std::filesystem::path& a_file);

}  // namespace vesko::engine
