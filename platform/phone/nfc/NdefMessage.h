#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vesko::phone {

// What a record holds, from its type name format and, for well-known records, its type.
enum class NdefRecordKind {
    Empty,
    Text,
    Uri,
    SmartPoster,
    WellKnown,
    MimeMedia,
    AbsoluteUri,
    ExternalType,
    Unknown
};

struct NdefRecord {
    NdefRecordKind kind = NdefRecordKind::Empty;
    uint8_t tnf = 0;
    // The record's type bytes as text: the MIME type of a MIME media record, "T" or "U" of a well-known one.
    std::string type;
    std::vector<uint8_t> id;
    std::vector<uint8_t> payload;

    // The MIME type of a MIME media record, "" for every other kind.
    const std::string& mimeType() const;
};

struct NdefMessage {
    std::vector<NdefRecord> records;
};

// Reads a whole NDEF message: records from the one flagged as the first to the one flagged as the last, short
// and long ones, each length checked against what is left of the buffer before anything is copied. Chunked
// records are not taken. None, with the reason, when the bytes are not exactly one well-formed message.
std::optional<NdefMessage> ParseNdefMessage(std::span<const uint8_t> a_bytes, std::string& a_error);

}  // namespace vesko::phone
