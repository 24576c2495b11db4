/*
 * Turns text into percent-escaped ASCII and back, working on bytes and keeping no state between
 * calls. Encoding walks the bytes once and appends to the caller's buffer. Decoding tries, at each
 * position, to assemble one whole UTF-8 character from consecutive escapes, and copies the input
 * through when that fails. The helpers split this decision into reading an escape, taking the
 * sequence length from the lead byte and checking the assembled bytes.
 */
#include "framework/core/storage/UriEscape.h"

#include <cstdint>
#include <optional>

namespace vesko {

namespace {

bool Unreserved(unsigned char a_c) {
    return (a_c >= 'A' && a_c <= 'Z') || (a_c >= 'a' && a_c <= 'z') || (a_c >= '0' && a_c <= '9') ||
           a_c == '-' || a_c == '.' || a_c == '_' || a_c == '~';
}

int HexDigit(char a_c) {
    if (a_c >= '0' && a_c <= '9') return a_c - '0';
    if (a_c >= 'A' && a_c <= 'F') return a_c - 'A' + 10;
    if (a_c >= 'a' && a_c <= 'f') return a_c - 'a' + 10;
    return -1;
}

// The byte of a "%XX" escape at the position, if one is there.
std::optional<uint8_t> EscapeAt(std::string_view a_str, size_t a_pos) {
    // Both digits must lie inside the text: for "%4" at position 0, 0 + 2 >= 2 holds and nothing
    // is read past the end.
    if (a_pos + 2 >= a_str.size() || a_str[a_pos] != '%') return std::nullopt;
    const int hi = HexDigit(a_str[a_pos + 1]);
    const int lo = HexDigit(a_str[a_pos + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    return static_cast<uint8_t>(hi * 16 + lo);
}

// Length of the UTF-8 sequence that the lead byte opens, 0 when it cannot open one.
int SequenceLength(uint8_t a_lead) {
    if (a_lead < 0x80) return 1;
    if (a_lead >= 0xC2 && a_lead <= 0xDF) return 2;
    if (a_lead >= 0xE0 && a_lead <= 0xEF) return 3;
    if (a_lead >= 0xF0 && a_lead <= 0xF4) return 4;
    // Left over are continuation bytes (0x80 to 0xBF), 0xC0 and 0xC1, which could only begin
    // overlong forms, and 0xF5 upward, which would lie beyond U+10FFFF.
    return 0;
}

// Whether the bytes form exactly one well-formed UTF-8 character (no overlong forms, no surrogates).
bool WellFormed(const uint8_t* a_bytes, int a_len) {
    for (int i = 1; i < a_len; ++i) {
        if ((a_bytes[i] & 0xC0) != 0x80) return false;
    }
    if (a_len == 3) {
        // After 0xE0, a second byte below 0xA0 would spell a value under U+0800, which fits in two
        // bytes.
        if (a_bytes[0] == 0xE0 && a_bytes[1] < 0xA0) return false;
        // After 0xED, a second byte above 0x9F would give a surrogate, U+D800 to U+DFFF.
        if (a_bytes[0] == 0xED && a_bytes[1] > 0x9F) return false;
    }
    if (a_len == 4) {
        // The same limits for four bytes: below U+10000 is overlong, above U+10FFFF is no
        // character.
        if (a_bytes[0] == 0xF0 && a_bytes[1] < 0x90) return false;
        if (a_bytes[0] == 0xF4 && a_bytes[1] > 0x8F) return false;
    }
    return true;
}

}  // namespace

std::string UriEscape::Escape(std::string_view a_strText) {
    std::string out;
    AppendEscaped(out, a_strText);
    return out;
}

void UriEscape::AppendEscaped(std::string& a_out, std::string_view a_strText) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Room for the worst case, three characters per byte, so the loop does not reallocate.
    a_out.reserve(a_out.size() + a_strText.size() * 3);
    for (const char ch : a_strText) {
        // Unsigned, so that the shift below gives an index from 0 to 15 for bytes above 0x7F too:
        // 0xEA becomes "%EA".
        const auto c = static_cast<unsigned char>(ch);
        if (Unreserved(c)) {
            a_out.push_back(ch);
        } else {
            const char escape[3] = {'%', kHex[c >> 4], kHex[c & 0x0F]};
            a_out.append(escape, 3);
        }
    }
}

std::string UriEscape::Unescape(std::string_view a_strText) {
    if (a_strText.find('%') == std::string_view::npos) return std::string(a_strText);
    std::string out;
    out.reserve(a_strText.size());
    size_t i = 0;
    while (i < a_strText.size()) {
        const std::optional<uint8_t> lead = EscapeAt(a_strText, i);
        if (!lead) {
            out.push_back(a_strText[i]);
            ++i;
            continue;
        }
        // A character is decoded only when all of its bytes are escapes that together form valid UTF-8.
        const int len = SequenceLength(*lead);
        uint8_t bytes[4] = {*lead, 0, 0, 0};
        bool whole = len > 0;
        for (int k = 1; whole && k < len; ++k) {
            // Escapes are three characters wide, so byte k of the character stands 3 * k after the
            // lead.
            const std::optional<uint8_t> next = EscapeAt(a_strText, i + 3 * k);
            if (next) {
                bytes[k] = *next;
            } else {
                whole = false;
            }
        }
        if (whole && WellFormed(bytes, len)) {
            out.append(reinterpret_cast<const char*>(bytes), len);
            i += 3 * len;
        } else {
            // Only the lead's escape is passed over; the next one is tried as a lead itself, so
            // "%FF%41" becomes "%FFA".
            out.append(a_strText.substr(i, 3));
            i += 3;
        }
    }
    return out;
}

}  // namespace vesko
