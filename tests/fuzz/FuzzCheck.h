#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/core/data/HKeyValueData.h"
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

// What both readers must keep to, whatever the text: a failed read leaves a new tree (a_tree) empty, logs an
// error and leaves an already filled one (a_filled) as it was; both trees read the text alike. a_read
// (tree, text) is the reader; true when the text read.
template <class Read>
bool CheckReadInto(std::string_view a_text, Read a_read, HKeyValueData& a_tree, HKeyValueData& a_filled) {
    QuietLog();
    engine::LogCapture log;
    const bool ok = a_read(a_tree, a_text);
    if (!ok && a_tree.Count() != 0) Fail("a failed read left children in a new tree");
    if (!ok && log.Count(engine::LogLevel::Error) == 0) Fail("a failed read was not logged");

    a_filled = FilledTree();
    const std::string before = a_filled.ToJsonString();
    if (a_read(a_filled, a_text) != ok) Fail("the same text read differently into another tree");
    if (!ok && a_filled.ToJsonString() != before) Fail("a failed read changed the target");
    return ok;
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
