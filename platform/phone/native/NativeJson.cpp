/*
 * Parses request texts into flat field maps with simdjson and builds JSON objects by hand. Parsing
 * copies keys and values into the map, so the result does not depend on the parser's buffers. The
 * writer holds an unclosed object in m_text, and str() adds the brace to a copy, so fields can
 * still follow.
 */
#include "platform/phone/native/NativeJson.h"

#include <simdjson.h>

#include <cstdio>

namespace vesko::phone {

std::optional<NativeFields> ParseNativeFields(std::string_view a_json, std::string& a_why) {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (auto error = parser.parse(a_json.data(), a_json.size()).get(root)) {
        a_why = std::string("not JSON (") + simdjson::error_message(error) + ")";
        return std::nullopt;
    }
    simdjson::dom::object object;
    if (root.get(object)) {
        a_why = "not a JSON object";
        return std::nullopt;
    }
    NativeFields fields;
    for (auto [key, value] : object) {
        std::string_view text;
        // get() returns an error code, zero on success, so this branch takes the strings, already
        // unescaped. Others are minified: 3 gives "3", null gives "null". A repeated key keeps its
        // last value.
        if (!value.get(text)) {
            fields.insert_or_assign(std::string(key), std::string(text));
        } else {
            fields.insert_or_assign(std::string(key), simdjson::minify(value));
        }
    }
    return fields;
}

std::string QuoteJson(std::string_view a_text) {
    std::string out;
    out.reserve(a_text.size() + 2);
    out += '"';
    for (const char c : a_text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

void NativeJsonWriter::Key(std::string_view a_key) {
    // A size above 1 means a field already follows the opening brace.
    if (m_text.size() > 1) m_text += ',';
    m_text += QuoteJson(a_key);
    m_text += ':';
}

NativeJsonWriter& NativeJsonWriter::Text(std::string_view a_key, std::string_view a_value) {
    Key(a_key);
    m_text += QuoteJson(a_value);
    return *this;
}

// The value goes in unchecked and unquoted, so the caller must pass valid JSON.
NativeJsonWriter& NativeJsonWriter::Raw(std::string_view a_key, std::string_view a_json) {
    Key(a_key);
    m_text += a_json;
    return *this;
}

}  // namespace vesko::phone
