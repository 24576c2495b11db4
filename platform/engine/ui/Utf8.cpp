/*
 * Converts between UTF-8 bytes and code points. Decoding checks each sequence and puts U+FFFD in
 * place of a bad byte, while encoding picks the byte count from the size of the code point, one at
 * a time through AppendUtf8.
 */
#include "platform/engine/ui/Utf8.h"

namespace vesko::engine {

std::u32string DecodeUtf8(std::string_view a_utf8) {
    std::u32string out;
    out.reserve(a_utf8.size());
    size_t i = 0;
    const size_t n = a_utf8.size();
    while (i < n) {
        const auto b0 = static_cast<unsigned char>(a_utf8[i]);
        int len = 0;
        char32_t c = 0;
        if (b0 < 0x80) {
            len = 1;
            c = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            len = 2;
            c = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3;
            c = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4;
            c = b0 & 0x07;
        }
        // A sequence cut off by the end of the text fails here, before any byte past the end is
        // read.
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            const auto b = static_cast<unsigned char>(a_utf8[i + k]);
            if ((b & 0xC0) != 0x80) {
                ok = false;
            } else {
                // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
                c = (c << 6) | (b & 0x3F);
            }
        }
        // Smallest code point for each length, so overlong forms fail: C0 80 gives 0, below 0x80.
        // Surrogates fail as well.
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(U'\uFFFD');
            // Only one byte is skipped, so a good character after a broken lead survives: E2 41
            // gives U+FFFD, then "A".
            ++i;
            continue;
        }
        out.push_back(c);
        i += len;
    }
    return out;
}

void AppendUtf8(std::string& a_out, char32_t a_c) {
    if (a_c < 0x80) {
        a_out.push_back(static_cast<char>(a_c));
    } else if (a_c < 0x800) {
        // For example, U+00E9 becomes C3 A9.
        a_out.push_back(static_cast<char>(0xC0 | (a_c >> 6)));
        a_out.push_back(static_cast<char>(0x80 | (a_c & 0x3F)));
    } else if (a_c < 0x10000) {
        a_out.push_back(static_cast<char>(0xE0 | (a_c >> 12)));
        a_out.push_back(static_cast<char>(0x80 | ((a_c >> 6) & 0x3F)));
        a_out.push_back(static_cast<char>(0x80 | (a_c & 0x3F)));
    } else {
        a_out.push_back(static_cast<char>(0xF0 | (a_c >> 18)));
        a_out.push_back(static_cast<char>(0x80 | ((a_c >> 12) & 0x3F)));
        a_out.push_back(static_cast<char>(0x80 | ((a_c >> 6) & 0x3F)));
        a_out.push_back(static_cast<char>(0x80 | (a_c & 0x3F)));
    }
}

std::string EncodeUtf8(std::u32string_view a_text) {
    std::string out;
    out.reserve(a_text.size());
    for (char32_t c : a_text) AppendUtf8(out, c);
    return out;
}

}  // namespace vesko::engine
