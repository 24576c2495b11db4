#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesko::phone {

// Starts helper programs (the desktop notification) with an argument vector, never through a shell.
class ProcessSpawner {
public:
    virtual ~ProcessSpawner() = default;
    // a_argv[0] is the program's absolute path. False (logged) when it cannot be started.
    virtual bool Spawn(const std::vector<std::string>& a_argv) = 0;
};

// posix_spawn with the process's environment; children are reaped without blocking at later spawns and when
// the spawner goes.
class PosixSpawner : public ProcessSpawner {
public:
    ~PosixSpawner() override;
    bool Spawn(const std::vector<std::string>& a_argv) override;

private:
    void Reap();
    std::vector<pid_t> m_children;
};

// The program's absolute path in one of the absolute folders of a_path (a PATH value); relative entries,
// the current folder among them, are skipped so that a file planted there is never run.
std::optional<std::filesystem::path> FindProgram(std::string_view a_name, std::string_view a_path);

}  // namespace vesko::phone
