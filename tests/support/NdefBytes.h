/*
 * Builds the raw bytes of NDEF messages, including one whose record carries a thermometer patch
 * payload. PatchRecord packs a PatchFields through PatchPayload and wraps the result as a record,
 * and NdefMessageBytes turns a list of such records into one flat byte vector. Numbers wider than
 * a byte are written high byte first throughout.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vesko::test {

// One record to write: a short record unless asked for a long one or the payload needs it.
struct NdefRecordBytes {
    NdefRecordBytes(uint8_t a_tnf, std::string a_type, std::vector<uint8_t> a_payload,
                    std::vector<uint8_t> a_id = {}, bool a_bLong = false)
        : tnf(a_tnf),
          type(std::move(a_type)),
          payload(std::move(a_payload)),
          id(std::move(a_id)),
          longRecord(a_bLong) {}
    uint8_t tnf = 2;
    std::string type;
    std::vector<uint8_t> payload;
    std::vector<uint8_t> id;
    bool longRecord = false;
};

// The records as one NDEF message, flagged first to last.
inline std::vector<uint8_t> NdefMessageBytes(const std::vector<NdefRecordBytes>& a_records) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < a_records.size(); ++i) {
        const NdefRecordBytes& r = a_records[i];
        // A short record has one byte for the payload length, so 255 bytes still fit and 256
        // switch to the four-byte form.
        const bool shortRecord = !r.longRecord && r.payload.size() < 256;
        uint8_t header = r.tnf & 0x07;
        if (i == 0) header |= 0x80;
        // A lone record is both first and last: with type name format 2, a short payload and no
        // id, its header is 0x02 | 0x80 | 0x40 | 0x10 = 0xD2.
        if (i + 1 == a_records.size()) header |= 0x40;
        if (shortRecord) header |= 0x10;
        if (!r.id.empty()) header |= 0x08;
        out.push_back(header);
        out.push_back(static_cast<uint8_t>(r.type.size()));
        const auto n = static_cast<uint32_t>(r.payload.size());
        if (shortRecord) {
            out.push_back(static_cast<uint8_t>(n));
        } else {
            // High byte first: a length of 300 goes out as 00 00 01 2C.
            for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(n >> shift));
        }
        // This byte exists only when header bit 0x08 is set, and it must precede the type, since
        // all lengths come before the variable parts.
        if (!r.id.empty()) out.push_back(static_cast<uint8_t>(r.id.size()));
        out.insert(out.end(), r.type.begin(), r.type.end());
        out.insert(out.end(), r.id.begin(), r.id.end());
        out.insert(out.end(), r.payload.begin(), r.payload.end());
    }
    return out;
}

// The thermometer patch's payload; the defaults are the thermistor base reading (38.0 degrees).
struct PatchFields {
    uint8_t sensor = 'b';
    // PatchPayload keeps the low 16 bits of these ints, and only the low 8 of offset_ch2.
    int temp_raw = 0;
    int volt_ref = 2800;
    int volt_sense = 2000;
    int adc_ch2 = 1674;
    int cal_ch2 = 2047;
    int offset_ch2 = 0;
    int adc_ch3 = 2240;
    int cal_ch3 = 2047;
    int ref_ch3 = 2240;
};

// The payload is always 28 bytes, and bytes 3 to 10 stay zero. Each put fills its offset and the
// next one, so 2800 (0x0AF0) at 13 gives p[13] = 0x0A and p[14] = 0xF0. The one-byte offset at 21
// is why the later fields start at even positions.
inline std::vector<uint8_t> PatchPayload(const PatchFields& a_f) {
    std::vector<uint8_t> p(28, 0);
    auto put = [&](size_t a_at, int a_v) {
        p[a_at] = static_cast<uint8_t>(a_v >> 8);
        p[a_at + 1] = static_cast<uint8_t>(a_v);
    };
    p[0] = 'A';
    p[1] = 'M';
    p[2] = a_f.sensor;
    put(11, a_f.temp_raw);
    put(13, a_f.volt_ref);
    put(15, a_f.volt_sense);
    put(17, a_f.adc_ch2);
    put(19, a_f.cal_ch2);
    p[21] = static_cast<uint8_t>(a_f.offset_ch2);
    put(22, a_f.adc_ch3);
    put(24, a_f.cal_ch3);
    put(26, a_f.ref_ch3);
    return p;
}

inline NdefRecordBytes PatchRecord(const PatchFields& a_f = {}) {
    return {2, "app/amo.dntp.data", PatchPayload(a_f)};
}

}  // namespace vesko::test
