/*
 * Finds the folder for the application's data and prepares it for use. The lookups go from the
 * environment to the user database to the temp folder and create nothing. Creating is left to the
 * two Ensure functions: the plain one accepts an existing folder as it is, while the private one
 * also checks owner, mode and real write access, and gives a reason for each refusal.
 */
#include "platform/engine/DataFolder.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "platform/engine/Log.h"

namespace vesko::engine {

namespace {

// The XDG rules ignore relative values, so a stray "XDG_DATA_HOME=data" cannot move the folder into the
// current directory.
std::optional<std::filesystem::path> AbsoluteEnv(const char* a_name) {
    const char* value = ::getenv(a_name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    std::filesystem::path p(value);
    if (!p.is_absolute()) return std::nullopt;
    return p;
}

// Services and "env -i" runs have no HOME, yet the user still has a home where the data survives a reboot.
std::optional<std::filesystem::path> UserDatabaseHome() {
    const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no size, hence the fixed fallback.
    std::vector<char> buffer(hint > 0 ? static_cast<size_t>(hint) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 with a null result when the user has no entry, so both have to be
    // tested.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr)
        return std::nullopt;
    // pw_dir points into buffer; the path takes its own copy before the buffer goes away.
    std::filesystem::path home(found->pw_dir);
    std::error_code ec;
    if (!home.is_absolute() || !std::filesystem::is_directory(home, ec)) return std::nullopt;
    return home;
}

std::string Octal(mode_t a_mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(a_mode & 07777));
    return text;
}

std::string Quoted(const std::filesystem::path& a_path) { return "'" + a_path.string() + "'"; }

// The mode bits do not tell whether this process may write (root, ACLs, a read-only mount): a file is made
// and removed to know, so that a diary is never kept in a folder that loses it.
bool CanCreateFileIn(const std::filesystem::path& a_folder, std::string& a_reason) {
    // mkstemp replaces the X's in place with a unique name, so it needs a writable string and
    // cannot hit an existing file.
    std::string probe = (a_folder / ".write-check-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        a_reason = std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

}  // namespace

std::optional<std::filesystem::path> HomeFolder() {
    if (auto home = AbsoluteEnv("HOME")) return home;
    return UserDatabaseHome();
}

std::filesystem::path PerUserTempFolder(std::string_view a_appName) {
    std::error_code ec;
    auto temp = std::filesystem::temp_directory_path(ec);
    if (ec) temp = "/tmp";
    // The user id keeps the folders of several users apart in the shared temp folder.
    return temp / (std::string(a_appName) + "-data-" + std::to_string(::geteuid()));
}

std::filesystem::path DefaultDataFolder(std::string_view a_appName) {
    if (auto xdg = AbsoluteEnv("XDG_DATA_HOME")) return *xdg / a_appName;
    if (auto home = HomeFolder()) return *home / ".local" / "share" / a_appName;
    return PerUserTempFolder(a_appName);
}

bool EnsureFolder(const std::filesystem::path& a_folder) {
    if (a_folder.empty()) {
        Log::Error("EnsureFolder: empty folder name");
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(a_folder, ec);
    if (ec) {
        Log::Error("EnsureFolder: cannot create " + a_folder.string() + ": " + ec.message());
        return false;
    }
    if (!std::filesystem::is_directory(a_folder, ec)) {
        Log::Error("EnsureFolder: " + a_folder.string() + " exists and is not a folder");
        return false;
    }
    return true;
}

bool EnsurePrivateFolder(const std::filesystem::path& a_folder, std::string& a_error) {
    if (a_folder.empty()) {
        a_error = "the folder name is empty";
        return false;
    }
    const char* path = a_folder.c_str();
    struct stat st {};
    // lstat looks at the name itself, so a symbolic link is seen as a link and its owner can be
    // checked before it is followed.
    if (::lstat(path, &st) != 0) {
        if (errno != ENOENT) {
            a_error = "cannot read " + Quoted(a_folder) + ": " + std::strerror(errno);
            return false;
        }
        const std::filesystem::path parent = a_folder.parent_path();
        std::error_code ec;
        // A bare name such as "data" has an empty parent and needs no folder above it; ec then
        // stays clear.
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        if (ec) {
            a_error = "cannot create " + Quoted(parent) + ": " + ec.message();
            return false;
        }
        // mkdir sets the mode while creating, so the folder is at no moment open to others, and
        // EEXIST tells that someone else made it first.
        if (::mkdir(path, 0700) == 0) {
            // The umask may have taken bits the owner needs.
            ::chmod(path, 0700);
        } else if (errno != EEXIST) {
            a_error = "cannot create " + Quoted(a_folder) + ": " + std::strerror(errno);
            return false;
        }
        // Made by another process meanwhile: it is checked like any existing folder.
        if (::lstat(path, &st) != 0) {
            a_error = "cannot read " + Quoted(a_folder) + ": " + std::strerror(errno);
            return false;
        }
    }
    const uid_t uid = ::geteuid();
    if (S_ISLNK(st.st_mode)) {
        // Only its owner can point a link elsewhere later, even in a shared sticky folder.
        if (st.st_uid != uid) {
            a_error = Quoted(a_folder) + " is a symbolic link that belongs to another user (uid " +
                      std::to_string(st.st_uid) + ")";
            return false;
        }
        // From here st describes the link's target, so the checks below apply to the folder that
        // will really be used.
        if (::stat(path, &st) != 0) {
            a_error = Quoted(a_folder) + " is a symbolic link to nothing usable: " + std::strerror(errno);
            return false;
        }
    }
    if (!S_ISDIR(st.st_mode)) {
        a_error = Quoted(a_folder) + " exists and is not a folder";
        return false;
    }
    if (st.st_uid != uid) {
        a_error = Quoted(a_folder) + " belongs to another user (uid " + std::to_string(st.st_uid) +
                  "); choose a folder of your own";
        return false;
    }
    // Mode 0775 stops here, as the group may have put files in; 0755 passes and is narrowed at the
    // end.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        a_error = Quoted(a_folder) + " can be written by other users (mode " + Octal(st.st_mode) +
                  "); check what is in it, then make it private with: chmod 700 " + Quoted(a_folder);
        return false;
    }
    // Tried before the mode is changed, so a folder refused here keeps the mode it had.
    if (std::string reason; !CanCreateFileIn(a_folder, reason)) {
        a_error = "cannot write to " + Quoted(a_folder) + " (mode " + Octal(st.st_mode) + "): " + reason +
                  "; the diary could not be kept there";
        return false;
    }
    // Mode 0755 leaves 055 under this mask and is narrowed; 0700 leaves 0. st keeps the old mode,
    // which is the one the warning reports.
    if ((st.st_mode & 077) != 0) {
        if (::chmod(path, 0700) != 0) {
            a_error = "cannot make " + Quoted(a_folder) + " private: " + std::strerror(errno);
            return false;
        }
        Log::Warning(Quoted(a_folder) + " could be read by other users (mode " + Octal(st.st_mode) +
                     "); it is now private (0700)");
    }
    return true;
}

}  // namespace vesko::engine
