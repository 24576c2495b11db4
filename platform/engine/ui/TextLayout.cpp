/*
 * Turns a TextStyle into a measured Pango layout that drawing then uses unchanged. The constructor
 * does the work in a fixed order: it notes the font, takes rich-text tags out, sets text and
 * attributes, then wrapping, cutting and alignment, and measures last, since each setting before
 * that can change the size. The context and the record of fonts used are per thread, so layouts on
 * one thread share them. Widened avoids a second shaping by sharing the Pango layout of an
 * unwrapped text, counted by reference.
 */
#include "platform/engine/ui/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>

#include "platform/engine/ui/RichText.h"

namespace vesko::engine {

namespace {

// One context per thread: the default font map is per thread, and a fixed set of font options keeps the
// metrics independent of the surface that is drawn on.
PangoContext* ThreadContext() {
    struct Holder {
        PangoContext* context = nullptr;
        Holder() {
            context = pango_font_map_create_context(pango_cairo_font_map_get_default());
            cairo_font_options_t* options = cairo_font_options_create();
            // With metrics hinting off, advances keep their fractions instead of being rounded to
            // whole pixels, so a line's measured width does not depend on such rounding.
            cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
            cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
            cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
            pango_cairo_context_set_font_options(context, options);
            // Pango keeps its own copy of the options, so this one is released at once.
            cairo_font_options_destroy(options);
        }
        ~Holder() {
            if (context) g_object_unref(context);
        }
    };
    thread_local Holder holder;
    return holder.context;
}

// The fonts laid out on this thread, as the font map keys them: family, size, weight and slant.
using FontKey = std::tuple<std::string, float, bool, bool>;

// Sizes of zero or below, and NaN, become 1, just as in the constructor, so the key names the size
// really laid out. It also keeps NaN, which has no order, out of the set. The family is compared
// as written: an empty name and the default list spelled out are two keys.
FontKey KeyOf(const TextStyle& a_style) {
    return {a_style.fontFamily, a_style.fontSize > 0 ? a_style.fontSize : 1, a_style.bold, a_style.italic};
}

std::set<FontKey>& ThreadFonts() {
    thread_local std::set<FontKey> fonts;
    return fonts;
}

// Works on single bytes of UTF-8. Bytes of a multi-byte character are 0x80 or above, so none of
// them can match; wider Unicode spaces therefore count as part of a word.
bool IsSpace(char a_c) { return a_c == ' ' || a_c == '\n' || a_c == '\t' || a_c == '\r'; }

// Widens one 8-bit channel to Pango's 16 bits. Multiplying by 257 maps the ends exactly: 0xFF
// gives 65535, and 0x80 gives 32896. Red is in the top byte and alpha in the lowest, hence the
// shifts 24, 16, 8 and 0.
guint16 Channel(uint32_t a_rgba, int a_nShift) {
    return static_cast<guint16>((a_rgba >> a_nShift & 0xFF) * 257);
}

// Spans come in the order of their opening tags; inserting them so makes the inner of two nested tags of a
// kind win.
void AddSpans(PangoAttrList* a_attrs, const std::vector<RichSpan>& a_spans) {
    for (const RichSpan& span : a_spans) {
        PangoAttribute* attrs[2] = {nullptr, nullptr};
        switch (span.kind) {
            case RichSpan::Kind::Bold:
                attrs[0] = pango_attr_weight_new(PANGO_WEIGHT_BOLD);
                break;
            case RichSpan::Kind::Italic:
                attrs[0] = pango_attr_style_new(PANGO_STYLE_ITALIC);
                break;
            case RichSpan::Kind::Size:
                // Absolute sizes are in Pango units, 1024 to a pixel, not points: 20 pixels become
                // 20480.
                attrs[0] = pango_attr_size_new_absolute(static_cast<int>(span.size * PANGO_SCALE));
                break;
            case RichSpan::Kind::Color:
                attrs[0] = pango_attr_foreground_new(Channel(span.rgba, 24), Channel(span.rgba, 16),
                                                     Channel(span.rgba, 8));
                // Alpha 0 reads as "not set" to the renderer; the smallest alpha above it shows nothing.
                attrs[1] = pango_attr_foreground_alpha_new(std::max<guint16>(Channel(span.rgba, 0), 1));
                break;
        }
        for (PangoAttribute* a : attrs) {
            if (!a) continue;
            a->start_index = static_cast<guint>(span.start);
            a->end_index = static_cast<guint>(span.end);
            // The list takes ownership of the attribute, so it is not freed here. Among attributes
            // with the same start, the list keeps the order of insertion.
            pango_attr_list_insert(a_attrs, a);
        }
    }
}

}  // namespace

TextLayout::TextLayout(const TextStyle& a_style) : m_style(a_style) {
    ThreadFonts().insert(KeyOf(m_style));
    m_layout = pango_layout_new(ThreadContext());
    // The default families follow the style's own, so a missing font or glyph falls back to them.
    // The string holds no size; it is set separately below.
    const std::string families =
        m_style.fontFamily.empty() ? kDefaultFamilies : m_style.fontFamily + ", " + kDefaultFamilies;
    PangoFontDescription* font = pango_font_description_from_string(families.c_str());
    pango_font_description_set_absolute_size(font,
                                             (m_style.fontSize > 0 ? m_style.fontSize : 1) * PANGO_SCALE);
    if (m_style.bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    if (m_style.italic) pango_font_description_set_style(font, PANGO_STYLE_ITALIC);
    pango_layout_set_font_description(m_layout, font);
    pango_font_description_free(font);

    RichText rich;
    if (m_style.richText && MayHaveTags(m_style.text)) {
        rich = ParseRichText(m_style.text);
        // Tags taken out make the text shorter, so equal sizes mean nothing was read as a tag.
        // Then m_strShown stays empty and text() keeps answering the style's text.
        m_bTagged = rich.shown.size() != m_style.text.size();
        if (m_bTagged) m_strShown = std::move(rich.shown);
    }
    const std::string& text = this->text();
    pango_layout_set_text(m_layout, text.c_str(), static_cast<int>(text.size()));
    PangoAttrList* attrs = pango_attr_list_new();
    // A new attribute covers the whole text until its indices are set, so this stops Pango from
    // adding a hyphen wherever a word is broken.
    PangoAttribute* noHyphens = pango_attr_insert_hyphens_new(FALSE);
    pango_attr_list_insert(attrs, noHyphens);
    if (m_bTagged) {
        AddSpans(attrs, rich.spans);
        for (const RichSpan& span : rich.spans)
            m_bColorRuns = m_bColorRuns || span.kind == RichSpan::Kind::Color;
    }
    // Each run between spaces is one word, so scripts that may break between syllables keep their words
    // whole.
    for (size_t i = 0; i < text.size();) {
        while (i < text.size() && IsSpace(text[i])) ++i;
        const size_t start = i;
        while (i < text.size() && !IsSpace(text[i])) ++i;
        // Trailing white space leaves start equal to i, and no empty range is added. For "ab  cd"
        // the ranges are 0 to 2 and 4 to 6, the end being exclusive.
        if (i > start) {
            PangoAttribute* word = pango_attr_word_new();
            word->start_index = static_cast<guint>(start);
            word->end_index = static_cast<guint>(i);
            pango_attr_list_insert(attrs, word);
        }
    }
    pango_layout_set_attributes(m_layout, attrs);
    // The layout holds its own reference to the list.
    pango_attr_list_unref(attrs);

    if (m_style.width > 0) {
        pango_layout_set_width(m_layout, static_cast<int>(m_style.width * PANGO_SCALE));
        pango_layout_set_wrap(m_layout, PANGO_WRAP_WORD_CHAR);
    }
    if (m_style.ellipsize) {
        pango_layout_set_ellipsize(m_layout, PANGO_ELLIPSIZE_END);
        // Pango reads a positive height as units and a negative one as a number of lines per
        // paragraph, so -1 keeps one line.
        pango_layout_set_height(
            m_layout, m_style.maxHeight > 0 ? static_cast<int>(m_style.maxHeight * PANGO_SCALE) : -1);
    }
    const float column = AnchorFraction(m_style.alignment, 0);
    pango_layout_set_alignment(
        m_layout, column == 0 ? PANGO_ALIGN_LEFT : (column < 1 ? PANGO_ALIGN_CENTER : PANGO_ALIGN_RIGHT));
    if (m_style.lineSpacing > 0) pango_layout_set_line_spacing(m_layout, m_style.lineSpacing);

    // Pango reports one line, with the font's height, even for an empty text. Both the count and
    // the size are therefore left at zero here for that case.
    m_nLines = text.empty() ? 0 : pango_layout_get_line_count(m_layout);
    if (!text.empty()) {
        int w = 0, h = 0;
        pango_layout_get_size(m_layout, &w, &h);
        m_size = {static_cast<float>(w) / PANGO_SCALE, static_cast<float>(h) / PANGO_SCALE};
    }
}

// Takes the style by value because it changes it: wrapping, cutting and tags have no part in the
// font key. Building the layout notes the key and, by measuring, makes Pango shape the text.
bool TextLayout::LoadFontAhead(TextStyle a_style) {
    if (IsFontLoaded(a_style)) return false;
    if (a_style.text.empty()) a_style.text = "가나다 한글 ABC abc 0123456789 <>";
    a_style.width = -1;
    a_style.ellipsize = false;
    a_style.richText = false;
    // Built for its side effects and dropped on return; what was loaded stays with the thread's
    // font map.
    const TextLayout loaded(a_style);
    return true;
}

bool TextLayout::IsFontLoaded(const TextStyle& a_style) { return ThreadFonts().count(KeyOf(a_style)) > 0; }

// Adds a reference to the same Pango layout, so either object may be destroyed first. The width is
// changed in the style alone; setting it on the shared Pango layout would alter the unwrapped one
// too.
TextLayout::TextLayout(const TextLayout& a_lines, float a_fWidth)
    : m_style(a_lines.m_style),
      m_strShown(a_lines.m_strShown),
      m_bTagged(a_lines.m_bTagged),
      m_bColorRuns(a_lines.m_bColorRuns),
      m_layout(static_cast<PangoLayout*>(g_object_ref(a_lines.m_layout))),
      m_size(a_lines.m_size),
      m_nLines(a_lines.m_nLines) {
    m_style.width = a_fWidth;
}

std::shared_ptr<const TextLayout> TextLayout::Widened(const std::shared_ptr<const TextLayout>& a_unwrapped,
                                                      float a_fWidth) {
    // Written as a negated comparison so that a NaN width is refused along with zero and below.
    if (!a_unwrapped || !(a_fWidth > 0)) return nullptr;
    const TextLayout& u = *a_unwrapped;
    if (u.m_style.width > 0 || u.m_style.ellipsize || AnchorFraction(u.m_style.alignment, 0) != 0 ||
        u.text().empty())
        return nullptr;
    // Pango wraps a line longer than the width, measured in its units.
    int w = 0, h = 0;
    // The comparison uses whole units and the same cast as the constructor. A text 80.5 pixels
    // wide is 82432 units: it is refused at width 80 (81920) and accepted at 81 (82944).
    pango_layout_get_size(u.m_layout, &w, &h);
    if (w > static_cast<int>(a_fWidth * PANGO_SCALE)) return nullptr;
    // A right-to-left paragraph of a left-aligned layout is put at the right of a wrap width.
    for (int i = 0; i < u.m_nLines; ++i) {
        const PangoLayoutLine* line = pango_layout_get_line_readonly(u.m_layout, i);
        if (!line || line->resolved_dir != PANGO_DIRECTION_LTR) return nullptr;
    }
    // The constructor is private, which std::make_shared cannot reach.
    return std::shared_ptr<const TextLayout>(new TextLayout(u, a_fWidth));
}

TextLayout::~TextLayout() {
    if (m_layout) g_object_unref(m_layout);
}

Vec2 TextLayout::OffsetIn(Vec2 a_rectSize) const {
    // With a wrap width Pango already places each line across it.
    const float blockWidth = m_style.width > 0 ? m_style.width : m_size.x;
    // The free space is shared out by the anchor's fractions. A 60 x 20 block in a 100 x 50
    // rectangle with both fractions at 0.5 goes to (20, 15). A block larger than the rectangle
    // gives a negative offset and sticks out on both sides.
    return {(a_rectSize.x - blockWidth) * AnchorFraction(m_style.alignment, 0),
            (a_rectSize.y - m_size.y) * AnchorFraction(m_style.alignment, 1)};
}

}  // namespace vesko::engine
