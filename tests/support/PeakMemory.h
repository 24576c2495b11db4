#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

namespace vesko::test {

// How far this process's resident memory rose above where it stood when the meter was made: the kernel's
// high-water mark is reset to the current size, so earlier work does not count. Nothing on a kernel that
// cannot reset it.
class PeakMemory {
public:
    PeakMemory() {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
        reset.flush();
        m_bReset = static_cast<bool>(reset);
        m_nStart = Field("VmRSS:");
    }

    std::optional<int64_t> GrowthBytes() const {
        if (!m_bReset) return std::nullopt;
        return Field("VmHWM:") - m_nStart;
    }

private:
    static int64_t Field(const std::string& a_name) {
        std::ifstream status("/proc/self/status");
        std::string key;
        int64_t kb = 0;
        while (status >> key) {
            if (key == a_name) {
                status >> kb;
                return kb * 1024;
            }
            status.ignore(1 << 12, '\n');
        }
        return 0;
    }

    bool m_bReset = false;
    int64_t m_nStart = 0;
};

}  // namespace vesko::test
