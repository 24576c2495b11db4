// libFuzzer target: the XML reader must never crash, must leave its target unchanged on malformed XML (a new
// tree empty) with a log line, and every tree it reads must write out as JSON that reads back. The element
// extraction that reads server replies (rc, DeviceNo, response, url) must answer texts found in the input.
#include <cstddef>
#include <cstdint>

#include "framework/core/data/HString.h"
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

    for (const char* tag : {"response", "rc", "DeviceNo", "url"}) {
        const std::string inner = HString::ParsingXml(text, tag, 0, -1, "").Str();
        if (!inner.empty() && text.find(inner) == std::string_view::npos)
            fuzz::Fail("an element text not in the input");
        size_t total = 0;
        for (const HString& node : HString::ParsingXmlAllNodes(text, tag)) {
            if (node.Str().empty() || text.find(node.Str()) == std::string_view::npos)
                fuzz::Fail("an element list item not in the input");
            total += node.Str().size();
        }
        if (total > text.size()) fuzz::Fail("the element texts are longer than the input");
    }
    return 0;
}
