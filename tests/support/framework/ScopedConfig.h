#pragma once

#include <memory>
#include <string>

#include "framework/core/text/Config.h"
#include "tests/support/TempDir.h"
#include "tests/support/framework/StorageFixtures.h"

namespace vesko::test {

// A packaged configuration whose "COMMON" section holds the given JSON members while it lives; the engine's
// own configuration afterwards.
class ScopedConfig {
public:
    explicit ScopedConfig(const std::string& a_strCommonMembers) {
        m_folder.Write("String/config.json", "{\"COMMON\":{" + a_strCommonMembers + "}}");
        m_texts = std::make_unique<ScopedFixtureTexts>(m_folder.Path());
        Config::Init();
    }
    ~ScopedConfig() {
        m_texts.reset();
        Config::Init();
    }
    ScopedConfig(const ScopedConfig&) = delete;
    ScopedConfig& operator=(const ScopedConfig&) = delete;

private:
    TempDir m_folder;
    std::unique_ptr<ScopedFixtureTexts> m_texts;
};

}  // namespace vesko::test
