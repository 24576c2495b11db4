// libFuzzer target: the lenient JSON reader must never crash, must leave its target unchanged on an error (a
// new tree empty) with a log line, and every tree it reads must write out as text that reads back.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/FuzzCheck.h"

using namespace vesko;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* a_data, std::size_t a_size) {
    const std::string_view text(reinterpret_cast<const char*>(a_data), a_size);
    HKeyValueData tree;
    HKeyValueData filled;
    const bool ok = fuzz::CheckReadInto(
        text, [](HKeyValueData& a_tree, std::string_view a_text) { return a_tree.SetJsonString(a_text); },
        tree, filled);

    if (!ok) {
        if (HKeyValueDataNode::CreateFromJsonString(text))
            fuzz::Fail("CreateFromJsonString succeeded on bad text");
        return 0;
    }
    fuzz::CheckReadTree(tree);
    fuzz::CheckReadTree(filled);
    return 0;
}
