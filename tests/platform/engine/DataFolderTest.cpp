/*
 * Checks where the data folder is placed and how it is created, checked and refused, using real
 * folders, modes and owners on disk. Cases that need a second user depend on who runs the tests:
 * root can hand files to another uid or become that user in a child process, while other users get
 * a substitute or skip the case. The environment, the umask and the log's console switch are
 * shared by the whole process, so each test that changes one puts it back.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/engine/DataFolder.h"
#include "platform/engine/Log.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

using namespace vesko::engine;
using vesko::test::ScopedEnv;
using vesko::test::TempDir;
namespace fs = std::filesystem;

namespace {

// The home the user database gives the user running the tests, when it exists.
std::optional<fs::path> DatabaseHome() {
    // Asks for the effective user, the same id the temporary folder's name is built from. The
    // record belongs to the C library and a later lookup may overwrite it, so the path is copied
    // out on return.
    const passwd* pw = ::getpwuid(::geteuid());
    if (pw == nullptr || pw->pw_dir == nullptr || pw->pw_dir[0] != '/' || !fs::is_directory(pw->pw_dir))
        return std::nullopt;
    return fs::path(pw->pw_dir);
}

// Uses lstat, so a symbolic link answers its own mode and not its target's. The mask keeps the
// sticky, setuid and setgid bits, which lets 01777 be compared whole; a path that cannot be read
// answers 0.
mode_t ModeOf(const fs::path& a_path) {
    struct stat st {};
    return ::lstat(a_path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Another user's uid, for the folders root hands over.
constexpr uid_t kOtherUid = 65534;

}  // namespace

TEST(DataFolderTest, DefaultFolderFollowsXdgThenHomeThenTheUserDatabase) {
    const std::optional<fs::path> dbHome = DatabaseHome();
    // Without a usable HOME the expected folder depends on the machine: the database's home when
    // that folder exists, or else the per-user temporary folder.
    const fs::path withoutHome = dbHome ? *dbHome / ".local" / "share" / "vesko" : PerUserTempFolder("vesko");
    struct Case {
        const char* name;
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        fs::path expected;
    };
    const Case cases[] = {
        {"xdg wins over home", "/x/data", "/home/u", "/x/data/vesko"},
        {"home without xdg", std::nullopt, "/home/u", "/home/u/.local/share/vesko"},
        {"empty xdg is unset", "", "/home/u", "/home/u/.local/share/vesko"},
        {"relative xdg is ignored", "rel/data", "/home/u", "/home/u/.local/share/vesko"},
        {"no HOME: the user database's home", std::nullopt, std::nullopt, withoutHome},
        {"relative HOME is no home", std::nullopt, "home/u", withoutHome},
    };
    for (const auto& c : cases) {
        ScopedEnv env;
        env.Set("XDG_DATA_HOME", c.xdg).Set("HOME", c.home);
        EXPECT_EQ(DefaultDataFolder("vesko"), c.expected) << c.name;
    }
}

TEST(DataFolderTest, TheTempFallbackIsNamedAfterTheUser) {
    TempDir temp;
    ScopedEnv env;
    env.Set("TMPDIR", temp.Path().string());
    EXPECT_EQ(PerUserTempFolder("vesko"), temp / ("vesko-data-" + std::to_string(::geteuid())));
}

TEST(DataFolderTest, EnsureFolderCreatesParentsAndRefusesAFile) {
    TempDir dir;
    Log::SetConsoleEnabled(false);
    LogCapture log;

    // Three levels are missing at once, so the parents must be created too.
    const fs::path nested = dir / "a" / "b" / "c";
    EXPECT_TRUE(EnsureFolder(nested));
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_TRUE(EnsureFolder(nested)) << "an existing folder is fine";
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    // A file blocks the path both as the folder itself and as a parent of it. Those two refusals
    // name "taken"; the empty path below adds the third error, hence 3 in all and 2 with the name.
    const fs::path file = dir.Write("taken", "x");
    EXPECT_FALSE(EnsureFolder(file));
    EXPECT_FALSE(EnsureFolder(file / "below"));
    EXPECT_EQ(TempDir::Read(file), "x") << "the file in the way is left alone";

    EXPECT_FALSE(EnsureFolder({}));
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    EXPECT_EQ(log.Count(LogLevel::Error, "taken"), 2);
    Log::SetConsoleEnabled(true);
}

TEST(DataFolderTest, PrivateFolderPermissions) {
    using Prepare = std::function<std::optional<fs::path>(const TempDir&)>;
    struct Case {
        const char* name;
        Prepare prepare;  // makes what lies at the folder's place; answers the folder to check
        bool accepted;
        mode_t modeAfter;    // the folder's mode after the call (0: not checked)
        const char* reason;  // part of the refusal
        int warnings;
    };
    // The umask can take bits away from a newly created folder, so the chmod afterwards gives it
    // exactly the mode the row asks for.
    auto folder = [](mode_t a_mode) -> Prepare {
        return [a_mode](const TempDir& a_dir) -> std::optional<fs::path> {
            fs::create_directory(a_dir / "vesko");
            ::chmod((a_dir / "vesko").c_str(), a_mode);
            return a_dir / "vesko";
        };
    };
    // Only root can hand a folder to someone else; any other user finds one of root's.
    auto foreign = [](const TempDir& a_dir) -> std::optional<fs::path> {
        if (::geteuid() != 0) return fs::path("/");
        fs::create_directory(a_dir / "vesko");
        if (::chown((a_dir / "vesko").c_str(), kOtherUid, kOtherUid) != 0) return std::nullopt;
        return a_dir / "vesko";
    };
    // Makes "vesko" a link to a private folder "real" of our own. For the foreign case lchown
    // changes the owner of the link alone, so a refusal can only come from the link and not from
    // its target.
    auto link = [](bool a_foreign) -> Prepare {
        return [a_foreign](const TempDir& a_dir) -> std::optional<fs::path> {
            if (a_foreign && ::geteuid() != 0) return std::nullopt;
            fs::create_directory(a_dir / "real");
            ::chmod((a_dir / "real").c_str(), 0700);
            fs::create_directory_symlink(a_dir / "real", a_dir / "vesko");
            if (a_foreign && ::lchown((a_dir / "vesko").c_str(), kOtherUid, kOtherUid) != 0)
                return std::nullopt;
            return a_dir / "vesko";
        };
    };
    // Write permission for others decides between narrowing and refusing: 0755 and 0711 lack it,
    // so they become 0700 with one warning, while 0770 and 0757 have it and are refused with their
    // mode untouched. The link rows leave the mode unchecked, since ModeOf would read the link
    // itself.
    const Case cases[] = {
        {"fresh, with missing parents",
         [](const TempDir& a_dir) { return std::optional(a_dir / "a/b/vesko"); }, true, 0700, "", 0},
        {"ours and private", folder(0700), true, 0700, "", 0},
        {"ours, readable by others: narrowed", folder(0755), true, 0700, "", 1},
        {"ours, enterable by others: narrowed", folder(0711), true, 0700, "", 1},
        {"writable by the group", folder(0770), false, 0770, "can be written by other users", 0},
        {"writable by everybody", folder(0757), false, 0757, "can be written by other users", 0},
        {"a shared sticky folder", folder(01777), false, 01777, "chmod 700", 0},
        {"another user's", foreign, false, 0, "belongs to another user", 0},
        {"a file", [](const TempDir& a_dir) { return std::optional(a_dir.Write("vesko", "x")); }, false, 0,
         "is not a folder", 0},
        {"our link to our folder", link(false), true, 0, "", 0},
        {"a link to nothing",
         [](const TempDir& a_dir) {
             fs::create_directory_symlink(a_dir / "gone", a_dir / "vesko");
             return std::optional(a_dir / "vesko");
         },
         false, 0, "symbolic link to nothing", 0},
        {"another user's link to our folder", link(true), false, 0,
         "symbolic link that belongs to another user", 0},
    };
    Log::SetConsoleEnabled(false);
    for (const auto& c : cases) {
        TempDir dir;
        const std::optional<fs::path> at = c.prepare(dir);
        if (!at) {
            std::printf("skipped, needs root: %s\n", c.name);
            continue;
        }
        // A new capture for each row, started after the preparation, keeps the warning count to
        // this one call.
        LogCapture log;
        std::string error;
        EXPECT_EQ(EnsurePrivateFolder(*at, error), c.accepted) << c.name << ": " << error;
        if (c.accepted) {
            EXPECT_TRUE(error.empty()) << c.name;
            EXPECT_TRUE(fs::is_directory(*at)) << c.name;
        } else {
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
            EXPECT_NE(error.find(at->string()), std::string::npos)
                << c.name << " names the folder: " << error;
        }
        if (c.modeAfter != 0) {
            EXPECT_EQ(ModeOf(*at), c.modeAfter) << c.name;
        }
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings) << c.name;
    }
    Log::SetConsoleEnabled(true);

    // An empty path has no name to report, so only the refusal and the presence of a reason are
    // checked.
    std::string error;
    EXPECT_FALSE(EnsurePrivateFolder({}, error));
    EXPECT_FALSE(error.empty());
}

TEST(DataFolderTest, AFreshPrivateFolderIsPrivateWhateverTheUmask) {
    TempDir dir;
    // The two umasks are opposite extremes: 0 removes nothing from a requested mode, while 0377
    // would cut 0700 down to 0400. The results are kept and checked only after the old umask is
    // back, because a failing ASSERT returns at once and would leave the changed umask to later
    // tests.
    const mode_t old = ::umask(0);
    std::string error;
    const bool made = EnsurePrivateFolder(dir / "open", error);
    ::umask(0377);
    const bool madeTight = EnsurePrivateFolder(dir / "tight", error);
    ::umask(old);
    ASSERT_TRUE(made) << error;
    ASSERT_TRUE(madeTight) << error;
    EXPECT_EQ(ModeOf(dir / "open"), 0700u);
    EXPECT_EQ(ModeOf(dir / "tight"), 0700u) << "the owner keeps the rights a data folder needs";
}

// Root may write anywhere, so as root the case runs in a child process that has become another user.
TEST(DataFolderTest, AFolderOfOursThatCannotBeWrittenIsRefusedNamingIt) {
    TempDir dir;
    const fs::path folder = dir / "readonly";
    const bool asRoot = ::geteuid() == 0;
    // Runs either in this process or in the forked child, so it reports through a number and uses
    // no test macros: 0 is the expected refusal, the others say what went wrong.
    const auto check = [&]() -> int {
        // The group must change first; once the uid is given up, the process no longer has the
        // right to change its group.
        if (asRoot && (::setgid(kOtherUid) != 0 || ::setuid(kOtherUid) != 0)) return 3;
        std::error_code ec;
        // Mode 0500 lets the owner list and enter the folder but not write to it. Others have no
        // rights, so the refusal cannot come from the check for other writers.
        if (!fs::create_directory(folder, ec) || ::chmod(folder.c_str(), 0500) != 0) return 4;
        std::string error;
        const bool accepted = EnsurePrivateFolder(folder, error);
        const bool names = error.find(folder.string()) != std::string::npos &&
                           error.find("cannot write") != std::string::npos;
        ::chmod(folder.c_str(), 0700);
        return accepted ? 1 : (names ? 0 : 2);
    };
    if (asRoot) {
        // The child writes only its verdict: its exit code.
        if (::chown(dir.Path().c_str(), kOtherUid, kOtherUid) != 0)
            GTEST_SKIP() << "cannot hand the folder over";
        Log::SetConsoleEnabled(false);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // _exit ends the child without running destructors or exit handlers, so the copied TempDir
        // does not act on the folder the parent still uses.
        if (child == 0) ::_exit(check());
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        Log::SetConsoleEnabled(true);
        // A child killed by a signal has no exit code, so this must hold before the verdict is
        // read.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "1: accepted; 2: refused without naming the folder; 3, 4: set-up";
        // The child created the folder as the other user. Both folders go back to root, or the
        // last check would be refused for the owner instead of testing the restored mode.
        ASSERT_EQ(::chown(dir.Path().c_str(), 0, 0), 0);
        ASSERT_EQ(::chown(folder.c_str(), 0, 0), 0);
    } else {
        Log::SetConsoleEnabled(false);
        EXPECT_EQ(check(), 0) << "1: accepted; 2: refused without naming the folder; 4: set-up";
        Log::SetConsoleEnabled(true);
    }
    // The same folder made writable again is accepted.
    std::string error;
    EXPECT_TRUE(EnsurePrivateFolder(folder, error)) << error;
}
