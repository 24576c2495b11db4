/*
 * Implements litehtml's container on Cairo and Pango, measuring and drawing a page and answering
 * its questions about fonts, pictures, sheets and media. While a page is made, fonts become
 * numbered handles, and addresses are resolved before pictures are requested through a hook or
 * absent style sheets are listed for the owner. Pictures arrive later through SetImage, and
 * FitPictures then walks the laid-out page without a context to learn their shown sizes. Drawing
 * calls share the font table, the picture map and a stack of clips, and each puts the Cairo state
 * back when it is done.
 */
#include "platform/engine/ui/web/WebDocumentContainer.h"

#include <cairo.h>
#include <glib.h>
#include <litehtml/document.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/engine/Log.h"
#include "platform/engine/ui/TextLayout.h"

namespace vesko::engine {

// One font made for litehtml. The metrics and the width cache outlive RemakeFonts, which replaces
// only the sample and the layout, so they rely on the same style giving the same measures.
struct WebDocumentContainer::Font {
    TextStyle style;
    std::unique_ptr<TextLayout> sample;
    PangoLayout* layout = nullptr;  // a copy of the sample's, re-texted for every measure and draw
    // The size after clamping in create_font; draw_text derives the thickness of decoration lines
    // from it.
    int size = 16;
    int ascent = 0, descent = 0, height = 0, xHeight = 0;
    unsigned decoration = 0;
    // Text to its width in whole pixels, filled by text_width; entries stay for the life of the
    // font.
    std::unordered_map<std::string, int> widths;

