#pragma once

#include <cairo.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/ui/TextLayout.h"

namespace vesko::phone {

// The laid-out texts of a chart's labels, kept from one drawing to the next: laying a label out costs more
// than drawing it, and most labels stay the same while the series change. A layout not used in a drawing
// is dropped at its end, so labels that come and go do not pile up. Main thread only.
class ChartLabelCache {
public:
    // The glyphs of one run of a label in one font, where Pango's own drawing puts them from the layout's
    // upper-left corner.
    struct GlyphRun {
        struct FontRelease {
            void operator()(cairo_scaled_font_t* a_font) const { cairo_scaled_font_destroy(a_font); }
        };
        std::unique_ptr<cairo_scaled_font_t, FontRelease> font;
        double baseX = 0, baseY = 0;        // the run's origin
        std::vector<cairo_glyph_t> glyphs;  // from the run's origin; y is 0 for a glyph on the baseline
        std::vector<bool> offsetY;          // the glyph sits off the baseline
    };
    struct Label {
        std::unique_ptr<engine::TextLayout> layout;  // with several lines, centred on each other
        engine::Vec2 size;
        bool used = false;
        // A label of plain glyphs (no coloured runs, no glyph the fonts lack) is drawn from its runs
        // without Pango, in the same pixels; the others through their layout.
        bool plainGlyphs = false;
        std::vector<GlyphRun> runs;
    };

    ChartLabelCache() = default;
    // The layouts belong to one chart: a copy starts empty.
    ChartLabelCache(const ChartLabelCache&) {}
    ChartLabelCache& operator=(const ChartLabelCache&) = delete;

    // The label with that text (the engine's tags read) at that font size, laid out on first use.
    const Label& Get(const std::string& a_strText, float a_fSize);
    // Ends a drawing: drops the labels it did not use.
    void EndDrawing();
    size_t size() const { return m_labels.size(); }

    // Draws the label in the context's source with its upper-left corner at the user-space origin, in the
    // pixels Pango draws it in; a label of plain glyphs costs a third less this way, which counts where a
    // chart draws a label over each of thousands of points.
    void Show(cairo_t* a_cr, const Label& a_label);

private:
    std::map<std::pair<std::string, float>, Label> m_labels;
    std::vector<cairo_glyph_t> m_scratch;
};

}  // namespace vesko::phone
