/*
 * Places, hit-tests and draws the bubble with a marker's title and snippet, and gives the place of
 * the my-location button. Layout works out the box and the tip of its tail from the open marker
 * and the current viewport; Contains and Draw then use those stored numbers, so a new Layout is
 * needed once the map or the marker moves.
 */
#include "platform/phone/map/MapInfoWindow.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/ui/TextLayout.h"
#include "platform/phone/map/MapCanvas.h"
#include "platform/phone/map/MapView.h"

namespace vesko::phone {

namespace {

// Shared by Measure and Draw, so that text wraps the same way when it is measured and when it is
// drawn; a difference would let it spill out of the box.
engine::TextStyle Style(const std::string& a_strText, float a_fSize, bool a_bBold) {
    engine::TextStyle s;
    s.text = a_strText;
    s.fontSize = a_fSize;
    s.bold = a_bBold;
    s.width = MapInfoWindow::kMaxWidth - 2 * MapInfoWindow::kPadding;
    return s;
}

engine::Vec2 Measure(const std::string& a_strText, float a_fSize, bool a_bBold) {
    if (a_strText.empty()) return {};
    engine::TextLayout layout(Style(a_strText, a_fSize, a_bBold));
    return layout.size();
}

}  // namespace

// In the view's upper-right corner, measured from its top left: with a view 400 wide, a margin of
// 10 and a side of 40, x would be 350.
engine::Rect MapInfoWindow::MyLocationButton(const MapView& a_view) {
    const float side = MapCanvas::kButtonSize, margin = MapCanvas::kButtonMargin;
    return {static_cast<float>(a_view.rect().width) - margin - side, margin, side, side};
}

// Gives no window when none is open, or when its marker is gone, hidden or without any text.
std::optional<MapInfoWindow> MapInfoWindow::Layout(const MapView& a_view) {
    if (a_view.m_strOpenWindow.empty()) return std::nullopt;
    const MapMarker* m = a_view.m_markers.Find(a_view.m_strOpenWindow);
    if (!m || !m->shown() || (m->options.title.empty() && m->options.snippet.empty())) return std::nullopt;
    MapInfoWindow w;
    w.markerId = m->id;
    w.title = m->options.title;
    w.snippet = m->options.snippet;
    const MapViewport vp = a_view.Viewport();
    double px, py;
    vp.ToPixel(m->world, px, py);
    const IconAnchor anchor = m->anchor();
    // Anchors are fractions of the icon's size. A 36 by 52 icon anchored at (0.5, 1) on pixel
    // (100, 200) has its corner at (82, 148), and a window anchor of (0.5, 0) puts the tip at
    // (100, 148).
    const double left = px - anchor.u * m->icon->width(), top = py - anchor.v * m->icon->height();
    w.tipX = left + m->options.infoWindowAnchor.u * m->icon->width();
    w.tipY = top + m->options.infoWindowAnchor.v * m->icon->height();
    const engine::Vec2 t = Measure(w.title, kTitleSize, true), s = Measure(w.snippet, kSnippetSize, false);
    // Must match the 6 that Draw adds below the title.
    const float gap = (!w.title.empty() && !w.snippet.empty()) ? 6 : 0;
    const float width = std::max(t.x, s.x) + 2 * kPadding, height = t.y + gap + s.y + 2 * kPadding;
    // Centred on the tip, with the bottom edge kTail above it to leave room for the tail.
    w.box = {static_cast<float>(w.tipX - width / 2), static_cast<float>(w.tipY - kTail - height), width,
             height};
    return w;
}

// The strip beside the tail counts as inside too, over the box's full width.
bool MapInfoWindow::Contains(double a_x, double a_y) const {
    return a_x >= box.x && a_x <= box.xMax() && a_y >= box.y && a_y <= box.yMax() + kTail;
}

// Changes the context's colour, line width and path without restoring them.
void MapInfoWindow::Draw(cairo_t* a_cr) const {
    const double r = 12, x = box.x, y = box.y, w = box.width, h = box.height;
    // Without this, a path left by earlier drawing would be joined to the first corner.
    cairo_new_path(a_cr);
    // Angles grow clockwise on screen, so this is the upper-right corner. Cairo joins each arc to
    // the point before it with a straight line, which draws the sides.
    cairo_arc(a_cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(a_cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_line_to(a_cr, tipX + kTail, y + h);
    cairo_line_to(a_cr, tipX, y + h + kTail);
    cairo_line_to(a_cr, tipX - kTail, y + h);
    cairo_arc(a_cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(a_cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(a_cr);
    cairo_set_source_rgb(a_cr, 1, 1, 1);
    cairo_fill_preserve(a_cr);
    cairo_set_source_rgba(a_cr, 0, 0, 0, 0.3);
    cairo_set_line_width(a_cr, 2);
    cairo_stroke(a_cr);
    // Top of the next text block; Pango places a layout's upper-left corner at the current point.
    double at = y + kPadding;
    if (!title.empty()) {
        engine::TextLayout layout(Style(title, kTitleSize, true));
        cairo_move_to(a_cr, x + kPadding, at);
        cairo_set_source_rgb(a_cr, 0.1, 0.1, 0.12);
        pango_cairo_show_layout(a_cr, layout.pangoLayout());
        at += layout.size().y + 6;
    }
    if (!snippet.empty()) {
        engine::TextLayout layout(Style(snippet, kSnippetSize, false));
        cairo_move_to(a_cr, x + kPadding, at);
        cairo_set_source_rgb(a_cr, 0.35, 0.35, 0.4);
        pango_cairo_show_layout(a_cr, layout.pangoLayout());
    }
}

}  // namespace vesko::phone