    // The layout is a copy this struct owns, so it drops its own reference; the sample releases
    // itself.
    ~Font() {
        if (layout) g_object_unref(layout);
    }
    // The length -1 tells Pango the text ends at its null byte. The layout keeps this text until
    // the next call, so code that draws must set its own text first.
    void SetText(const char* a_text) { pango_layout_set_text(layout, a_text, -1); }
};

namespace {

// litehtml gives channels from 0 to 255 while Cairo wants 0 to 1, so an alpha of 51 becomes 0.2.
void SetSource(cairo_t* a_cr, const litehtml::web_color& a_c) {
    cairo_set_source_rgba(a_cr, a_c.red / 255.0, a_c.green / 255.0, a_c.blue / 255.0, a_c.alpha / 255.0);
}

// litehtml may hand over a null pointer, from which a std::string must not be built; null becomes
// the empty string.
std::string Str(const litehtml::tchar_t* a_text) { return a_text ? std::string(a_text) : std::string(); }

// A rectangle with elliptic corners, clockwise from the upper left.
void RoundedRect(cairo_t* a_cr, double a_x, double a_y, double a_w, double a_h,
                 const litehtml::border_radiuses& a_r) {
    // Adds a quarter of a unit circle, stretched to the two radii. The scale is undone straight
    // after, so it shapes the arc but not a later stroke's line width. cairo_arc first draws a
    // line from the current point to the start of the arc, which is how the straight edges between
    // corners come about.
    auto corner = [&](double cx, double cy, double rx, double ry, double from) {
        cairo_save(a_cr);
        cairo_translate(a_cr, cx, cy);
        cairo_scale(a_cr, rx, ry);
        cairo_arc(a_cr, 0, 0, 1, from, from + M_PI / 2);
        cairo_restore(a_cr);
    };
    // Without a new sub-path the first arc would be joined by a line to wherever the context's
    // current point was.
    cairo_new_sub_path(a_cr);
    // Each radius is held to half the side so that neighbouring corners cannot overlap: a radius
    // of 30 on a box 40 wide becomes 20.
    const double tlx = std::min<double>(a_r.top_left_x, a_w / 2),
                 tly = std::min<double>(a_r.top_left_y, a_h / 2);
    const double trx = std::min<double>(a_r.top_right_x, a_w / 2),
                 try_ = std::min<double>(a_r.top_right_y, a_h / 2);
    const double brx = std::min<double>(a_r.bottom_right_x, a_w / 2),
                 bry = std::min<double>(a_r.bottom_right_y, a_h / 2);
    const double blx = std::min<double>(a_r.bottom_left_x, a_w / 2),
                 bly = std::min<double>(a_r.bottom_left_y, a_h / 2);
    // A corner needs both radii. With one of them zero it is drawn square, as scaling by zero
    // would put the Cairo context into an error state.
    if (tlx > 0 && tly > 0)
        corner(a_x + tlx, a_y + tly, tlx, tly, M_PI);
    else
        cairo_move_to(a_cr, a_x, a_y);
    if (trx > 0 && try_ > 0)
        corner(a_x + a_w - trx, a_y + try_, trx, try_, -M_PI / 2);
    else
        cairo_line_to(a_cr, a_x + a_w, a_y);
    if (brx > 0 && bry > 0)
        corner(a_x + a_w - brx, a_y + a_h - bry, brx, bry, 0);
    else
        cairo_line_to(a_cr, a_x + a_w, a_y + a_h);
    if (blx > 0 && bly > 0)
        corner(a_x + blx, a_y + a_h - bly, blx, bly, M_PI / 2);
    else
        cairo_line_to(a_cr, a_x, a_y + a_h);
    cairo_close_path(a_cr);
}

// Looking at the horizontal radii is enough, because RoundedRect squares a corner that has no
// horizontal radius whatever its vertical one is.
bool HasRadius(const litehtml::border_radiuses& a_r) {
    return a_r.top_left_x > 0 || a_r.top_right_x > 0 || a_r.bottom_right_x > 0 || a_r.bottom_left_x > 0;
}

// Decides whether a side is painted at all; a fully transparent colour counts as no border.
bool Visible(const litehtml::border& a_b) {
    return a_b.width > 0 && a_b.style != litehtml::border_style_none &&
           a_b.style != litehtml::border_style_hidden && a_b.color.alpha > 0;
}

// Dashes of a border style for a line of that width; solid and the rest draw whole.
void SetDash(cairo_t* a_cr, litehtml::border_style a_style, double a_width) {
    if (a_style == litehtml::border_style_dashed) {
        // Dash and gap are three line widths each: a 2 pixel border gets 6 on and 6 off.
        const double dash[] = {3 * a_width, 3 * a_width};
        cairo_set_dash(a_cr, dash, 2, 0);
        cairo_set_line_cap(a_cr, CAIRO_LINE_CAP_BUTT);
    } else if (a_style == litehtml::border_style_dotted) {
        // A dash of length zero with round caps leaves just the caps, which form a dot as wide as
        // the line. At width 4 the dots are 4 across and start every 8, so the gaps are 4 as well.
        const double dash[] = {0, 2 * a_width};
        cairo_set_dash(a_cr, dash, 2, 0);
        cairo_set_line_cap(a_cr, CAIRO_LINE_CAP_ROUND);
    } else {
        // Dash and cap stay in the context until changed or restored, so a whole line has to clear
        // them explicitly.
        cairo_set_dash(a_cr, nullptr, 0, 0);
        cairo_set_line_cap(a_cr, CAIRO_LINE_CAP_BUTT);
    }
}

// The no-break space (U+00A0) is not among these, so split_text keeps it inside its word and no
// line breaks there.
bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Scripts written without spaces between words: each character may start a line.
bool BreaksPerCharacter(char32_t c) {
    // Covers kana and Chinese characters. Hangul syllables lie outside these ranges, so Korean
    // text is kept together between its spaces.
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF);
}

// Greedy: takes the largest value that still fits, and the table holds the subtractive pairs so
// that they need no special case. 1994 gives m, cm, xc, iv, hence "mcmxciv". The table must stay
// in falling order.
std::string Roman(int a_n, bool a_bUpper) {
    static const std::pair<int, const char*> kTable[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    // Numbers outside 1 to 3999 have no usual Roman form and are written in decimal digits.
    if (a_n <= 0 || a_n >= 4000) return std::to_string(a_n);
    std::string out;
    for (const auto& [value, text] : kTable)
        while (a_n >= value) {
            out += text;
            a_n -= value;
        }
    if (a_bUpper)
        for (char& c : out) c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Counts a to z, then aa, ab and so on, building the text from its last letter. There is no zero
// digit, which is why one is taken off before each division: 28 becomes 27, giving "b" and leaving
// 1, which becomes 0 and gives "a", hence "ab". 26 gives "z" and 27 gives "aa".
std::string Alpha(int a_n, bool a_bUpper) {
    // A list may start at zero or below, for which there are no letters; the plain number is used.
    if (a_n <= 0) return std::to_string(a_n);
    std::string out;
    while (a_n > 0) {
        --a_n;
        out.insert(out.begin(), static_cast<char>((a_bUpper ? 'A' : 'a') + a_n % 26));
        a_n /= 26;
    }
    return out;
}

}  // namespace

// Constructor and destructor are defined here because the header only declares Font, and
// destroying the vector of unique_ptr to it needs the full type.
WebDocumentContainer::WebDocumentContainer() = default;

WebDocumentContainer::~WebDocumentContainer() = default;

// Lets the header's inline get_default_font_name return the families while TextLayout is only
// forward declared there.
const char* WebDocumentContainer::TextLayoutFamilies() { return TextLayout::kDefaultFamilies; }

// The cause is the key and the line is what gets written, so a cause is logged the first time and
// silent for the rest of this container's life, even if the line differs.
void WebDocumentContainer::LogOnce(const std::string& a_strCause, const std::string& a_strLine) {
    if (m_logged.insert(a_strCause).second) Log::Warning("WebView: " + a_strLine);
}

// Also drops a base address an earlier page had set, so it belongs before the page is made;
// set_base_url may then replace the base while the page is read.
void WebDocumentContainer::SetPageUrl(const std::string& a_strUrl) {
    m_strPageUrl = a_strUrl;
    m_strBaseUrl = a_strUrl;
}

void WebDocumentContainer::SetClientSize(int a_nWidth, int a_nHeight) {
    m_nClientWidth = std::max(0, a_nWidth);
    m_nClientHeight = std::max(0, a_nHeight);
}

// A size left at zero means unknown, and get_media_features then reports the client size instead.
void WebDocumentContainer::SetDeviceSize(int a_nWidth, int a_nHeight) {
    m_nDeviceWidth = std::max(0, a_nWidth);
    m_nDeviceHeight = std::max(0, a_nHeight);
}

WebTarget WebDocumentContainer::Resolve(const litehtml::tchar_t* a_base,
                                        const litehtml::tchar_t* a_ref) const {
    // A base given by the caller wins, for instance the address of the style sheet that names a
    // picture; null or empty means the page's own base.
    const std::string base = a_base && *a_base ? std::string(a_base) : m_strBaseUrl;
    return ResolveWebAddress(base, Str(a_ref));
}

// ---- Fonts and text ----

litehtml::uint_ptr WebDocumentContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                                     litehtml::font_style italic, unsigned int decoration,
                                                     litehtml::font_metrics* fm) {
    auto font = std::make_unique<Font>();
    TextStyle style;
    // The sample text is the letter x, so its ink height further down is the x-height of the font.
    style.text = "x";
    // Pages name faces we do not ship; only the monospace family has one of its own.
    const std::string face = Str(faceName);
    if (face.find("monospace") != std::string::npos || face.find("Courier") != std::string::npos)
        style.fontFamily = "DejaVu Sans Mono, NanumGothic";
    // The size comes from the page; the clamp keeps zero, negative and huge values away from
    // Pango.
    style.fontSize = static_cast<float>(std::clamp(size, 1, 1000));
    style.bold = weight >= 600;
    style.italic = italic == litehtml::fontStyleItalic;
    font->style = style;
    font->sample = std::make_unique<TextLayout>(style);
    // Measuring and drawing change the text of a layout, so they work on a copy and leave the
    // sample's own layout as it was made.
    font->layout = pango_layout_copy(font->sample->pangoLayout());
    font->size = static_cast<int>(style.fontSize);
    font->decoration = decoration;
    font->height = static_cast<int>(std::ceil(font->sample->size().y));
    // Pango counts in units of 1/1024 pixel and the division drops the fraction: a baseline of
    // 15000 units gives an ascent of 14. The descent is then taken as the rest of the height, so
    // that the two add up to the whole line.
    font->ascent = pango_layout_get_baseline(font->layout) / PANGO_SCALE;
    font->descent = std::max(0, font->height - font->ascent);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(font->layout, &ink, &logical);
    font->xHeight = std::max(1, ink.height);
    if (fm) {
        fm->height = font->height;
        fm->ascent = font->ascent;
        fm->descent = font->descent;
        fm->x_height = font->xHeight;
        // Asks litehtml to draw the spaces too when the text is underlined or struck through,
        // since otherwise the line would have a gap between words.
        fm->draw_spaces =
            (decoration & (litehtml::font_decoration_underline | litehtml::font_decoration_linethrough)) != 0;
    }
    m_fonts.push_back(std::move(font));
    // The size after the push is the new font's index plus one, so a handle is never zero and zero
    // can stand for no font.
    return static_cast<litehtml::uint_ptr>(m_fonts.size());
}

// Works in place, slot by slot, so the handles litehtml already holds stay valid. Deleted fonts
// leave empty slots, which are skipped.
void WebDocumentContainer::RemakeFonts() {
    for (const std::unique_ptr<Font>& font : m_fonts) {
        if (!font) continue;
        auto sample = std::make_unique<TextLayout>(font->style);
        PangoLayout* layout = pango_layout_copy(sample->pangoLayout());
        if (font->layout) g_object_unref(font->layout);
        font->layout = layout;
        font->sample = std::move(sample);
    }
}

void WebDocumentContainer::delete_font(litehtml::uint_ptr hFont) {
    const size_t index = static_cast<size_t>(hFont);
    // The slot is emptied but not erased, as erasing would shift the later fonts and make their
    // handles point to the wrong ones. Unknown handles are ignored.
    if (index >= 1 && index <= m_fonts.size()) m_fonts[index - 1].reset();
}

// Measures each text once per font and answers from the cache afterwards. On a cached answer the
// layout is not touched and may still hold another text. A null text or a handle without a font
// measures 0.
int WebDocumentContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
    const size_t index = static_cast<size_t>(hFont);
    if (!text || index < 1 || index > m_fonts.size() || !m_fonts[index - 1]) return 0;
    Font& font = *m_fonts[index - 1];
    auto [it, added] = font.widths.try_emplace(text, 0);
    if (added) {
        font.SetText(text);
        int w = 0, h = 0;
        pango_layout_get_size(font.layout, &w, &h);
        // Pango units are rounded to the nearest pixel: 10752 units are 10.5 pixels and become 11.
        it->second = static_cast<int>(std::lround(static_cast<double>(w) / PANGO_SCALE));
    }
    return it->second;
}

void WebDocumentContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text,
                                     litehtml::uint_ptr hFont, litehtml::web_color color,
                                     const litehtml::position& pos) {
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    const size_t index = static_cast<size_t>(hFont);
    if (!cr || !text || index < 1 || index > m_fonts.size() || !m_fonts[index - 1]) return;
    Font& font = *m_fonts[index - 1];
    cairo_save(cr);
    // Clips are applied inside the save and restore pair, because Cairo can widen a clip again
    // only by restoring the state.
    ApplyClips(cr);
    SetSource(cr, color);
    font.SetText(text);
    cairo_move_to(cr, pos.x, pos.y);
    pango_cairo_show_layout(cr, font.layout);
    const double thickness = std::max(1.0, font.size / 14.0);
    auto line = [&](double a_y) {
        // The line uses the same rounded width the layout was made with, so lines of neighbouring
        // words meet.
        cairo_rectangle(cr, pos.x, a_y, text_width(text, hFont), thickness);
        cairo_fill(cr);
    };
    // The ascent leads from the top of the text to its baseline. The underline starts one
    // thickness below the baseline, and the strike-through is centred half an x-height above it.
    if (font.decoration & litehtml::font_decoration_underline) line(pos.y + font.ascent + thickness);
    if (font.decoration & litehtml::font_decoration_linethrough)
        line(pos.y + font.ascent - font.xHeight / 2.0 - thickness / 2);
    if (font.decoration & litehtml::font_decoration_overline) line(pos.y);
    cairo_restore(cr);
}

