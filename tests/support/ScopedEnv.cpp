#include "tests/support/ScopedEnv.h"

#include <stdlib.h>

namespace vesko::test {

namespace {

void Apply(const std::string& a_name, const std::optional<std::string>& a_value) {
    if (a_value) {
        ::setenv(a_name.c_str(), a_value->c_str(), 1);
    } else {
        ::unsetenv(a_name.c_str());
    }
}

}  // namespace

ScopedEnv::~ScopedEnv() {
    // Restore in reverse so a variable set twice ends with its first saved value.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) Apply(it->first, it->second);
}

ScopedEnv& ScopedEnv::Set(const std::string& a_name, const std::optional<std::string>& a_value) {
    const char* old = ::getenv(a_name.c_str());
    m_saved.emplace_back(a_name, old ? std::optional<std::string>(old) : std::nullopt);
    Apply(a_name, a_value);
    return *this;
}

}  // namespace vesko::test
