#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Math.h"

namespace vesko {

// One colour and its hexadecimal text: RRGGBB or RRGGBBAA, with or without "#". Calls chain:
// HColor::Create().FromHexString(text).ToColor().
class HColor {
public:
    static HColor Create() { return HColor(); }
    HColor& SetColor(engine::Color a_color) {
        _Color = a_color;
        return *this;
    }
    // A piece that is no hexadecimal byte leaves the colour as it was (logged).
    HColor& FromHexString(std::string_view a_strHexString);
    engine::Color ToColor() const { return _Color; }
    // Eight upper-case digits, no "#"; each channel times 255, truncated.
    std::string ToHexString() const;

    // The same reading without the log line; false (colour unchanged) for text that is no colour.
    bool TryFromHexString(std::string_view a_strHexString);

private:
    engine::Color _Color;
};

}  // namespace vesko