// CSS counts 96 pixels and 72 points to the inch, so 12 points become 16 pixels.
int WebDocumentContainer::pt_to_px(int pt) const { return static_cast<int>(std::lround(pt * 96.0 / 72.0)); }

void WebDocumentContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    // The GLib case functions need valid UTF-8; other text is left as it came.
    if (text.empty() || !g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr)) return;
    gchar* out = nullptr;
    switch (tt) {
        case litehtml::text_transform_uppercase:
            out = g_utf8_strup(text.c_str(), static_cast<gssize>(text.size()));
            break;
        case litehtml::text_transform_lowercase:
            out = g_utf8_strdown(text.c_str(), static_cast<gssize>(text.size()));
            break;
        case litehtml::text_transform_capitalize: {
            // Raises only the first character of the text passed in, which may take several bytes
            // and may change in length: "élan" has a first character of 2 bytes, and a leading "ß"
            // becomes "SS". Hence the head is converted apart and the rest appended.
            const char* next = g_utf8_next_char(text.c_str());
            const size_t first = static_cast<size_t>(next - text.c_str());
            gchar* head = g_utf8_strup(text.c_str(), static_cast<gssize>(first));
            text = std::string(head) + text.substr(first);
            g_free(head);
            return;
        }
        default:
            return;
    }
    if (out) {
        text = out;
        g_free(out);
    }
}

// Cuts text into the pieces a line may break between, in reading order. "ab 日本" reports the word
// "ab", a space, then "日" and "本" as a word each.
void WebDocumentContainer::split_text(const char* text,
                                      const std::function<void(const litehtml::tchar_t*)>& on_word,
                                      const std::function<void(const litehtml::tchar_t*)>& on_space) {
    if (!text) return;
    std::string word;
    // Hands over the word collected so far, if there is one. It has to run before a space or a
    // single character is reported, or the pieces would come out of order.
    auto flush = [&] {
        if (!word.empty()) on_word(word.c_str());
        word.clear();
    };
    const char* p = text;
    while (*p) {
        const char* next = g_utf8_next_char(p);
        const gunichar c = g_utf8_get_char_validated(p, next - p);
        const std::string ch(p, static_cast<size_t>(next - p));
        if (c < 0x80 && IsSpace(static_cast<char32_t>(c))) {
            flush();
            // Each whitespace character is reported by itself; runs are not merged here.
            on_space(ch.c_str());
        } else if (c != static_cast<gunichar>(-1) && c != static_cast<gunichar>(-2) &&
                   BreaksPerCharacter(static_cast<char32_t>(c))) {
            flush();
            on_word(ch.c_str());
        } else {
            word += ch;
        }
        p = next;
    }
    flush();
}

// ---- Pictures ----

void WebDocumentContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) {
    const WebTarget target = Resolve(baseurl, src);
    if (target.kind != WebTarget::Kind::Fetch) {
        if (m_hooks.refused) m_hooks.refused("picture", Str(src), target);
        return;
    }
    // An entry, even one still without a picture, means the address was already asked for, so a
    // picture used many times causes one request.
    if (m_images.count(target.url)) return;
    // Every picture asked for is a request that tells its host about this device: a page gets so many.
    if (m_images.size() >= kMaxPictures) {
        LogOnce("pictures", "a page names more than " + std::to_string(kMaxPictures) +
                                " pictures; the rest are left out");
        return;
    }
    // The entry is stored before the hook runs; the other way round, a picture the hook delivered
    // at once through SetImage would be overwritten by the empty one.
    m_images[target.url] = WebPicture{};
    if (m_hooks.requestImage) m_hooks.requestImage(target.url);
}

// Takes the answer to a request. On every failure the entry remains, marked ready but without
// pixels, so it draws as nothing and load_image does not ask for it again.
void WebDocumentContainer::SetImage(const std::string& a_strUrl,
                                    const std::shared_ptr<const PixelData>& a_pixels, int a_nWidth,
                                    int a_nHeight) {
    WebPicture& picture = m_images[a_strUrl];
    picture.Clear();
    picture.ready = true;
    picture.width = picture.height = 0;
    if (!a_pixels || a_pixels->width <= 0 || a_pixels->height <= 0) {
        LogOnce("picture " + a_strUrl, "a picture could not be shown: " + WebAddressForLog(a_strUrl));
        return;
    }
    // Multiplied in 64 bits, as two int sides could overflow. The budget is 16777216 pixels: four
    // pictures of 2048 x 2048 (4194304 each) just fill it, and anything more is left out.
    const int64_t pixels = int64_t{a_pixels->width} * a_pixels->height;
    if (m_nPicturePixels + pixels > kMaxPicturePixels) {
        LogOnce("picture pixels", "the pictures of a page pass " + std::to_string(kMaxPicturePixels) +
                                      " pixels; the rest are left out");
        return;
    }
    if (!picture.Take(*a_pixels)) {
        LogOnce("picture " + a_strUrl, "a picture could not be shown: " + WebAddressForLog(a_strUrl));
        return;
    }
    // The size given replaces the one used for layout only when both sides are positive; one side
    // alone is ignored.
    if (a_nWidth > 0 && a_nHeight > 0) {
        picture.width = a_nWidth;
        picture.height = a_nHeight;
    }
    // Counts the decoded size and only once the pixels were taken. Shrinking in FitPictures gives
    // nothing back to the budget.
    m_nPicturePixels += pixels;
    // Kept whole until the page has been laid out with it and its shown size is known (FitPictures).
    m_bPicturesToFit = true;
}

bool WebDocumentContainer::HasImage(const std::string& a_strUrl) const {
    const auto it = m_images.find(a_strUrl);
    // An address that was asked for but has no pixels, be it pending or failed, answers false.
    return it != m_images.end() && it->second.surface();
}

int64_t WebDocumentContainer::keptPicturePixels() const {
    int64_t n = 0;
    for (const auto& [url, picture] : m_images)
        n += int64_t{picture.surfaceWidth()} * picture.surfaceHeight();
    return n;
}

std::pair<int, int> WebDocumentContainer::keptPictureSize(const std::string& a_strUrl) const {
    const auto it = m_images.find(a_strUrl);
    if (it == m_images.end()) return {0, 0};
    return {it->second.surfaceWidth(), it->second.surfaceHeight()};
}

void WebDocumentContainer::SetPictureScale(double a_fScale) {
    // Zero, negative, infinite or NaN scales are ignored and the earlier one stays. The scale is
    // read while shown sizes are noted, so set it before FitPictures.
    if (std::isfinite(a_fScale) && a_fScale > 0) m_fPictureScale = a_fScale;
}

// Needs a finished layout, since the sizes come from where litehtml places backgrounds and
// markers. Sizes noted by earlier drawing are cleared first, so that only this walk counts.
void WebDocumentContainer::FitPictures(litehtml::document& a_doc) {
    if (!m_bPicturesToFit) return;
    m_bPicturesToFit = false;
    for (auto& [url, picture] : m_images) picture.shownWidth = picture.shownHeight = 0;
    // Without a context nothing is drawn; every picture's places are noted (NoteShown).
    a_doc.draw(0, 0, 0, nullptr);
    for (auto& [url, picture] : m_images) picture.FitToShown();
}

// Gives none for an empty address, a refused one, one never asked for and one without pixels, so
// callers need a single null check. The pointer leads into the map, whose elements keep their
// place when others are added.
const WebPicture* WebDocumentContainer::FindPicture(const litehtml::tchar_t* a_base,
                                                    const litehtml::tchar_t* a_ref) const {
    if (!a_ref || !*a_ref) return nullptr;
    const WebTarget target = Resolve(a_base, a_ref);
    if (target.kind != WebTarget::Kind::Fetch) return nullptr;
    const auto it = m_images.find(target.url);
    return it != m_images.end() && it->second.surface() ? &it->second : nullptr;
}

