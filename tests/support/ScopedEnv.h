#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vesko::test {

// Sets or clears environment variables for the life of the object and puts the old values back after.
// Not thread-safe: use it before a test starts threads.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // nullopt unsets the variable.
    ScopedEnv& Set(const std::string& a_name, const std::optional<std::string>& a_value);

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

}  // namespace vesko::test
