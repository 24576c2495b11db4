// libFuzzer target: the NDEF parser must never read past its buffer or crash, must say why it refuses, and
// what it accepts must fit in the bytes it was given.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/phone/nfc/NdefMessage.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace vesko;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* a_data, std::size_t a_size) {
    std::string error;
    const auto message = phone::ParseNdefMessage(std::span<const std::uint8_t>(a_data, a_size), error);
    if (!message) {
        if (error.empty()) fuzz::Fail("a refusal without a reason");
        return 0;
    }
    if (!error.empty()) fuzz::Fail("a reason given for a message that was read");
    if (message->records.empty()) fuzz::Fail("a message without records");
    // Every record takes at least its header and its type length.
    std::size_t used = 0;
    for (const auto& record : message->records) {
        used += 2 + record.type.size() + record.id.size() + record.payload.size();
        if (record.kind != phone::NdefRecordKind::MimeMedia && !record.mimeType().empty())
            fuzz::Fail("a MIME type on a record of another kind");
    }
    if (used > a_size) fuzz::Fail("the records hold more than the message");
    std::string again;
    if (!phone::ParseNdefMessage(std::span<const std::uint8_t>(a_data, a_size), again))
        fuzz::Fail("the same bytes read differently");
    return 0;
}
