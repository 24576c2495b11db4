#pragma once

#include <memory>
#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/ui/UiTypes.h"

typedef struct _PangoLayout PangoLayout;

namespace vesko::engine {

// Everything that decides how a text is laid out.
struct TextStyle {
    std::string text;
    std::string fontFamily;  // empty: the default family list
    float fontSize = 14;     // pixels
    bool bold = false;
    bool italic = false;
    float lineSpacing = 1;  // times the natural line height
    float width = -1;       // wrap at this width; -1 lays out without wrapping
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool ellipsize = false;  // cut with "…" at the end instead of wrapping past maxHeight
    float maxHeight = -1;    // with ellipsize: the height to fit, -1 for one line
    bool richText = false;   // read the tags of RichText.h in the text; off shows every character as it is
    bool operator==(const TextStyle&) const = default;
};

// One text laid out with Pango. Measuring and drawing both use this object, so the size a layout group was
// given is exactly the size that is drawn. Words are kept whole when wrapping, Korean ones included; a word
// wider than the width is broken between characters. With rich text the tags are taken out and become Pango
// attributes on the text that is shown, so tagged runs are measured as they are drawn. Made and used on the
// main thread (Pango's default font map belongs to the thread).
class TextLayout {
public:
    static constexpr const char* kDefaultFamilies = "NanumGothic, DejaVu Sans";

    explicit TextLayout(const TextStyle& a_style);
    // A font's first layout on a thread costs a few milliseconds (its fonts matched, opened and measured in
    // the thread's font map); this pays it ahead with the style's text, or a sample of Hangul, Latin letters
    // and digits when the style has none. Only the family, size, weight and slant of the style count. False
    // when a layout on this thread has used the font already, which then costs nothing.
    static bool LoadFontAhead(TextStyle a_style);
    // Whether a layout on this thread has used the style's font (its family, size, weight and slant).
    static bool IsFontLoaded(const TextStyle& a_style);
    // The layout of an unwrapped text at a wrap width, when it is sure to be the one laid out anew there: it
    // fits the width, starts every line at the left (left-aligned, left to right) and is not cut. It shares
    // the unwrapped layout's lines instead of shaping the text again; none where that is not sure.
    static std::shared_ptr<const TextLayout> Widened(const std::shared_ptr<const TextLayout>& a_unwrapped,
                                                     float a_fWidth);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    const TextStyle& style() const { return m_style; }
    // The text that is laid out: the style's, less the tags read as rich text. Byte indices into the Pango
    // layout count in it.
    const std::string& text() const { return m_bTagged ? m_strShown : m_style.text; }
    // Some run has a colour of its own, which Pango draws at the tag's alpha rather than the text's.
    bool hasColorRuns() const { return m_bColorRuns; }
    // The laid-out block in pixels (0 x 0 for an empty text).
    Vec2 size() const { return m_size; }
    int lineCount() const { return m_nLines; }
    // Where the block's upper-left corner goes inside a rectangle of that size, measured from the rectangle's
    // upper-left corner (x right, y down), by the alignment.
    Vec2 OffsetIn(Vec2 a_rectSize) const;
    // For drawing.
    PangoLayout* pangoLayout() const { return m_layout; }

private:
    TextLayout(const TextLayout& a_lines, float a_fWidth);

    TextStyle m_style;
    std::string m_strShown;
    bool m_bTagged = false;
    bool m_bColorRuns = false;
    PangoLayout* m_layout = nullptr;
    Vec2 m_size{};
    int m_nLines = 0;
};

}  // namespace vesko::engine
