#include "platform/engine/SystemOpener.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Url.h"

extern char** environ;

namespace vesko::engine {

namespace {

constexpr const char* kDefaultOpener = "xdg-open";

struct Opener {
    std::mutex mutex;
    std::string command = kDefaultOpener;
};

Opener& opener() {
    static Opener o;
    return o;
}

std::string Command() {
    auto& o = opener();
    std::lock_guard lock(o.mutex);
    return o.command;
}

bool HasControl(std::string_view a_text) {
    return std::any_of(a_text.begin(), a_text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

// A web address with a host, or a telephone number or mail address with something after its scheme.
bool Acceptable(std::string_view a_url, const Url& a_parsed) {
    const std::string& scheme = a_parsed.Scheme();
    if (scheme == "tel" || scheme == "mailto") return a_url.size() > scheme.size() + 1;
    return a_parsed.IsWeb();
}

void Reap(pid_t a_pid) {
    int status = 0;
    while (::waitpid(a_pid, &status, 0) < 0 && errno == EINTR) {
    }
}

bool Spawn(std::string a_argument) {
    std::string command = Command();
    std::vector<char*> argv{command.data(), a_argument.data(), nullptr};

    // The opener should not inherit signals the application ignores or blocks.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, command.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        Log::Error("SystemOpener: cannot start \"" + command + "\": " + std::strerror(rc));
        return false;
    }
    try {
        std::thread(Reap, pid).detach();
    } catch (const std::system_error& e) {
        // Without a thread the opener still runs; it only stays a zombie until the application ends.
        Log::Warning(std::string("SystemOpener: cannot start the reaper: ") + e.what());
    }
    return true;
}

}  // namespace

bool OpenURL(std::string_view a_url) {
    const Url parsed = Url::Parse(a_url);
    const std::string& scheme = parsed.Scheme();
    if (HasControl(a_url) || !Acceptable(a_url, parsed)) {
        // The address itself may carry a token; the scheme is enough to see what was refused.
        Log::Error("SystemOpener: refused to open an address with scheme \"" +
                   (scheme.empty() ? "none" : scheme) + "\" (" + std::to_string(a_url.size()) +
                   " characters)");
        return false;
    }
    return Spawn(std::string(a_url));
}

bool OpenFile(const std::filesystem::path& a_file) {
    std::error_code ec;
    // Absolute, so that a name starting with "-" cannot read as an option of the opener.
    const auto absolute = std::filesystem::absolute(a_file, ec).lexically_normal();
    if (ec || a_file.empty() || !std::filesystem::is_regular_file(absolute, ec)) {
        Log::Error("SystemOpener: refused to open \"" + a_file.string() + "\": not an existing file");
        return false;
    }
    return Spawn(absolute.string());
}

void SetOpenerCommand(std::string a_command) {
    auto& o = opener();
    std::lock_guard lock(o.mutex);
    o.command = a_command.empty() ? kDefaultOpener : std::move(a_command);
}

}  // namespace vesko::engine
