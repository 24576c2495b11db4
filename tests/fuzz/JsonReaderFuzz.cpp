// libFuzzer target: the lenient JSON reader must never crash, must leave its target unchanged on an error (a
// new tree empty) with a log line, and every tree it reads must write out as text that reads back.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/FuzzCheck.h"

using namespace vesko;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* a_data, std::size_t a_size) {
    fuzz::QuietLog();
    const std::string_view text(reinterpret_cast<const char*>(a_data), a_size);

    engine::LogCapture log;
    HKeyValueData tree;
    const bool ok = tree.SetJsonString(text);
    if (!ok && tree.Count() != 0) fuzz::Fail("a failed read left children in a new tree");
    if (!ok && log.Count(engine::LogLevel::Error) == 0) fuzz::Fail("a failed read was not logged");

    HKeyValueData filled = fuzz::FilledTree();
    const std::string before = filled.ToJsonString();
    if (filled.SetJsonString(text) != ok) fuzz::Fail("the same text read differently into another tree");
    if (!ok && filled.ToJsonString() != before) fuzz::Fail("a failed read changed the target");

    if (!ok) {
        if (HKeyValueDataNode::CreateFromJsonString(text))
            fuzz::Fail("CreateFromJsonString succeeded on bad text");
        return 0;
    }
    fuzz::CheckReadTree(tree);
    fuzz::CheckReadTree(filled);
    return 0;
}