WebPicture* WebDocumentContainer::FindPicture(const litehtml::tchar_t* a_base,
                                              const litehtml::tchar_t* a_ref) {
    // as_const picks the const overload; without it this function would call itself. Casting const
    // away is allowed because the container is not const here.
    return const_cast<WebPicture*>(std::as_const(*this).FindPicture(a_base, a_ref));
}

void WebDocumentContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                                          litehtml::size& sz) {
    const WebPicture* picture = FindPicture(baseurl, src);
    // Without pixels the size is 0 x 0, so the page has to be laid out again once the picture has
    // come.
    sz.width = picture ? picture->width : 0;
    sz.height = picture ? picture->height : 0;
}

// ---- Boxes ----

void WebDocumentContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    WebPicture* picture = bg.image.empty() ? nullptr : FindPicture(bg.baseurl.c_str(), bg.image.c_str());
    // Noted before the check for a context, since FitPictures draws with none and depends on this
    // call. The scale turns page pixels into device pixels.
    if (picture)
        picture->NoteShown(bg.image_size.width * m_fPictureScale, bg.image_size.height * m_fPictureScale);
    if (!cr) return;
    cairo_save(cr);
    ApplyClips(cr);
    const litehtml::position& box = bg.clip_box;
    if (HasRadius(bg.border_radius))
        RoundedRect(cr, box.x, box.y, box.width, box.height, bg.border_radius);
    else
        cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    // Colour and picture are both painted through this clip, so rounded corners cut them alike.
    cairo_clip(cr);
    if (bg.color.alpha > 0) {
        SetSource(cr, bg.color);
        cairo_paint(cr);
    }
    // Sizes of zero are kept out because the scale below divides by them.
    if (picture && bg.image_size.width > 0 && bg.image_size.height > 0) {
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(picture->surface());
        cairo_matrix_t m;
        // A pattern matrix leads from page to picture, not the other way. With a surface 200 wide
        // shown 100 wide the scale is 2, so a point 50 to the right of the picture's position
        // reads column 100. The translation is added second but acts first.
        cairo_matrix_init_scale(&m, static_cast<double>(picture->surfaceWidth()) / bg.image_size.width,
                                static_cast<double>(picture->surfaceHeight()) / bg.image_size.height);
        cairo_matrix_translate(&m, -bg.position_x, -bg.position_y);
        cairo_pattern_set_matrix(pattern, &m);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        // Starts with the area of a single tile; repeating along an axis widens it to the box on
        // that axis.
        double x = bg.position_x, y = bg.position_y, w = bg.image_size.width, h = bg.image_size.height;
        switch (bg.repeat) {
            case litehtml::background_repeat_repeat:
                cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
                x = box.x, y = box.y, w = box.width, h = box.height;
                break;
            case litehtml::background_repeat_repeat_x:
                // The pattern repeats in both directions, but the filled area keeps the height of
                // one tile, so just one row appears. The vertical case works the same way with one
                // column.
                cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
                x = box.x, w = box.width;
                break;
            case litehtml::background_repeat_repeat_y:
                cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
                y = box.y, h = box.height;
                break;
            default:
                break;
        }
        cairo_set_source(cr, pattern);
        cairo_rectangle(cr, x, y, w, h);
        cairo_fill(cr);
        cairo_pattern_destroy(pattern);
    }
    cairo_restore(cr);
}

void WebDocumentContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                        const litehtml::position& draw_pos, bool) {
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    if (!cr) return;
    cairo_save(cr);
    ApplyClips(cr);
    const double x = draw_pos.x, y = draw_pos.y, w = draw_pos.width, h = draw_pos.height;
    const litehtml::border* sides[] = {&borders.top, &borders.right, &borders.bottom, &borders.left};
    if (HasRadius(borders.radius)) {
        // Rounded boxes are drawn with one line, in the first visible side's width, colour and style.
        for (const litehtml::border* b : sides) {
            if (!Visible(*b)) continue;
            const double half = b->width / 2.0;
            litehtml::border_radiuses r = borders.radius;
            // The path runs along the middle of the line, so it lies half a width inside the box
            // and its radii shrink by the whole pixels of that half: with width 4 a radius of 10
            // becomes 8, with width 3 it becomes 9. Radii do not go below zero.
            r.top_left_x = std::max(0, r.top_left_x - static_cast<int>(half));
            r.top_left_y = std::max(0, r.top_left_y - static_cast<int>(half));
            r.top_right_x = std::max(0, r.top_right_x - static_cast<int>(half));
            r.top_right_y = std::max(0, r.top_right_y - static_cast<int>(half));
            r.bottom_right_x = std::max(0, r.bottom_right_x - static_cast<int>(half));
            r.bottom_right_y = std::max(0, r.bottom_right_y - static_cast<int>(half));
            r.bottom_left_x = std::max(0, r.bottom_left_x - static_cast<int>(half));
            r.bottom_left_y = std::max(0, r.bottom_left_y - static_cast<int>(half));
            RoundedRect(cr, x + half, y + half, w - b->width, h - b->width, r);
            SetSource(cr, b->color);
            cairo_set_line_width(cr, b->width);
            SetDash(cr, b->style, b->width);
            cairo_stroke(cr);
            // One side stands for the whole outline; the order of the array makes top win over
            // right, bottom and left.
            break;
        }
        cairo_restore(cr);
        return;
    }
    // Takes both shapes of a side: the middle line from (x0, y0) to (x1, y1) for dashes and dots,
    // and the filled rectangle for every other style, so double or groove borders look solid.
    auto side = [&](const litehtml::border& a_b, double x0, double y0, double x1, double y1, double fx,
                    double fy, double fw, double fh) {
        if (!Visible(a_b)) return;
        SetSource(cr, a_b.color);
        if (a_b.style == litehtml::border_style_dashed || a_b.style == litehtml::border_style_dotted) {
            cairo_set_line_width(cr, a_b.width);
            SetDash(cr, a_b.style, a_b.width);
            cairo_move_to(cr, x0, y0);
            cairo_line_to(cr, x1, y1);
            cairo_stroke(cr);
        } else {
            cairo_rectangle(cr, fx, fy, fw, fh);
            cairo_fill(cr);
        }
    };
    const double t = borders.top.width, r = borders.right.width, b = borders.bottom.width,
                 l = borders.left.width;
    side(borders.top, x, y + t / 2, x + w, y + t / 2, x, y, w, t);
    side(borders.bottom, x, y + h - b / 2, x + w, y + h - b / 2, x, y + h - b, w, b);
    // The top and bottom rectangles own the corners, so the upright sides fill only what lies
    // between them. A box 100 high with a top of 2 and a bottom of 3 leaves 95. This keeps
    // half-transparent colours from being painted twice in the corners.
    side(borders.left, x + l / 2, y, x + l / 2, y + h, x, y + t, l, h - t - b);
    side(borders.right, x + w - r / 2, y, x + w - r / 2, y + h, x + w - r, y + t, r, h - t - b);
    cairo_restore(cr);
}

void WebDocumentContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    const litehtml::position& p = marker.pos;
    // A marker picture that has not come or was refused gives none, and the marker type is drawn
    // in its place.
    WebPicture* picture = marker.image.empty() ? nullptr : FindPicture(marker.baseurl, marker.image.c_str());
    if (picture) picture->NoteShown(p.width * m_fPictureScale, p.height * m_fPictureScale);
    if (!cr) return;
    cairo_save(cr);
    ApplyClips(cr);
    if (picture) {
        cairo_translate(cr, p.x, p.y);
        // Moving first and scaling second stretches the surface from the corner of the marker box;
        // the surface may have other dimensions than the box.
        cairo_scale(cr, static_cast<double>(p.width) / picture->surfaceWidth(),
                    static_cast<double>(p.height) / picture->surfaceHeight());
        cairo_set_source_surface(cr, picture->surface(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        return;
    }
    SetSource(cr, marker.color);
    switch (marker.marker_type) {
        case litehtml::list_style_type_none:
            break;
        case litehtml::list_style_type_circle:
            cairo_set_line_width(cr, std::max(1.0, p.width / 6.0));
            cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, p.width / 2.0 - 0.5, 0, 2 * M_PI);
            cairo_stroke(cr);
            break;
        case litehtml::list_style_type_disc:
            cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, p.width / 2.0, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        case litehtml::list_style_type_square:
            cairo_rectangle(cr, p.x, p.y, p.width, p.height);
            cairo_fill(cr);
            break;
        default: {
            std::string text;
            switch (marker.marker_type) {
                case litehtml::list_style_type_lower_alpha:
                case litehtml::list_style_type_lower_latin:
                    text = Alpha(marker.index, false);
                    break;
                case litehtml::list_style_type_upper_alpha:
                case litehtml::list_style_type_upper_latin:
                    text = Alpha(marker.index, true);
                    break;
                case litehtml::list_style_type_lower_roman:
                    text = Roman(marker.index, false);
                    break;
                case litehtml::list_style_type_upper_roman:
                    text = Roman(marker.index, true);
                    break;
                default:
                    // Decimal lists and every style not named above are numbered with plain
                    // digits.
                    text = std::to_string(marker.index);
                    break;
            }
            text += ".";
            const size_t index = static_cast<size_t>(marker.font);
            // Leaves the outer switch, not the function, so the restore at the end still runs.
            if (index < 1 || index > m_fonts.size() || !m_fonts[index - 1]) break;
            Font& font = *m_fonts[index - 1];
            const int width = text_width(text.c_str(), marker.font);
            // Needed even after measuring, because a width from the cache leaves the layout with
            // the text used last.
            font.SetText(text.c_str());
            // Right-aligned to the marker box, on the line the box sits on.
            cairo_move_to(cr, p.x + p.width - width, p.y + p.height - font.height + font.descent / 2.0);
            pango_cairo_show_layout(cr, font.layout);
            break;
        }
    }
    cairo_restore(cr);
}

