#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vesko::engine {

// A run of the shown text under one rich-text tag.
struct RichSpan {
    enum class Kind { Bold, Italic, Size, Color };
    Kind kind = Kind::Bold;
    size_t start = 0;  // bytes of the shown text
    size_t end = 0;
    float size = 0;     // Size: in the text's own units, like its font size
    uint32_t rgba = 0;  // Color: 0xRRGGBBAA
    bool operator==(const RichSpan&) const = default;
};

// A text with its tags taken out: what is shown, and the spans the tags cover, in the order of their opening
// tags (a later span wins where two of a kind overlap).
struct RichText {
    std::string shown;
    std::vector<RichSpan> spans;
};

// Reads the tags <b>, <i>, <size=N> and <color=C> (C is #RRGGBB, #RRGGBBAA or a colour name; values may be
// quoted) and their closing tags. Only a well-formed known tag with its closing tag, properly nested, counts
// as markup; everything else is text and shows as typed: an unknown or malformed tag, a stray '<', a closing
// tag without its opening one, and an opening tag that is never closed. Where closing tags cross
// ("<b><i>x</b></i>"), the closing tag closes the nearest opening tag of its name and the ones opened inside
// it stay text.
RichText ParseRichText(std::string_view a_text);

// The text as one that shows as typed inside a marked-up text: every '<' is followed by an invisible word
// joiner (U+2060), so that no tag in it is read ("<size=1000>" stays those characters). For data placed
// between packaged tags; a Text that shows data alone takes it with Text::SetPlainText.
std::string EscapeRichText(std::string_view a_text);

// Cheap test for texts that cannot hold a tag, so that they skip the parse.
inline bool MayHaveTags(std::string_view a_text) {
    return !a_text.empty() && std::memchr(a_text.data(), '<', a_text.size()) != nullptr;
}

}  // namespace vesko::engine
