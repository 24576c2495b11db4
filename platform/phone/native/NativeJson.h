#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vesko::phone {

// The Android side's requests are flat JSON objects of texts. A value that is not a string keeps its compact
// JSON text, so that "3" and 3 read alike. None, with the reason, when the text is not one JSON object.
using NativeFields = std::map<std::string, std::string, std::less<>>;
std::optional<NativeFields> ParseNativeFields(std::string_view a_json, std::string& a_why);

// Writes one compact JSON object with its keys in the order they are added.
class NativeJsonWriter {
public:
    NativeJsonWriter& Text(std::string_view a_key, std::string_view a_value);
    // A value that is JSON already (a number).
    NativeJsonWriter& Raw(std::string_view a_key, std::string_view a_json);
    std::string str() const { return m_text + "}"; }

private:
    void Key(std::string_view a_key);
    std::string m_text = "{";
};

// a_text as a quoted JSON string.
std::string QuoteJson(std::string_view a_text);

}  // namespace vesko::phone
