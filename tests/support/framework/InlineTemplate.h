#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/templates/Templates.h"
#include "tests/support/TempDir.h"

namespace vesko::test::ui {

// A template written by the test itself, so that the editor fields it sets stand next to what the test
// checks: the JSON goes to a folder of its own, is read and checked like any template, and is built under the
// parent (or as a root). None, with the first error reported, when it fails a check.
class InlineTemplate {
public:
    engine::Object* Build(std::string_view a_json, engine::Object* a_parent = nullptr) {
        const std::string name = "Inline" + std::to_string(++m_nCount);
        m_dir.Write(name + ".json", a_json);
        std::vector<std::string> errors;
        auto tmpl = engine::Templates::Get(m_dir.Path(), name, &errors);
        EXPECT_TRUE(tmpl) << (errors.empty() ? name : errors.front());
        return tmpl ? engine::Templates::Build(*tmpl, a_parent) : nullptr;
    }

private:
    TempDir m_dir;
    int m_nCount = 0;
};

}  // namespace vesko::test::ui
