#include "platform/phone/chart/ChartLabelCache.h"

#include <pango/pangocairo.h>

namespace vesko::phone {

namespace {

// The runs of the layout as Pango's renderer lays them out line by line: a line at its logical left and
// baseline, each run after the runs before it and its own start offset, raised by its offset. False where
// the drawing needs more than glyphs (a coloured run, a glyph the fonts lack, a run without a Cairo font).
bool ReadRuns(const engine::TextLayout& a_layout, std::vector<ChartLabelCache::GlyphRun>& a_runs) {
    if (a_layout.hasColorRuns()) return false;
    PangoLayoutIter* iter = pango_layout_get_iter(a_layout.pangoLayout());
    bool plain = true;
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        const int baseline = pango_layout_iter_get_baseline(iter);
        int xOff = 0;
        for (GSList* l = line ? line->runs : nullptr; l && plain; l = l->next) {
            const auto* run = static_cast<const PangoGlyphItem*>(l->data);
            if (run->item->analysis.flags & PANGO_ANALYSIS_FLAG_CENTERED_BASELINE) plain = false;
            PangoFont* font = run->item->analysis.font;
            cairo_scaled_font_t* scaled = font && PANGO_IS_CAIRO_FONT(font)
                                              ? pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font))
                                              : nullptr;
            if (!scaled || !plain) {
                plain = false;
                break;
            }
            const int width = pango_glyph_string_get_width(run->glyphs);
            xOff += run->start_x_offset;
            ChartLabelCache::GlyphRun out;
            out.font.reset(cairo_scaled_font_reference(scaled));
            out.baseX = static_cast<double>(logical.x + xOff) / PANGO_SCALE;
            out.baseY = static_cast<double>(baseline - run->y_offset) / PANGO_SCALE;
            int position = 0;
            for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
                const PangoGlyphInfo& g = run->glyphs->glyphs[i];
                if (g.glyph != PANGO_GLYPH_EMPTY) {
                    if (g.glyph & PANGO_GLYPH_UNKNOWN_FLAG) {
                        plain = false;
                        break;
                    }
                    out.glyphs.push_back({g.glyph,
                                          static_cast<double>(position + g.geometry.x_offset) / PANGO_SCALE,
                                          static_cast<double>(g.geometry.y_offset) / PANGO_SCALE});
                    out.offsetY.push_back(g.geometry.y_offset != 0);
                }
                position += g.geometry.width;
            }
            xOff += width + run->end_x_offset;
            a_runs.push_back(std::move(out));
        }
    } while (plain && pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    if (!plain) a_runs.clear();
    return plain;
}

}  // namespace

const ChartLabelCache::Label& ChartLabelCache::Get(const std::string& a_strText, float a_fSize) {
    Label& label = m_labels[{a_strText, a_fSize}];
    label.used = true;
    if (label.layout) return label;
    engine::TextStyle style;
    style.text = a_strText;
    style.fontSize = a_fSize;
    // Callers colour and size parts of their labels with the engine's tags.
    style.richText = true;
    style.alignment = engine::TextAnchor::UpperCenter;
    label.layout = std::make_unique<engine::TextLayout>(style);
    label.size = label.layout->size();
    // A second layout as wide as the text centres its lines on each other.
    if (a_strText.find('\n') != std::string::npos) {
        style.width = label.size.x + 1;
        label.layout = std::make_unique<engine::TextLayout>(style);
    }
    label.plainGlyphs = ReadRuns(*label.layout, label.runs);
    return label;
}

void ChartLabelCache::EndDrawing() {
    for (auto it = m_labels.begin(); it != m_labels.end();) {
        if (it->second.used) {
            it->second.used = false;
            ++it;
        } else {
            it = m_labels.erase(it);
        }
    }
}

void ChartLabelCache::Show(cairo_t* a_cr, const Label& a_label) {
    cairo_move_to(a_cr, 0, 0);
    if (!a_label.plainGlyphs) {
        pango_cairo_show_layout(a_cr, a_label.layout->pangoLayout());
        return;
    }
    // Pango reads the origin back from the current point, which Cairo keeps in fixed point: the same
    // origin puts every glyph on the same pixel.
    double originX = 0, originY = 0;
    cairo_get_current_point(a_cr, &originX, &originY);
    for (const GlyphRun& run : a_label.runs) {
        const double x = originX + run.baseX, y = originY + run.baseY;
        m_scratch.resize(run.glyphs.size());
        for (size_t i = 0; i < run.glyphs.size(); ++i) {
            m_scratch[i].index = run.glyphs[i].index;
            m_scratch[i].x = x + run.glyphs[i].x;
            m_scratch[i].y = run.offsetY[i] ? y + run.glyphs[i].y : y;
        }
        cairo_save(a_cr);
        cairo_set_scaled_font(a_cr, run.font.get());
        cairo_show_glyphs(a_cr, m_scratch.data(), static_cast<int>(m_scratch.size()));
        cairo_restore(a_cr);
    }
    cairo_move_to(a_cr, originX, originY);
}

}  // namespace vesko::phone
