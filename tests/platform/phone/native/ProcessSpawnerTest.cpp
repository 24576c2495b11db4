/*
 * Checks the program lookup against a small tree of real files, and the POSIX spawner against real
 * processes. Lookup takes a program name and a colon-separated folder list and yields a path or
 * nothing; starting takes an argument vector and yields whether it could start.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/engine/Log.h"
#include "platform/phone/native/ProcessSpawner.h"
#include "tests/support/TempDir.h"

using vesko::phone::FindProgram;
using vesko::phone::PosixSpawner;
using vesko::test::TempDir;

TEST(ProcessSpawnerTest, FindProgramLooksOnlyInAbsoluteFoldersForAnExecutableFile) {
    TempDir dir;
    const auto tool = dir.Write("bin/tool", "#!/bin/true\n");
    ::chmod(tool.c_str(), 0700);
    const auto plain = dir.Write("data/tool", "not a program");
    ::chmod(plain.c_str(), 0600);
    // A folder usually carries execute bits too, so the permission alone would let this one pass
    // as a program; the file type must be looked at as well.
    std::filesystem::create_directories(dir / "dir/tool");
    const std::string bin = (dir / "bin").string(), data = (dir / "data").string(),
                      folder = (dir / "dir").string();
    struct Case {
        std::string name, path;
        std::optional<std::filesystem::path> found;
    };
    const Case cases[] = {
        {"tool", bin, tool},
        {"tool", data + ":" + folder + "::" + bin, tool},  // not executable, a folder, an empty entry
        {"tool", data, std::nullopt},
        {"tool", "", std::nullopt},
        {"tool", "bin", std::nullopt},  // relative: never the current folder's
        {"bin/tool", dir.Path().string(), std::nullopt},
        {"", bin, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(FindProgram(c.name, c.path), c.found) << c.name << " in " << c.path;
}

TEST(ProcessSpawnerTest, PosixSpawnerStartsAProgramAndReportsOneThatCannotStart) {
    TempDir dir;
    PosixSpawner spawner;
    EXPECT_TRUE(spawner.Spawn({"/bin/true", "one argument with spaces; and a semicolon"}));
    // Capture begins after the successful start, so the single warning counted below belongs to
    // the missing program.
    vesko::engine::LogCapture log;
    EXPECT_FALSE(spawner.Spawn({(dir / "missing").string()}));
    EXPECT_EQ(log.Count(vesko::engine::LogLevel::Warning, "cannot start"), 1);
    EXPECT_FALSE(spawner.Spawn({}));
}
