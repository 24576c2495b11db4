#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/SystemOpener.h"

namespace vesko::test {

// The system opener replaced by a script that appends each address it is handed to a file in the folder;
// the real opener is back when this goes.
class RecordingOpener {
public:
    explicit RecordingOpener(const std::filesystem::path& a_folder) : m_file(a_folder / "opened.txt") {
        const std::filesystem::path script = a_folder / "opener.sh";
        {
            std::ofstream out(script);
            out << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << m_file.string() << "'\n";
        }
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        engine::SetOpenerCommand(script.string());
    }
    ~RecordingOpener() { engine::SetOpenerCommand(""); }
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    const std::filesystem::path& file() const { return m_file; }
    // The addresses handed over so far (the opener runs apart, so they come in late).
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::ifstream in(m_file);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    std::filesystem::path m_file;
};

}  // namespace vesko::test
