#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/core/HKeyValueData.h"
#include "platform/engine/Log.h"

namespace vesko::fuzz {

// Stops the run with a message; libFuzzer saves the input that got here.
[[noreturn]] inline void Fail(const char* a_szWhat) {
    std::fprintf(stderr, "fuzz check failed: %s\n", a_szWhat);
    std::abort();
}

inline void QuietLog() {
    static const bool once = [] {
        engine::Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)once;
}

// A tree that already holds data, to see that a failed read leaves it as it was.
inline HKeyValueData FilledTree() {
    return HKeyValueData::FromJsonString(R"({"keep":{"x":"1","y":["a","b"]},"n":"2"})");
}

// What every successfully read tree must allow: writing it and reading the text back, and the copies built on
// the text form.
inline void CheckReadTree(HKeyValueData& a_tree) {
    const std::string written = a_tree.ToJsonString();
    HKeyValueData back;
    if (!back.SetJsonString(written)) Fail("the writer's text does not read back");
    if (back.Count() != a_tree.Count()) Fail("the text read back has another number of children");
    if (!a_tree.ToKeyValueDataNode()->AllocClone()) Fail("AllocClone gave none");
    HKeyValueData::CreateDataWithNewKey(a_tree);
}

}  // namespace vesko::fuzz
