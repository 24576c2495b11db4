#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

TEST(DataFolderTest, DefaultFolderFollowsXdgThenHomeThenTemp) {
    struct Case {
        const char* name;
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        fs::path expected;  // empty: under the temp folder
    };
    const Case cases[] = {
        {"xdg wins over home", "/x/data", "/home/u", "/x/data/vesko"},
        {"home without xdg", std::nullopt, "/home/u", "/home/u/.local/share/vesko"},
        {"empty xdg is unset", "", "/home/u", "/home/u/.local/share/vesko"},
        {"relative xdg is ignored", "rel/data", "/home/u", "/home/u/.local/share/vesko"},
        {"no home", std::nullopt, std::nullopt, {}},
        {"relative home", std::nullopt, "home/u", {}},
    };
    for (const auto& c : cases) {
        ScopedEnv env;
        env.Set("XDG_DATA_HOME", c.xdg).Set("HOME", c.home);
        const fs::path got = DefaultDataFolder("vesko");
        if (c.expected.empty()) {
            EXPECT_EQ(got.parent_path(), fs::temp_directory_path()) << c.name;
            EXPECT_NE(got.filename().string().find("vesko"), std::string::npos) << c.name;
        } else {
            EXPECT_EQ(got, c.expected) << c.name;
        }
    }
}

TEST(DataFolderTest, EnsureFolderCreatesParentsAndRefusesAFile) {
    TempDir dir;
    Log::SetConsoleEnabled(false);
    LogCapture log;

    const fs::path nested = dir / "a" / "b" / "c";
    EXPECT_TRUE(EnsureFolder(nested));
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_TRUE(EnsureFolder(nested)) << "an existing folder is fine";
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    const fs::path file = dir.Write("taken", "x");
    EXPECT_FALSE(EnsureFolder(file));
    EXPECT_FALSE(EnsureFolder(file / "below"));
    EXPECT_EQ(TempDir::Read(file), "x") << "the file in the way is left alone";

    EXPECT_FALSE(EnsureFolder({}));
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    EXPECT_EQ(log.Count(LogLevel::Error, "taken"), 2);
    Log::SetConsoleEnabled(true);
}
