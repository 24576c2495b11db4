/*
 * Holds a text with its font settings and makes the layouts that measure and draw it. Each setter
 * returns early when nothing changes, else calls Changed, which drops both cached layouts and
 * marks the graphic dirty. LayoutFor rebuilds them on demand, one unwrapped and one for the latest
 * wrap width, and the preferred sizes and DrawLayout all go through it.
 */
#include "platform/engine/ui/Text.h"

#include <utility>

#include "platform/engine/Registry.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/TextLayout.h"

namespace vesko::engine {

Text::Text() { SetColor({50 / 255.f, 50 / 255.f, 50 / 255.f, 1}); }

void Text::Changed() {
    // Callers that still hold a layout keep it alive through their shared pointer; only the cache
    // lets go.
    m_unwrapped.reset();
    m_wrapped.reset();
    SetAllDirty();
}

void Text::SetText(std::string a_text) {
    // The plain flag counts as part of the content: the same string moving from plain to packaged
    // must be laid out again, because its tags are now read.
    if (m_strText == a_text && !m_bPlain) return;
    m_strText = std::move(a_text);
    m_bPlain = false;
    Changed();
}

void Text::SetPlainText(std::string a_text) {
    if (m_strText == a_text && m_bPlain) return;
    m_strText = std::move(a_text);
    m_bPlain = true;
    Changed();
}

void Text::SetFont(std::string a_family) {
    if (m_strFont == a_family) return;
    m_strFont = std::move(a_family);
    Changed();
}

void Text::SetFontSize(int a_n) {
    if (m_nFontSize == a_n) return;
    m_nFontSize = a_n;
    Changed();
}

void Text::SetFontStyle(FontStyle a_style) {
    if (m_fontStyle == a_style) return;
    m_fontStyle = a_style;
    Changed();
}

void Text::SetLineSpacing(float a_f) {
    if (m_fLineSpacing == a_f) return;
    m_fLineSpacing = a_f;
    Changed();
}

void Text::SetAlignment(TextAnchor a_alignment) {
    if (m_alignment == a_alignment) return;
    m_alignment = a_alignment;
    Changed();
}

void Text::SetHorizontalOverflow(HorizontalWrapMode a_mode) {
    if (m_horizontalOverflow == a_mode) return;
    m_horizontalOverflow = a_mode;
    Changed();
}

void Text::SetVerticalOverflow(VerticalWrapMode a_mode) {
    if (m_verticalOverflow == a_mode) return;
    m_verticalOverflow = a_mode;
    Changed();
}

void Text::SetSupportRichText(bool a_b) {
    if (m_bRichText == a_b) return;
    m_bRichText = a_b;
    Changed();
}

TextStyle Text::FontStyleOnly() const {
    TextStyle s;
    s.fontFamily = m_strFont;
    s.fontSize = static_cast<float>(m_nFontSize);
    s.bold = m_fontStyle == FontStyle::Bold || m_fontStyle == FontStyle::BoldAndItalic;
    s.italic = m_fontStyle == FontStyle::Italic || m_fontStyle == FontStyle::BoldAndItalic;
    return s;
}

TextStyle Text::StyleFor(float a_width) const {
    TextStyle s = FontStyleOnly();
    s.text = m_strText;
    s.lineSpacing = m_fLineSpacing;
    s.width = a_width;
    s.alignment = m_alignment;
    s.richText = m_bRichText && !m_bPlain;
    return s;
}

TextStyle Text::LoadFontAhead(std::string a_strSample) const {
    // A width of -1 means no wrapping.
    TextStyle s = StyleFor(-1);
    s.text = std::move(a_strSample);
    s.richText = false;
    // Built only for the font loading it causes, then discarded; the caches of this text are not
    // touched.
    const TextLayout loaded(s);
    return s;
}

std::shared_ptr<const TextLayout> Text::LayoutFor(float a_width) const {
    // Written as a negation so that NaN, like zero and negative widths, takes the unwrapped path.
    if (!(a_width > 0)) {
        if (!m_unwrapped) m_unwrapped = std::make_shared<TextLayout>(StyleFor(-1));
        return m_unwrapped;
    }
    // One wrapped layout is kept at a time: asking for 200, then 180, then 200 again replaces it
    // each time.
    if (!m_wrapped || m_wrapped->style().width != a_width) {
        // A text measured unwrapped that fits is drawn from those lines rather than shaped again.
        m_wrapped = TextLayout::Widened(m_unwrapped, a_width);
        if (!m_wrapped) m_wrapped = std::make_shared<TextLayout>(StyleFor(a_width));
    }
    return m_wrapped;
}

std::shared_ptr<const TextLayout> Text::DrawLayout() const {
    if (m_horizontalOverflow == HorizontalWrapMode::Overflow) return LayoutFor(-1);
    return LayoutFor(rectTransform().width());
}

std::shared_ptr<const TextLayout> Text::MadeDrawLayout() const {
    const float width = rectTransform().width();
    // These cases must match those of DrawLayout and LayoutFor, or this would answer a layout
    // other than the one drawn. The result is null if the unwrapped one has not been made.
    if (m_horizontalOverflow == HorizontalWrapMode::Overflow || !(width > 0)) return m_unwrapped;
    return m_wrapped && m_wrapped->style().width == width ? m_wrapped : nullptr;
}

// Measuring the width fills the unwrapped cache, which a later wrapped request can reuse through
// Widened.
float Text::preferredWidth() const { return LayoutFor(-1)->size().x; }

float Text::preferredHeight() const { return DrawLayout()->size().y; }

void Text::DescribeKind(KindBuilder<Text>& a_b) {
    a_b.Base<Graphic>()
        .Field("text", &Text::m_strText)
        .Field("font", &Text::m_strFont)
        .Field("fontSize", &Text::m_nFontSize)
        .Field("fontStyle", &Text::m_fontStyle)
        .Field("lineSpacing", &Text::m_fLineSpacing)
        .Field("alignment", &Text::m_alignment)
        .Field("horizontalOverflow", &Text::m_horizontalOverflow)
        .Field("verticalOverflow", &Text::m_verticalOverflow)
        .Field("supportRichText", &Text::m_bRichText);
}

}  // namespace vesko::engine