// Pushed boxes act on later draw calls through ApplyClips. The corner radii are not used, so the
// clip is the plain rectangle.
void WebDocumentContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&,
                                    bool valid_x, bool valid_y) {
    m_clips.push_back({pos, valid_x, valid_y});
}

void WebDocumentContainer::del_clip() {
    if (!m_clips.empty()) m_clips.pop_back();
}

void WebDocumentContainer::ApplyClips(cairo_t* a_cr) const {
    constexpr double kFar = 1e7;
    for (const Clip& c : m_clips) {
        const double x = c.validX ? c.pos.x : -kFar, w = c.validX ? c.pos.width : 2 * kFar;
        const double y = c.validY ? c.pos.y : -kFar, h = c.validY ? c.pos.height : 2 * kFar;
        cairo_rectangle(a_cr, x, y, w, h);
        // Cairo intersects each new clip with the ones before, so what remains is the area common
        // to all boxes, and nested clips can only narrow it.
        cairo_clip(a_cr);
    }
}

// ---- The page and its surroundings ----

void WebDocumentContainer::set_caption(const litehtml::tchar_t* caption) { m_strCaption = Str(caption); }

void WebDocumentContainer::set_base_url(const litehtml::tchar_t* base_url) {
    // Resolved against the page's address and not the current base, so a second base does not
    // build on the first. If it is refused or only a fragment, the base stays as it was and the
    // hook is told.
    const WebTarget target = ResolveWebAddress(m_strPageUrl, Str(base_url));
    if (target.kind == WebTarget::Kind::Fetch) {
        m_strBaseUrl = target.url;
        return;
    }
    if (m_hooks.refused) m_hooks.refused("base address", Str(base_url), target);
}

void WebDocumentContainer::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) {
    // Nothing is followed here. The hook gets refused targets too and has to look at the kind
    // before acting.
    if (m_hooks.anchorClick) m_hooks.anchorClick(Str(url), ResolveWebAddress(m_strBaseUrl, Str(url)));
}

// Replaces a text already held for the address. It does not take the address off the missing list,
// so clear that list before making the page again, or the sheet counts twice towards
// kMaxStyleSheets.
void WebDocumentContainer::SetStyleSheet(const std::string& a_strUrl, std::string a_strText) {
    m_sheets[a_strUrl] = std::move(a_strText);
}

void WebDocumentContainer::import_css(litehtml::tstring& text, const litehtml::tstring& url,
                                      litehtml::tstring& baseurl) {
    const WebTarget target = Resolve(baseurl.c_str(), url.c_str());
    if (target.kind != WebTarget::Kind::Fetch) {
        if (m_hooks.refused) m_hooks.refused("style sheet", url, target);
        return;
    }
    // Sheets at hand are served even when the limit is reached. An empty text counts as at hand,
    // so its address is not listed as missing.
    if (const auto it = m_sheets.find(target.url); it != m_sheets.end()) {
        text = it->second;
        // Hands back the sheet's own address as the base, so relative addresses inside it resolve
        // against the sheet and not the page.
        baseurl = target.url;
        return;
    }
    // A sheet named twice is listed once and takes one place of the limit. The text is left as
    // litehtml passed it.
    if (std::find(m_missingSheets.begin(), m_missingSheets.end(), target.url) != m_missingSheets.end())
        return;
    if (m_sheets.size() + m_missingSheets.size() >= kMaxStyleSheets) {
        LogOnce("sheets", "a page names more than " + std::to_string(kMaxStyleSheets) +
                              " style sheets; the rest are left out");
        return;
    }
    m_missingSheets.push_back(target.url);
}

void WebDocumentContainer::get_client_rect(litehtml::position& client) const {
    client = litehtml::position(0, 0, m_nClientWidth, m_nClientHeight);
}

void WebDocumentContainer::get_media_features(litehtml::media_features& media) const {
    media.type = litehtml::media_type_screen;
    media.width = m_nClientWidth;
    media.height = m_nClientHeight;
    // Falls back to the client size, so media queries on the device size do not see zero.
    media.device_width = m_nDeviceWidth > 0 ? m_nDeviceWidth : m_nClientWidth;
    media.device_height = m_nDeviceHeight > 0 ? m_nDeviceHeight : m_nClientHeight;
    media.color = 8;
    media.color_index = 0;
    media.monochrome = 0;
    // Dots per inch, matching the 96 that pt_to_px uses.
    media.resolution = 96;
}

void WebDocumentContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    language = m_strLanguage;
    culture.clear();
}

}  // namespace vesko::engine
