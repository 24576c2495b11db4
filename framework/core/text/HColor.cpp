/*
 * Converts between hexadecimal colour text and the four float channels of the stored colour.
 * Parsing takes two characters per channel in the order red, green, blue, alpha and assigns the
 * colour only once all four are read, so a failure halfway changes nothing. FromHexString is
 * TryFromHexString plus a log line, and ToHexString goes the other way.
 */
#include "framework/core/text/HColor.h"

#include <optional>

#include "platform/engine/Log.h"

namespace vesko {

namespace {

bool Space(char a_c) {
    return a_c == ' ' || a_c == '\t' || a_c == '\n' || a_c == '\r' || a_c == '\v' || a_c == '\f';
}

int Digit(char a_c) {
    if (a_c >= '0' && a_c <= '9') return a_c - '0';
    if (a_c >= 'A' && a_c <= 'F') return a_c - 'A' + 10;
    if (a_c >= 'a' && a_c <= 'f') return a_c - 'a' + 10;
    return -1;
}

// A two-character piece as a hexadecimal byte; white space before or after the digits is accepted.
std::optional<int> Byte(std::string_view a_piece) {
    // Trimming leaves one or two characters: " 7" reads as 7, while a piece of white space alone
    // is refused.
    size_t begin = 0, end = a_piece.size();
    while (begin < end && Space(a_piece[begin])) ++begin;
    while (end > begin && Space(a_piece[end - 1])) --end;
    if (begin == end) return std::nullopt;
    int value = 0;
    for (size_t i = begin; i < end; ++i) {
        const int d = Digit(a_piece[i]);
        if (d < 0) return std::nullopt;
        value = value * 16 + d;
    }
    return value;
}

}  // namespace

bool HColor::TryFromHexString(std::string_view a_strHexString) {
    // Every "#" is dropped, wherever it stands, so the pieces are counted on the remaining
    // characters.
    std::string text;
    for (const char c : a_strHexString) {
        if (c != '#') text.push_back(c);
    }
    static constexpr const char* kMissing[4] = {"00", "00", "00", "FF"};
    float channels[4];
    for (size_t i = 0; i < 4; ++i) {
        const std::string_view piece = text.size() >= 2 * i + 2 ? std::string_view(text).substr(2 * i, 2)
                                                                : std::string_view(kMissing[i]);
        const std::optional<int> byte = Byte(piece);
        if (!byte) return false;
        channels[i] = static_cast<float>(*byte) / 255.0f;
    }
    _Color = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

HColor& HColor::FromHexString(std::string_view a_strHexString) {
    if (!TryFromHexString(a_strHexString))
        engine::Log::Error("HColor.FromHexString: not a hexadecimal colour: " + std::string(a_strHexString));
    return *this;
}

std::string HColor::ToHexString() const {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const float channel : {_Color.r, _Color.g, _Color.b, _Color.a}) {
        // Truncated toward zero; channels outside 0..1 are held to one byte.
        int value = static_cast<int>(channel * 255.0f);
        value = value < 0 ? 0 : (value > 255 ? 255 : value);
        // High half first, then low: a channel of 0.5 gives 127, written "7F".
        out.push_back(kHex[value >> 4]);
        out.push_back(kHex[value & 0x0F]);
    }
    return out;
}

}  // namespace vesko
