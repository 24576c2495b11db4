/*
 * Turns marked-up text into the bytes to show and the spans over them, in three passes. The first
 * collects the well-formed known tags, the second pairs closing tags with opening ones through a
 * stack, and the third copies the text without the paired tags while noting where each one fell in
 * the output. The passes share one index per tag, in source order. A tag that fails a reader or
 * finds no partner is copied as ordinary text.
 */
#include "platform/engine/ui/RichText.h"

#include <charconv>

namespace vesko::engine {

namespace {

// Larger sizes are taken for text: a glyph that size is no label, and Pango would rasterise it at any cost.
constexpr float kMaxSize = 1000;

struct NamedColor {
    std::string_view name;
    uint32_t rgba;
};
// Names match byte for byte, so "Red" is no colour. The values are already 0xRRGGBBAA with full
// alpha.
constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00FFFFFF},    {"black", 0x000000FF},    {"blue", 0x0000FFFF},      {"brown", 0xA52A2AFF},
    {"cyan", 0x00FFFFFF},    {"darkblue", 0x00008BFF}, {"fuchsia", 0xFF00FFFF},   {"gray", 0x808080FF},
    {"green", 0x008000FF},   {"grey", 0x808080FF},     {"lightblue", 0xADD8E6FF}, {"lime", 0x00FF00FF},
    {"magenta", 0xFF00FFFF}, {"maroon", 0x800000FF},   {"navy", 0x000080FF},      {"olive", 0x808000FF},
    {"orange", 0xFFA500FF},  {"purple", 0x800080FF},   {"red", 0xFF0000FF},       {"silver", 0xC0C0C0FF},
    {"teal", 0x008080FF},    {"white", 0xFFFFFFFF},    {"yellow", 0xFFFF00FF},
};

// The offsets count bytes of the source text, unlike those of RichSpan. The size or colour is
// filled in for opening tags alone.
struct Tag {
    RichSpan::Kind kind = RichSpan::Kind::Bold;
    bool closing = false;
    size_t begin = 0, end = 0;  // the bytes from '<' to just past '>'
    float size = 0;
    uint32_t rgba = 0;
};

int HexDigit(char a_c) {
    if (a_c >= '0' && a_c <= '9') return a_c - '0';
    if (a_c >= 'a' && a_c <= 'f') return a_c - 'a' + 10;
    if (a_c >= 'A' && a_c <= 'F') return a_c - 'A' + 10;
    return -1;
}

// The output is written on success alone, and a bad digit or another length makes the whole tag
// text.
bool ParseColor(std::string_view a_value, uint32_t& a_rgba) {
    if (!a_value.empty() && a_value[0] == '#') {
        const std::string_view hex = a_value.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return false;
        uint32_t v = 0;
        for (char c : hex) {
            const int d = HexDigit(c);
            if (d < 0) return false;
            v = v << 4 | static_cast<uint32_t>(d);
        }
        // Six digits lack alpha, so they move up one byte and get an opaque one: "#FF8000" gives
        // 0xFF8000FF.
        a_rgba = hex.size() == 6 ? v << 8 | 0xFF : v;
        return true;
    }
    for (const NamedColor& n : kNamedColors)
        if (n.name == a_value) {
            a_rgba = n.rgba;
            return true;
        }
    return false;
}

// Digits with an optional fraction; no sign, no exponent.
bool ParseSize(std::string_view a_value, float& a_size) {
    // from_chars would accept ".5" and "5.", so a point at either end is refused beforehand.
    if (a_value.empty() || a_value.front() == '.' || a_value.back() == '.') return false;
    for (char c : a_value)
        if ((c < '0' || c > '9') && c != '.') return false;
    float v = 0;
    const auto [end, ec] = std::from_chars(a_value.data(), a_value.data() + a_value.size(), v);
    // The end check catches a second point: for "1.2.3" the conversion stops after "1.2". Zero is
    // refused along with sizes above the limit.
    if (ec != std::errc() || end != a_value.data() + a_value.size() || !(v > 0) || v > kMaxSize) return false;
    a_size = v;
    return true;
}

