#pragma once

#include <filesystem>
#include <string>

namespace vesko::test {

// An X display name (":150" and up) that no server on this machine holds: no lock file and no socket. The
// window tests set DISPLAY to it to show what happens when a display cannot be reached.
inline std::string UnusedDisplay() {
    for (int n = 150; n < 1000; ++n) {
        const std::string num = std::to_string(n);
        if (!std::filesystem::exists("/tmp/.X" + num + "-lock") &&
            !std::filesystem::exists("/tmp/.X11-unix/X" + num))
            return ":" + num;
    }
    return ":999";
}

}  // namespace vesko::test
