// libFuzzer target: the XML reader must never crash, must leave its target unchanged on malformed XML (a new
// tree empty) with a log line, and every tree it reads must write out as JSON that reads back.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/FuzzCheck.h"

using namespace vesko;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* a_data, std::size_t a_size) {
    const std::string_view text(reinterpret_cast<const char*>(a_data), a_size);
    HKeyValueData tree;
    HKeyValueData filled;
    const bool ok = fuzz::CheckReadInto(
        text, [](HKeyValueData& a_tree, std::string_view a_text) { return a_tree.SetXmlString(a_text); },
        tree, filled);
    if (ok && filled.ToJsonString() != tree.ToJsonString()) fuzz::Fail("reading did not replace the content");

    if (ok) fuzz::CheckReadTree(tree);
    return 0;
}