// A well-formed known tag starting at the '<' at a_nAt.
bool ParseTag(std::string_view a_text, size_t a_nAt, Tag& a_tag) {
    // Stopping at either bracket keeps a stray '<' from swallowing a real tag: in "<b<i>" the
    // first '<' fails and the second still opens an italic tag.
    const size_t close = a_text.find_first_of("<>", a_nAt + 1);
    if (close == std::string_view::npos || a_text[close] != '>') return false;
    std::string_view body = a_text.substr(a_nAt + 1, close - a_nAt - 1);
    a_tag = Tag{};
    a_tag.begin = a_nAt;
    a_tag.end = close + 1;
    if (!body.empty() && body[0] == '/') {
        a_tag.closing = true;
        body.remove_prefix(1);
    }
    const size_t eq = body.find('=');
    // Without '=' the position is npos, and the name takes the whole body.
    const std::string_view name = body.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view{} : body.substr(eq + 1);
    const bool hasValue = eq != std::string_view::npos;
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    if (name == "b" || name == "i") {
        a_tag.kind = name == "b" ? RichSpan::Kind::Bold : RichSpan::Kind::Italic;
        return !hasValue;
    }
    if (name == "size") {
        a_tag.kind = RichSpan::Kind::Size;
        // A closing tag must not carry a value. An opening one without a value passes an empty
        // string, which ParseSize refuses.
        return a_tag.closing ? !hasValue : ParseSize(value, a_tag.size);
    }
    if (name == "color") {
        a_tag.kind = RichSpan::Kind::Color;
        return a_tag.closing ? !hasValue : ParseColor(value, a_tag.rgba);
    }
    return false;
}

}  // namespace

RichText ParseRichText(std::string_view a_text) {
    std::vector<Tag> tags;
    for (size_t i = a_text.find('<'); i != std::string_view::npos;) {
        Tag tag;
        if (ParseTag(a_text, i, tag)) {
            tags.push_back(tag);
            i = a_text.find('<', tag.end);
        } else {
            // Go on just behind this '<', as the next one may start a valid tag.
            i = a_text.find('<', i + 1);
        }
    }

    // Pair each closing tag with the nearest open tag of its name; tags opened inside that pair and still
    // open are left unpaired.
    std::vector<int> partner(tags.size(), -1);
    std::vector<int> open;
    for (int k = 0; k < static_cast<int>(tags.size()); ++k) {
        if (!tags[k].closing) {
            open.push_back(k);
            continue;
        }
        for (int s = static_cast<int>(open.size()) - 1; s >= 0; --s) {
            if (tags[open[s]].kind != tags[k].kind) continue;
            partner[open[s]] = k;
            partner[k] = open[s];
            // Drops the matched tag and those opened after it. In "<b><i>x</b></i>" the stack
            // holds 0 and 1; the closing b pairs with 0 and empties it, so the closing i finds
            // nothing.
            open.resize(s);
            break;
        }
    }

    RichText out;
    out.shown.reserve(a_text.size());
    std::vector<size_t> at(tags.size(), 0);
    size_t from = 0;
    for (size_t k = 0; k < tags.size(); ++k) {
        // Leaving the copy position alone lets the next append carry this tag's bytes along as
        // text.
        if (partner[k] < 0) continue;
        out.shown.append(a_text.substr(from, tags[k].begin - from));
        // The shown length so far is the tag's place in the output: "a<b>cd</b>" gives 1 and 3,
        // hence a span from 1 up to 3.
        at[k] = out.shown.size();
        from = tags[k].end;
    }
    out.shown.append(a_text.substr(from));
    for (size_t k = 0; k < tags.size(); ++k) {
        if (tags[k].closing || partner[k] < 0) continue;
        const size_t end = at[static_cast<size_t>(partner[k])];
        // An empty pair such as "<b></b>" vanishes from the text but leaves no span.
        if (end > at[k]) out.spans.push_back({tags[k].kind, at[k], end, tags[k].size, tags[k].rgba});
    }
    return out;
}

std::string EscapeRichText(std::string_view a_text) {
    std::string out;
    out.reserve(a_text.size());
    for (char c : a_text) {
        out += c;
        // The joiner becomes the first character of the tag body, so neither a name nor the '/' of
        // a closing tag is recognised. Each '<' adds three bytes, which can take the result beyond
        // the reserve.
        if (c == '<') out += "\xE2\x81\xA0";  // U+2060
    }
    return out;
}

}  // namespace vesko::engine
