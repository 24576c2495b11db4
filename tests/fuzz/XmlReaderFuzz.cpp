// libFuzzer target: the XML reader must never crash, must leave its target unchanged on malformed XML (a new
// tree empty) with a log line, and every tree it reads must write out as JSON that reads back.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/FuzzCheck.h"

using namespace vesko;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* a_data, std::size_t a_size) {
    fuzz::QuietLog();
    const std::string_view text(reinterpret_cast<const char*>(a_data), a_size);

    engine::LogCapture log;
    HKeyValueData tree;
    const bool ok = tree.SetXmlString(text);
    if (!ok && tree.Count() != 0) fuzz::Fail("a failed read left children in a new tree");
    if (!ok && log.Count(engine::LogLevel::Error) == 0) fuzz::Fail("a failed read was not logged");

    HKeyValueData filled = fuzz::FilledTree();
    const std::string before = filled.ToJsonString();
    if (filled.SetXmlString(text) != ok) fuzz::Fail("the same text read differently into another tree");
    if (!ok && filled.ToJsonString() != before) fuzz::Fail("a failed read changed the target");
    if (ok && filled.ToJsonString() != tree.ToJsonString()) fuzz::Fail("reading did not replace the content");

    if (ok) fuzz::CheckReadTree(tree);
    return 0;
}
