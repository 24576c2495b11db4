/*
 * Starts programs without waiting for them and finds them on a search path. Each started child's
 * pid stays in m_children until Reap collects its exit status, which keeps finished children from
 * staying zombies. Reap runs before each start and at destruction.
 */
#include "platform/phone/native/ProcessSpawner.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/engine/Log.h"

extern char** environ;

namespace vesko::phone {

PosixSpawner::~PosixSpawner() { Reap(); }

void PosixSpawner::Reap() {
    // With WNOHANG, 0 means still running, so that pid stays; a collected child or an error drops
    // it.
    std::erase_if(m_children, [](pid_t a_pid) { return waitpid(a_pid, nullptr, WNOHANG) != 0; });
}

bool PosixSpawner::Spawn(const std::vector<std::string>& a_argv) {
    Reap();
    if (a_argv.empty()) return false;
    std::vector<char*> argv;
    argv.reserve(a_argv.size() + 1);
    // The pointers borrow from a_argv, which outlives the call; the list must end with a null.
    for (const std::string& a : a_argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (rc != 0) {
        engine::Log::Warning("cannot start " + a_argv[0] + ": " + std::strerror(rc));
        return false;
    }
    m_children.push_back(pid);
    return true;
}

std::optional<std::filesystem::path> FindProgram(std::string_view a_name, std::string_view a_path) {
    // A slash could lead out of the listed folder, and an absolute name would replace it when
    // joined.
    if (a_name.empty() || a_name.find('/') != std::string_view::npos) return std::nullopt;
    while (!a_path.empty()) {
        const size_t colon = a_path.find(':');
        const std::string_view dir = a_path.substr(0, colon);
        a_path = colon == std::string_view::npos ? std::string_view() : a_path.substr(colon + 1);
        if (dir.empty() || dir.front() != '/') continue;
        std::filesystem::path candidate = std::filesystem::path(dir) / a_name;
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

}  // namespace vesko::phone
