/*
 * Feeds byte sequences to the NDEF parser and checks the records that come out or the reason for
 * refusal. Good messages come from a shared byte builder; bad ones are either built that way and
 * then damaged in one place, or written out byte by byte. All parsing goes through one local
 * helper, which also checks that a result and an error text exclude each other.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/phone/nfc/NdefMessage.h"
#include "tests/support/NdefBytes.h"

using namespace vesko::phone;
using vesko::test::NdefMessageBytes;
using vesko::test::NdefRecordBytes;
using Bytes = std::vector<uint8_t>;

namespace {

// Wraps the parser so that each call in these tests also checks its contract: the error text is
// empty exactly when a message comes back. The text is handed on only when the caller asks for it.
std::optional<NdefMessage> Parse(const Bytes& a_bytes, std::string* a_error = nullptr) {
    std::string error;
    auto message = ParseNdefMessage(a_bytes, error);
    if (a_error) *a_error = error;
    EXPECT_EQ(message.has_value(), error.empty()) << "a refusal says why, a success says nothing";
    return message;
}

// Counts upwards from the first value and wraps after 255, so a shifted or shortened payload
// compares unequal. Filled(300, 7) reaches 255 at index 248 and goes on with 0.
Bytes Filled(size_t a_n, uint8_t a_first) {
    Bytes b(a_n);
    for (size_t i = 0; i < a_n; ++i) b[i] = static_cast<uint8_t>(a_first + i);
    return b;
}

// A short MIME record with an id, then a long one whose payload does not fit a short length.
const Bytes kShortAndLong = NdefMessageBytes(
    {{2, "app/amo.dntp.data", Filled(28, 1), {0xA1, 0xA2}}, {4, "vesko.org:x", Filled(300, 7)}});

}  // namespace

TEST(NdefMessageTest, ShortAndLongRecordsKeepTheirTypeIdAndPayload) {
    auto message = Parse(kShortAndLong);
    ASSERT_TRUE(message);
    ASSERT_EQ(message->records.size(), 2u);
    const NdefRecord& first = message->records[0];
    EXPECT_EQ(first.kind, NdefRecordKind::MimeMedia);
    EXPECT_EQ(first.mimeType(), "app/amo.dntp.data");
    EXPECT_EQ(first.id, (Bytes{0xA1, 0xA2}));
    EXPECT_EQ(first.payload, Filled(28, 1));
    const NdefRecord& second = message->records[1];
    EXPECT_EQ(second.kind, NdefRecordKind::ExternalType);
    EXPECT_EQ(second.type, "vesko.org:x");
    EXPECT_EQ(second.mimeType(), "") << "only a MIME media record has a MIME type";
    EXPECT_EQ(second.payload, Filled(300, 7));

    auto forcedLong = Parse(NdefMessageBytes({{2, "a/b", Filled(3, 0), {}, true}}));
    ASSERT_TRUE(forcedLong);
    EXPECT_EQ(forcedLong->records[0].payload, Filled(3, 0)) << "a small payload in a long record";
}

TEST(NdefMessageTest, KindComesFromTheFormatAndTheWellKnownType) {
    struct Case {
        uint8_t tnf;
        const char* type;
        NdefRecordKind kind;
    };
    const Case cases[] = {
        {1, "T", NdefRecordKind::Text},
        {1, "U", NdefRecordKind::Uri},
        {1, "Sp", NdefRecordKind::SmartPoster},
        {1, "Xy", NdefRecordKind::WellKnown},
        {2, "text/plain", NdefRecordKind::MimeMedia},
        {3, "http://a", NdefRecordKind::AbsoluteUri},
        {4, "a.b:c", NdefRecordKind::ExternalType},
        {5, "", NdefRecordKind::Unknown},
    };
    for (const Case& c : cases) {
        auto message = Parse(NdefMessageBytes({{c.tnf, c.type, {1, 2}}}));
        ASSERT_TRUE(message) << c.type;
        EXPECT_EQ(message->records[0].kind, c.kind) << int(c.tnf) << " " << c.type;
        EXPECT_EQ(message->records[0].tnf, c.tnf);
    }
    // Format 0 stands apart from the table because an empty record may carry neither type nor
    // payload, while the loop gives each record two payload bytes.
    auto empty = Parse(NdefMessageBytes({{0, "", {}}}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->records[0].kind, NdefRecordKind::Empty);
}

TEST(NdefMessageTest, MalformedMessagesAreRefusedWithTheReason) {
    Bytes noBegin = NdefMessageBytes({{2, "a/b", {1}}});
    // The top bit of a record's header marks the first record of a message.
    noBegin[0] &= ~0x80;
    Bytes secondBegins = NdefMessageBytes({{2, "a/b", {1}}, {2, "a/b", {2}}});
    // The first record takes 7 bytes: header, type length, payload length, three type bytes and
    // one payload byte. Index 7 is therefore the second record's header.
    secondBegins[7] |= 0x80;
    Bytes chunked = NdefMessageBytes({{2, "a/b", {1}}});
    chunked[0] |= 0x20;
    Bytes noEnd = NdefMessageBytes({{2, "a/b", {1}}, {2, "a/b", {2}}});
    // Keeps just the first record whole. It lacks the last-record flag because another one
    // followed it when the bytes were built.
    noEnd.resize(7);
    Bytes trailing = NdefMessageBytes({{2, "a/b", {1}}});
    trailing.push_back(0);
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    // In the handwritten headers 0x80 is first, 0x40 last, 0x10 short length, 0x08 id length
    // present, and the low three bits are the format. So 0xD2 is a lone short MIME record, 0xC2
    // the same with a four-byte payload length, and 0xDA the short one with an id length. The
    // length 0xFFFFFFFF also shows that adding up the lengths must not wrap round.
    const Case cases[] = {
        {"empty", {}, "empty"},
        {"not flagged first", noBegin, "not flagged as the first"},
        {"a second first", secondBegins, "flagged as the first"},
        {"chunked", chunked, "chunked"},
        {"unchanged format", {0xD6, 0, 0}, "type name format 6"},
        {"reserved format", {0xD7, 0, 0}, "type name format 7"},
        {"empty with a type", {0xD0, 1, 0, 'x'}, "may not have"},
        {"empty with a payload", {0xD0, 0, 1, 9}, "may not have"},
        {"unknown with a type", {0xD5, 1, 0, 'x'}, "may not have"},
        {"long length past the end", {0xC2, 1, 0xFF, 0xFF, 0xFF, 0xFF, 'x', 1, 2}, "past the end"},
        {"id past the end", {0xDA, 1, 0, 200, 'x'}, "past the end"},
        {"type past the end", {0xD2, 9, 0, 'x'}, "past the end"},
        {"header only", {0xD2}, "header is cut off"},
        {"short length missing", {0xD2, 1}, "payload length is cut off"},
        {"long length cut", {0xC2, 1, 0, 0}, "payload length is cut off"},
        {"id length missing", {0xDA, 1, 0}, "id length is cut off"},
        {"no last record", noEnd, "without a last record"},
        {"bytes after the last", trailing, "follow the last record"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.bytes, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

TEST(NdefMessageTest, EveryCutOfAGoodMessageIsRefused) {
    // One of the cuts falls exactly between the records, after 51 bytes: 4 of header and lengths,
    // 17 of type, 2 of id and 28 of payload. Every record in it is complete, so only the missing
    // last-record flag gives it away.
    for (size_t n = 0; n < kShortAndLong.size(); ++n) {
        const Bytes cut(kShortAndLong.begin(), kShortAndLong.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(Parse(cut)) << n << " of " << kShortAndLong.size() << " bytes";
    }
    EXPECT_TRUE(Parse(kShortAndLong));
}
