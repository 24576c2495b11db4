#pragma once

#include <optional>
#include <string_view>

namespace vesko::utf8 {

// Decodes one UTF-8 sequence at a_nPos and moves past it; none (without moving) for an ill-formed one:
// truncated sequences, overlong forms, surrogates and values above U+10FFFF included.
inline std::optional<char32_t> Decode(std::string_view a_str, size_t& a_nPos) {
    const unsigned char b0 = static_cast<unsigned char>(a_str[a_nPos]);
    if (b0 < 0x80) {
        ++a_nPos;
        return b0;
    }
    size_t length;
    char32_t cp;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        cp = b0 & 0x07;
    } else {
        return std::nullopt;
    }
    if (a_nPos + length > a_str.size()) return std::nullopt;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char b = static_cast<unsigned char>(a_str[a_nPos + i]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    a_nPos += length;
    return cp;
}

inline bool IsValid(std::string_view a_str) {
    size_t pos = 0;
    while (pos < a_str.size())
        if (!Decode(a_str, pos)) return false;
    return true;
}

}  // namespace vesko::utf8
