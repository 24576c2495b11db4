#pragma once

#include <memory>
#include <string>

#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Layout.h"

namespace vesko::engine {

class TextLayout;
struct TextStyle;

// A text over its rectangle. Its preferred width is the unwrapped text's, its preferred height that of the
// text wrapped at the rectangle's width; both come from the same Pango layout that is drawn.
class Text : public Graphic, public LayoutSource {
public:
    enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
    enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
    enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

    Text();
    static void DescribeKind(KindBuilder<Text>& a_b);

    const std::string& text() const { return m_strText; }
    // A packaged text: its tags are read while supportRichText is on.
    void SetText(std::string a_text);
    // Data (server text, other users' text, what the user typed, names, memos, rows): shown as typed, no tag
    // in it read, whatever supportRichText says, until the next SetText. Data placed inside a packaged
    // marked-up text goes through EscapeRichText (RichText.h) instead.
    void SetPlainText(std::string a_text);
    bool showsPlainText() const { return m_bPlain; }
    // A font family name; empty uses the default families.
    const std::string& font() const { return m_strFont; }
    void SetFont(std::string a_family);
    int fontSize() const { return m_nFontSize; }
    void SetFontSize(int a_n);
    FontStyle fontStyle() const { return m_fontStyle; }
    void SetFontStyle(FontStyle a_style);
    float lineSpacing() const { return m_fLineSpacing; }
    void SetLineSpacing(float a_f);
    TextAnchor alignment() const { return m_alignment; }
    void SetAlignment(TextAnchor a_alignment);
    HorizontalWrapMode horizontalOverflow() const { return m_horizontalOverflow; }
    void SetHorizontalOverflow(HorizontalWrapMode a_mode);
    VerticalWrapMode verticalOverflow() const { return m_verticalOverflow; }
    void SetVerticalOverflow(VerticalWrapMode a_mode);
    // On: the tags <b>, <i>, <size=N> and <color=C> style the runs they enclose (see RichText.h). Fields that
    // show what a user types turn it off, so that what is typed shows as typed.
    bool supportRichText() const { return m_bRichText; }
    void SetSupportRichText(bool a_b);

    float minWidth() const override { return 0; }
    float preferredWidth() const override;
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return 0; }
    float preferredHeight() const override;
    float flexibleHeight() const override { return -1; }

    // The layout for a wrap width (-1: none), cached until a setting changes.
    std::shared_ptr<const TextLayout> LayoutFor(float a_width) const;
    // The layout that is drawn in the current rectangle.
    std::shared_ptr<const TextLayout> DrawLayout() const;
    // The same when it has been made already, else none: it is not made for asking.
    std::shared_ptr<const TextLayout> MadeDrawLayout() const;
    // Lays a sample out unwrapped in this text's font, size and style, for no object, and answers the style
    // it used: a font's first use (its fonts found, loaded and measured, a few ms) is paid now, not in the
    // frame that first shows the text.
    TextStyle LoadFontAhead(std::string a_strSample) const;
    // The font, size and weight the text is laid out in, as a style without text: what decides whether its
    // font is loaded (TextLayout::IsFontLoaded) and what a sample laid out ahead needs.
    TextStyle FontStyleOnly() const;

private:
    void Changed();
    TextStyle StyleFor(float a_width) const;

    std::string m_strText;
    std::string m_strFont;
    int m_nFontSize = 14;
    FontStyle m_fontStyle = FontStyle::Normal;
    float m_fLineSpacing = 1;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode m_horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode m_verticalOverflow = VerticalWrapMode::Truncate;
    bool m_bRichText = true;
    bool m_bPlain = false;  // the text is data: never read as rich text
    mutable std::shared_ptr<const TextLayout> m_unwrapped;
    mutable std::shared_ptr<const TextLayout> m_wrapped;
};

}  // namespace vesko::engine
