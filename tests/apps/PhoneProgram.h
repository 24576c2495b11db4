#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace vesko::test {

// Runs the built phone program with the arguments, stdin and stdout on /dev/null and stderr into a_err; its
// exit code, or -1 when it could not be started or did not exit.
inline int RunProgram(const std::vector<std::string>& a_args, const std::filesystem::path& a_err) {
    std::vector<std::string> args{VESKO_PHONE_PROGRAM};
    args.insert(args.end(), a_args.begin(), a_args.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, a_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string ReadText(const std::filesystem::path& a_path) {
    std::ifstream in(a_path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace vesko::test
