/*
 * Checks how the desktop, documents, pictures and videos folders are found: an absolute path in
 * the environment first, then the assignment in user-dirs.dirs, then a fixed name under HOME. Each
 * case builds a temporary home and sets or unsets, through ScopedEnv, the variables its lookup
 * depends on, so the settings of the account running the tests do not leak in. Results are
 * compared as paths only; the folders they name are not created.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/engine/AppFolders.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

using namespace vesko::engine;
using vesko::test::ScopedEnv;
using vesko::test::TempDir;
namespace fs = std::filesystem;

TEST(AppFoldersTest, EnvironmentThenUserDirsFileThenHomeFallback) {
    struct Case {
        const char* name;
        std::optional<std::string> desktopEnv;
        const char* userDirs;  // nullptr: no file
        std::string desktop;   // "~" stands for the home folder
        std::string documents;
    };
    // The documents variable is unset in every row, so rows that name only the desktop also show
    // that each folder falls back by itself. In the row of disallowed forms a relative path, a
    // commented line, $HOMEX and a longer variable name are all passed over, which leaves both
    // defaults.
    const Case cases[] = {
        {"nothing set", std::nullopt, nullptr, "~/Desktop", "~/Documents"},
        {"file with $HOME", std::nullopt,
         "# written by xdg-user-dirs-update\n"
         "XDG_DESKTOP_DIR=\"$HOME/바탕 화면\"\n"
         "XDG_DOCUMENTS_DIR=\"$HOME/문서\"\n",
         "~/바탕 화면", "~/문서"},
        {"absolute and escaped", std::nullopt,
         "XDG_DESKTOP_DIR=\"/srv/desk\"\n  XDG_DOCUMENTS_DIR=\"$HOME/my \\\"docs\\\"\"\n", "/srv/desk",
         "~/my \"docs\""},
        {"last assignment wins", std::nullopt, "XDG_DESKTOP_DIR=\"$HOME/a\"\nXDG_DESKTOP_DIR=\"$HOME/b\"\n",
         "~/b", "~/Documents"},
        {"$HOME alone is the home", std::nullopt, "XDG_DESKTOP_DIR=\"$HOME/\"\n", "~", "~/Documents"},
        {"forms the format does not allow", std::nullopt,
         "XDG_DESKTOP_DIR=\"relative/desk\"\n#XDG_DOCUMENTS_DIR=\"/commented\"\nXDG_DOCUMENTS_DIR=\"$HOMEX/"
         "d\"\n"
         "XDG_DESKTOP_DIRX=\"/other\"\n",
         "~/Desktop", "~/Documents"},
        {"unterminated quote", std::nullopt, "XDG_DESKTOP_DIR=\"/srv/desk\n", "~/Desktop", "~/Documents"},
        {"environment wins", "/env/desk", "XDG_DESKTOP_DIR=\"/srv/desk\"\n", "/env/desk", "~/Documents"},
        {"relative environment is ignored", "desk", "XDG_DESKTOP_DIR=\"/srv/desk\"\n", "/srv/desk",
         "~/Documents"},
    };
    for (const auto& c : cases) {
        TempDir home;
        if (c.userDirs) home.Write(".config/user-dirs.dirs", c.userDirs);
        ScopedEnv env;
        // XDG_CONFIG_HOME must be unset here, or an inherited value would lead the lookup away
        // from the .config folder written above.
        env.Set("HOME", home.Path().string())
            .Set("XDG_CONFIG_HOME", std::nullopt)
            .Set("XDG_DESKTOP_DIR", c.desktopEnv)
            .Set("XDG_DOCUMENTS_DIR", std::nullopt);
        // Only the leading "~" is replaced: "~/b" becomes the home path plus "/b", and "~" alone
        // leaves an empty rest, so it is the home itself.
        auto expand = [&](const std::string& a_p) {
            return a_p[0] == '~' ? fs::path(home.Path().string() + a_p.substr(1)) : fs::path(a_p);
        };
        EXPECT_EQ(DesktopFolder(), expand(c.desktop)) << c.name;
        EXPECT_EQ(DocumentsFolder(), expand(c.documents)) << c.name;
    }
}

TEST(AppFoldersTest, UserDirsFileComesFromXdgConfigHome) {
    TempDir home;
    TempDir config;
    config.Write("user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    // The two files disagree on purpose. Getting Papers under the home shows that the configured
    // folder's file is read, while $HOME inside it still means HOME and not the configuration
    // folder.
    home.Write(".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Wrong\"\n");
    ScopedEnv env;
    env.Set("HOME", home.Path().string())
        .Set("XDG_CONFIG_HOME", config.Path().string())
        .Set("XDG_DOCUMENTS_DIR", std::nullopt);
    EXPECT_EQ(DocumentsFolder(), home / "Papers");
}

TEST(AppFoldersTest, PicturesAndVideosFolders) {
    struct Case {
        const char* name;
        std::optional<std::string> picturesEnv;
        const char* userDirs;  // nullptr: no file
        std::string pictures;  // "~" stands for the home folder
        std::string videos;
    };
    // In the last row the file exists but has no videos line, so videos takes its default although
    // pictures is set.
    const Case cases[] = {
        {"nothing set", std::nullopt, nullptr, "~/Pictures", "~/Videos"},
        {"file", std::nullopt, "XDG_PICTURES_DIR=\"$HOME/사진\"\nXDG_VIDEOS_DIR=\"/srv/films\"\n", "~/사진",
         "/srv/films"},
        {"environment wins", "/env/pics", "XDG_PICTURES_DIR=\"$HOME/사진\"\n", "/env/pics", "~/Videos"},
    };
    for (const auto& c : cases) {
        TempDir home;
        if (c.userDirs) home.Write(".config/user-dirs.dirs", c.userDirs);
        ScopedEnv env;
        env.Set("HOME", home.Path().string())
            .Set("XDG_CONFIG_HOME", std::nullopt)
            .Set("XDG_PICTURES_DIR", c.picturesEnv)
            .Set("XDG_VIDEOS_DIR", std::nullopt);
        auto expand = [&](const std::string& a_p) {
            return a_p[0] == '~' ? fs::path(home.Path().string() + a_p.substr(1)) : fs::path(a_p);
        };
        EXPECT_EQ(PicturesFolder(), expand(c.pictures)) << c.name;
        EXPECT_EQ(VideosFolder(), expand(c.videos)) << c.name;
    }
}
