/*
 * Decodes the bytes of one NDEF message into records. ParseNdefMessage walks the buffer once with
 * a Cursor, reading for each record the header, the lengths and then the data, and it checks the
 * flags before it uses what follows them. The first problem ends the parse with a reason that in
 * most cases names the record, and no partial message is returned. The record's kind is derived
 * last, from its format number and type.
 */
#include "platform/phone/nfc/NdefMessage.h"

#include <algorithm>

namespace vesko::phone {

namespace {

// The upper five bits of a header byte are flags and the lower three hold the type name format.
// 0xD1, for example, is 0x80 + 0x40 + 0x10 + 1: a short well-known record that is both first and
// last.
constexpr uint8_t kMessageBegin = 0x80;
constexpr uint8_t kMessageEnd = 0x40;
constexpr uint8_t kChunk = 0x20;
constexpr uint8_t kShortRecord = 0x10;
constexpr uint8_t kIdLength = 0x08;
constexpr uint8_t kTnfMask = 0x07;

enum Tnf : uint8_t {
    kTnfEmpty = 0,
    kTnfWellKnown = 1,
    kTnfMime = 2,
    kTnfAbsoluteUri = 3,
    kTnfExternal = 4,
    kTnfUnknown = 5,
    kTnfUnchanged = 6,
};

// The type text matters for the well-known format alone. Format 5 ends in the default branch; 6
// and 7 would too, but the parser refuses them before it calls this.
NdefRecordKind KindOf(uint8_t a_tnf, const std::string& a_type) {
    switch (a_tnf) {
        case kTnfEmpty:
            return NdefRecordKind::Empty;
        case kTnfWellKnown:
            if (a_type == "T") return NdefRecordKind::Text;
            if (a_type == "U") return NdefRecordKind::Uri;
            if (a_type == "Sp") return NdefRecordKind::SmartPoster;
            return NdefRecordKind::WellKnown;
        case kTnfMime:
            return NdefRecordKind::MimeMedia;
        case kTnfAbsoluteUri:
            return NdefRecordKind::AbsoluteUri;
        case kTnfExternal:
            return NdefRecordKind::ExternalType;
        default:
            return NdefRecordKind::Unknown;
    }
}

// Reads forward through the buffer; every read checks what is left first.
class Cursor {
public:
    explicit Cursor(std::span<const uint8_t> a_bytes) : m_bytes(a_bytes) {}
    size_t left() const { return m_bytes.size() - m_pos; }
    bool Byte(uint8_t& a_out) {
        if (left() < 1) return false;
        a_out = m_bytes[m_pos++];
        return true;
    }
    // The most significant byte comes first: 00 00 01 00 gives 256. Each byte is widened to
    // uint32_t before the shift, since a plain byte would become a signed int and the shift by 24
    // could reach its sign bit.
    bool U32(uint32_t& a_out) {
        if (left() < 4) return false;
        a_out = static_cast<uint32_t>(m_bytes[m_pos]) << 24 |
                static_cast<uint32_t>(m_bytes[m_pos + 1]) << 16 |
                static_cast<uint32_t>(m_bytes[m_pos + 2]) << 8 | static_cast<uint32_t>(m_bytes[m_pos + 3]);
        m_pos += 4;
        return true;
    }
    // Compares the length with what is left instead of adding it to the position, so a huge length
    // cannot wrap around. The result is a view into the caller's buffer, and a failed call moves
    // nothing.
    bool Take(size_t a_n, std::span<const uint8_t>& a_out) {
        if (left() < a_n) return false;
        a_out = m_bytes.subspan(m_pos, a_n);
        m_pos += a_n;
        return true;
    }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_pos = 0;
};

// Records count from 1 in the messages, so index 0 is reported as "record 1".
std::string RecordError(size_t a_index, const std::string& a_what) {
    return "record " + std::to_string(a_index + 1) + ": " + a_what;
}

}  // namespace

const std::string& NdefRecord::mimeType() const {
    // A reference is returned, so the empty string has to outlive the call; hence the static.
    static const std::string none;
    return kind == NdefRecordKind::MimeMedia ? type : none;
}

std::optional<NdefMessage> ParseNdefMessage(std::span<const uint8_t> a_bytes, std::string& a_error) {
    if (a_bytes.empty()) {
        a_error = "the message is empty";
        return std::nullopt;
    }
    Cursor in(a_bytes);
    NdefMessage message;
    // A record takes at least 3 bytes; a patch record about 48.
    message.records.reserve(std::min<size_t>(a_bytes.size() / 48 + 1, 256));
    for (size_t index = 0;; ++index) {
        uint8_t header = 0;
        uint8_t typeLength = 0;
        uint32_t payloadLength = 0;
        uint8_t idLength = 0;
        if (!in.Byte(header) || !in.Byte(typeLength)) {
            a_error = RecordError(index, "the header is cut off");
            return std::nullopt;
        }
        // The two conditions must agree: the flag set on the first record and clear on all later
        // ones. Either mismatch is an error.
        if (((header & kMessageBegin) != 0) != (index == 0)) {
            a_error = RecordError(index, index == 0 ? "the first record is not flagged as the first"
                                                    : "a record after the first is flagged as the first");
            return std::nullopt;
        }
        if (header & kChunk) {
            a_error = RecordError(index, "chunked records are not supported");
            return std::nullopt;
        }
        const uint8_t tnf = header & kTnfMask;
        if (tnf == kTnfUnchanged || tnf > kTnfUnchanged) {
            a_error = RecordError(index, "type name format " + std::to_string(tnf) + " outside a chunk");
            return std::nullopt;
        }
        // A short record has one length byte, so at most 255 bytes of payload; otherwise the
        // length takes four bytes.
        if (header & kShortRecord) {
            uint8_t shortLength = 0;
            if (!in.Byte(shortLength)) {
                a_error = RecordError(index, "the payload length is cut off");
                return std::nullopt;
            }
            payloadLength = shortLength;
        } else if (!in.U32(payloadLength)) {
            a_error = RecordError(index, "the payload length is cut off");
            return std::nullopt;
        }
        // The id length comes after the payload length and is present only with its flag; without
        // it idLength stays 0 and the id is empty.
        if ((header & kIdLength) && !in.Byte(idLength)) {
            a_error = RecordError(index, "the id length is cut off");
            return std::nullopt;
        }
        if ((tnf == kTnfEmpty && (typeLength || idLength || payloadLength)) ||
            (tnf == kTnfUnknown && typeLength)) {
            a_error = RecordError(index, "a record of this format carries a type or data it may not have");
            return std::nullopt;
        }
        std::span<const uint8_t> type, id, payload;
        // The data follow in another order than their lengths: type, id, payload. Swapping these
        // calls would cut the fields at the wrong places.
        if (!in.Take(typeLength, type) || !in.Take(idLength, id) || !in.Take(payloadLength, payload)) {
            a_error = RecordError(index, "its lengths run past the end of the message");
            return std::nullopt;
        }
        NdefRecord record;
        record.tnf = tnf;
        // The spans point into the caller's buffer; copying them lets the message outlive it.
        record.type.assign(type.begin(), type.end());
        record.kind = KindOf(tnf, record.type);
        record.id.assign(id.begin(), id.end());
        record.payload.assign(payload.begin(), payload.end());
        message.records.push_back(std::move(record));
        if (header & kMessageEnd) break;
        // Without the end flag another record must follow. Checking here blames the record that
        // lacks the flag, not a cut-off header of one that does not exist.
        if (in.left() == 0) {
            a_error = RecordError(index, "the message ends without a last record");
            return std::nullopt;
        }
    }
    // Bytes after the record with the end flag make the whole input invalid, even though every
    // record was read well.
    if (in.left() != 0) {
        a_error = std::to_string(in.left()) + " bytes follow the last record";
        return std::nullopt;
    }
    return message;
}

}  // namespace vesko::phone
