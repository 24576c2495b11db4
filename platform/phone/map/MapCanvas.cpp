#include "platform/phone/map/MapCanvas.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/ui/EventData.h"
#include "platform/engine/ui/Input.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/TextLayout.h"
#include "platform/phone/map/MapBaseLayer.h"
#include "platform/phone/map/MapInfoWindow.h"
#include "platform/phone/map/MapLocationSource.h"
#include "platform/phone/map/MapView.h"

namespace vesko::phone {

namespace {

void Source(cairo_t* a_cr, engine::Color32 a_c, double a_dAlpha = 1) {
    cairo_set_source_rgba(a_cr, a_c.r / 255.0, a_c.g / 255.0, a_c.b / 255.0, a_c.a / 255.0 * a_dAlpha);
}

// Grid steps in degrees, finest last.
constexpr double kGraticuleSteps[] = {30,   10,   5,    2,     1,     0.5,   0.2,    0.1,
                                      0.05, 0.02, 0.01, 0.005, 0.002, 0.001, 0.0005, 0.0002};
constexpr double kMinGraticulePixels = 160;

void DrawGraticule(cairo_t* a_cr, const MapViewport& a_vp) {
    const double pixelsPerDegree = MapProjection::kWorldSize * a_vp.scale() / 360;
    double step = kGraticuleSteps[0];
    for (double s : kGraticuleSteps)
        if (s * pixelsPerDegree >= kMinGraticulePixels) step = s;
    const LatLngBounds r = a_vp.Region();
    cairo_new_path(a_cr);
    for (double lng = std::ceil(r.southwest.lng / step) * step; lng <= r.northeast.lng; lng += step) {
        double x, y;
        a_vp.ToPixel(MapProjection::Project({0, lng}), x, y);
        x = std::round(x) + 0.5;
        cairo_move_to(a_cr, x, 0);
        cairo_line_to(a_cr, x, a_vp.height());
    }
    for (double lat = std::ceil(r.southwest.lat / step) * step; lat <= r.northeast.lat; lat += step) {
        double x, y;
        a_vp.ToPixel(MapProjection::Project({lat, 0}), x, y);
        y = std::round(y) + 0.5;
        cairo_move_to(a_cr, 0, y);
        cairo_line_to(a_cr, a_vp.width(), y);
    }
    cairo_set_source_rgba(a_cr, 0.35, 0.4, 0.5, 0.22);
    cairo_set_line_width(a_cr, 1);
    cairo_stroke(a_cr);
}

void DrawText(cairo_t* a_cr, const std::string& a_strText, float a_fSize, bool a_bBold, double a_x,
              double a_y, engine::Color32 a_color) {
    engine::TextStyle style;
    style.text = a_strText;
    style.fontSize = a_fSize;
    style.bold = a_bBold;
    engine::TextLayout layout(style);
    cairo_move_to(a_cr, a_x, a_y);
    Source(a_cr, a_color);
    pango_cairo_show_layout(a_cr, layout.pangoLayout());
}

// A bar of a round length (1, 2 or 5 times a power of ten metres) at most 200 pixels long.
void DrawScaleBar(cairo_t* a_cr, const MapViewport& a_vp) {
    const double mpp =
        MapProjection::MetresPerPixel(MapProjection::Unproject(a_vp.centre()).lat, a_vp.zoom());
    if (!(mpp > 0) || a_vp.width() < 120 || a_vp.height() < 60) return;
    const double maxMetres = std::min(200.0, a_vp.width() / 3) * mpp;
    double metres = std::pow(10, std::floor(std::log10(maxMetres)));
    if (metres * 5 <= maxMetres)
        metres *= 5;
    else if (metres * 2 <= maxMetres)
        metres *= 2;
    const double len = metres / mpp;
    const double x = 24, y = a_vp.height() - 28;
    cairo_new_path(a_cr);
    cairo_move_to(a_cr, x, y - 10);
    cairo_line_to(a_cr, x, y);
    cairo_line_to(a_cr, x + len, y);
    cairo_line_to(a_cr, x + len, y - 10);
    cairo_set_source_rgba(a_cr, 1, 1, 1, 0.8);
    cairo_set_line_width(a_cr, 6);
    cairo_stroke_preserve(a_cr);
    cairo_set_source_rgb(a_cr, 0.2, 0.2, 0.25);
    cairo_set_line_width(a_cr, 2.5);
    cairo_stroke(a_cr);
    char label[32];
    if (metres >= 1000)
        std::snprintf(label, sizeof label, "%g km", metres / 1000);
    else
        std::snprintf(label, sizeof label, "%g m", metres);
    DrawText(a_cr, label, 24, false, x + 6, y - 40, {50, 50, 60, 255});
}

}  // namespace

MapCanvas::~MapCanvas() { ClearTiles(); }

void MapCanvas::MarkDirty() {
    m_bDirty = true;
    SetVerticesDirty();
}

void MapCanvas::ClearTiles() {
    for (auto& [key, tile] : m_tiles)
        if (tile.surface) cairo_surface_destroy(tile.surface);
    m_tiles.clear();
    ++m_nTileVersion;
}

void MapCanvas::StoreTile(int a_z, int a_x, int a_y, std::shared_ptr<const engine::Texture2D> a_texture) {
    Tile& tile = m_tiles[{a_z, a_x, a_y}];
    tile.asked = true;
    if (tile.surface) cairo_surface_destroy(tile.surface);
    tile.surface = nullptr;
    tile.texture = std::move(a_texture);
    ++m_nTileVersion;
    if (tile.texture && tile.texture->width() > 0 && tile.texture->height() > 0) {
        const int w = tile.texture->width(), h = tile.texture->height();
        const auto px = tile.texture->GetPixels32();
        if (px.size() == static_cast<size_t>(w) * h) {
            tile.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            cairo_surface_flush(tile.surface);
            unsigned char* dst = cairo_image_surface_get_data(tile.surface);
            const int stride = cairo_image_surface_get_stride(tile.surface);
            for (int y = 0; y < h; ++y) {
                auto* out = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * stride);
                for (int x = 0; x < w; ++x) {
                    const engine::Color32 c = px[static_cast<size_t>(h - 1 - y) * w + x];
                    out[x] = (uint32_t{c.a} << 24) | ((c.r * c.a + 127) / 255 << 16) |
                             ((c.g * c.a + 127) / 255 << 8) | ((c.b * c.a + 127) / 255);
                }
            }
            cairo_surface_mark_dirty(tile.surface);
        }
    }
    MarkDirty();
}

void MapCanvas::Update() {
    auto view = m_view.lock();
    if (!view) return;
    UpdatePinch();
    if (engine::Engine* e = engine::Engine::current()) view->Tick(e->time());
    view->Deliver();
}

void MapCanvas::UpdatePinch() {
    auto view = m_view.lock();
    engine::Input* input = engine::Input::Current();
    if (!view || !input) return;
    // Two fingers down, neither lifting; a finger that lands anew starts another pinch.
    std::vector<engine::Touch> down;
    bool landed = false;
    for (int i = 0; i < input->touchCount(); ++i) {
        const engine::Touch t = input->GetTouch(i);
        if (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled) continue;
        landed |= t.phase == engine::TouchPhase::Began;
        down.push_back(t);
    }
    if (down.size() != 2 || !view->visible() || (landed && m_bPinching)) {
        if (m_bPinching) {
            m_bPinching = false;
            view->GestureEnd();
        }
        if (down.size() != 2 || !view->visible()) return;
    }
    const engine::Vec2 a = down[0].position, b = down[1].position;
    const float distance = std::hypot(a.x - b.x, a.y - b.y);
    const engine::Vec2 middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
    if (!m_bPinching) {
        double x, y;
        ToMap(middle, x, y);
        if (x < 0 || y < 0 || x > view->rect().width || y > view->rect().height) return;
        m_bPinching = true;
        m_fPinchDistance = distance;
        m_pinchMiddle = middle;
        view->GestureBegin();
        return;
    }
    double x, y;
    ToMap(middle, x, y);
    view->GesturePan(middle.x - m_pinchMiddle.x, -(middle.y - m_pinchMiddle.y));
    if (m_fPinchDistance > 1 && distance > 1)
        view->GestureZoomAbout(x, y, std::log2(static_cast<double>(distance) / m_fPinchDistance));
    m_fPinchDistance = distance;
    m_pinchMiddle = middle;
}

void MapCanvas::ToMap(engine::Vec2 a_screen, double& a_x, double& a_y) const {
    auto view = m_view.lock();
    const engine::Engine* e = engine::Engine::current();
    const double screenHeight = e ? e->screen().height : 0;
    const MapRect r = view ? view->rect() : MapRect{};
    a_x = a_screen.x - r.x;
    a_y = screenHeight - a_screen.y - r.y;
}

bool MapCanvas::IsRaycastLocationValid(engine::Vec2) const {
    auto view = m_view.lock();
    return view && view->visible() && !view->rect().empty();
}

void MapCanvas::OnBeginDrag(engine::PointerEventData& a_data) {
    auto view = m_view.lock();
    if (!view || m_bPinching) return;
    double x, y;
    ToMap(a_data.pressPosition, x, y);
    view->DragBegin(x, y);
}

void MapCanvas::OnDrag(engine::PointerEventData& a_data) {
    if (auto view = m_view.lock(); view && !m_bPinching) view->DragBy(a_data.delta.x, -a_data.delta.y);
}

void MapCanvas::OnEndDrag(engine::PointerEventData&) {
    if (auto view = m_view.lock(); view && !m_bPinching) view->DragEnd();
}

void MapCanvas::OnScroll(engine::PointerEventData& a_data) {
    auto view = m_view.lock();
    if (!view || a_data.scrollDelta.y == 0) return;
    double x, y;
    ToMap(a_data.position, x, y);
    const engine::Engine* e = engine::Engine::current();
    view->WheelStep(x, y, a_data.scrollDelta.y, e ? e->time() : 0);
}

void MapCanvas::OnPointerClick(engine::PointerEventData& a_data) {
    auto view = m_view.lock();
    // The release that ends a drag is no tap, wherever the finger lifts.
    if (!view || a_data.dragging) return;
    double x, y;
    ToMap(a_data.position, x, y);
    // The event system forgets a finger when it lifts, so a second tap is recognised here.
    const engine::Engine* e = engine::Engine::current();
    const double now = e ? e->time() : 0;
    const bool second = m_dLastClick >= 0 && now - m_dLastClick <= kDoubleTapSeconds &&
                        std::hypot(x - m_lastClickX, y - m_lastClickY) <= kDoubleTapSlop;
    if (second) {
        m_dLastClick = -1;
        view->DoubleTap(x, y);
    } else {
        m_dLastClick = now;
        m_lastClickX = x;
        m_lastClickY = y;
        view->Tap(x, y);
    }
}

void MapCanvas::Paint(cairo_t* a_cr, engine::Rect a_rect, engine::Color a_color) const {
    auto view = m_view.lock();
    if (!view || !view->visible() || view->rect().empty() || a_rect.width <= 0 || a_rect.height <= 0) return;
    const std::optional<engine::Vec2> scale = engine::DevicePicture::DeviceScale(a_cr);
    if (!scale) return;  // the map is never rotated
    if (m_bDirty || m_picture.Stale(*scale, a_rect)) {
        m_bDirty = false;  // a tile answered while drawing marks it again
        cairo_t* cr = m_picture.Begin(*scale, a_rect);
        cairo_scale(cr, m_picture.width() / static_cast<double>(view->rect().width),
                    m_picture.height() / static_cast<double>(view->rect().height));
        Draw(cr, *view);
        cairo_destroy(cr);
        ++m_nRedraws;
    }
    m_picture.Blit(a_cr, a_rect, a_color.a);
}

void MapCanvas::SurfaceRelease::operator()(cairo_surface_t* a_surface) const {
    cairo_surface_destroy(a_surface);
}

void MapCanvas::DrawScene(cairo_t* a_cr, const MapView& a_view, const MapViewport& a_vp) const {
    cairo_matrix_t m;
    cairo_get_matrix(a_cr, &m);
    const double kx = m.xx, ky = m.yy;  // device pixels per rectangle pixel; the map is never rotated
    const double s = a_vp.scale();
    const WorldPoint corner = a_vp.ToWorld(0, 0);
    const double left = std::round(corner.x * s * kx), top = std::round(corner.y * s * ky);
    const int w = static_cast<int>(std::ceil(a_vp.width() * kx)),
              h = static_cast<int>(std::ceil(a_vp.height() * ky));
    ScenePicture& p = m_scene;
    if (!p.surface || p.zoom != a_vp.zoom() || p.scaleX != kx || p.scaleY != ky || p.layer != m_base.get() ||
        p.sceneVersion != a_view.m_nSceneVersion || p.tileVersion != m_nTileVersion || left < p.left ||
        top < p.top || left + w > p.left + p.width || top + h > p.top + p.height) {
        // While the zoom changes (a pinch, an animation) the next frame will not reuse the margin.
        const int margin = p.surface && p.zoom != a_vp.zoom() ? 0 : kSceneMargin;
        p.width = w + 2 * margin;
        p.height = h + 2 * margin;
        if (!p.surface || cairo_image_surface_get_width(p.surface.get()) != p.width ||
            cairo_image_surface_get_height(p.surface.get()) != p.height)
            p.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, p.width, p.height));
        p.zoom = a_vp.zoom();
        p.scaleX = kx;
        p.scaleY = ky;
        p.layer = m_base.get();
        p.sceneVersion = a_view.m_nSceneVersion;
        p.left = left - margin;
        p.top = top - margin;
        cairo_t* cr = cairo_create(p.surface.get());
        cairo_scale(cr, kx, ky);
        const double vw = p.width / kx, vh = p.height / ky;
        const WorldPoint centre{(p.left / kx + vw / 2) / s, (p.top / ky + vh / 2) / s};
        const MapViewport around(MapProjection::Unproject(centre), a_vp.zoom(), vw, vh);
        Source(cr, kSea);
        cairo_paint(cr);
        if (m_base) m_base->Draw(cr, around, kSea);
        DrawContent(cr, a_view, around);
        cairo_destroy(cr);
        cairo_surface_flush(p.surface.get());
        // A tile that answered while drawing is drawn with the next picture.
        p.tileVersion = m_nTileVersion;
    }
    cairo_save(a_cr);
    cairo_identity_matrix(a_cr);
    cairo_set_operator(a_cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(a_cr, p.surface.get(), m.x0 + p.left - left, m.y0 + p.top - top);
    cairo_rectangle(a_cr, m.x0, m.y0, w, h);
    cairo_fill(a_cr);
    cairo_restore(a_cr);
}

void MapCanvas::DrawTiles(cairo_t* a_cr, const MapView& a_view, const MapViewport& a_vp) const {
    if (!a_view.m_tiles) return;
    const int z = std::clamp(static_cast<int>(std::round(a_vp.zoom())), 0, 22);
    const double tileWorld = MapProjection::kWorldSize / std::exp2(z);
    const WorldPoint tl = a_vp.ToWorld(0, 0), br = a_vp.ToWorld(a_vp.width(), a_vp.height());
    const int n = 1 << z;
    const int x0 = std::max(0, static_cast<int>(std::floor(tl.x / tileWorld)));
    const int x1 = std::min(n - 1, static_cast<int>(std::floor(br.x / tileWorld)));
    const int y0 = std::max(0, static_cast<int>(std::floor(tl.y / tileWorld)));
    const int y1 = std::min(n - 1, static_cast<int>(std::floor(br.y / tileWorld)));
    for (int ty = y0; ty <= y1; ++ty)
        for (int tx = x0; tx <= x1; ++tx) {
            Tile& tile = m_tiles[{z, tx, ty}];
            if (!tile.asked) {
                tile.asked = true;
                engine::Ref<MapCanvas> self(const_cast<MapCanvas*>(this));
                a_view.m_tiles->RequestTile(z, tx, ty,
                                            [self, z, tx, ty](std::shared_ptr<const engine::Texture2D> t) {
                                                if (MapCanvas* c = self.Get())
                                                    c->StoreTile(z, tx, ty, std::move(t));
                                            });
            }
            if (!tile.surface) continue;
            double x, y;
            a_vp.ToPixel({tx * tileWorld, ty * tileWorld}, x, y);
            const double side = tileWorld * a_vp.scale();
            cairo_save(a_cr);
            cairo_rectangle(a_cr, x, y, side, side);
            cairo_clip(a_cr);
            cairo_translate(a_cr, x, y);
            cairo_scale(a_cr, side / cairo_image_surface_get_width(tile.surface),
                        side / cairo_image_surface_get_height(tile.surface));
            cairo_set_source_surface(a_cr, tile.surface, 0, 0);
            cairo_paint(a_cr);
            cairo_restore(a_cr);
        }
}

void MapCanvas::Draw(cairo_t* a_cr, const MapView& a_view) const {
    const MapViewport vp = a_view.Viewport();
    if (engine::Engine* e = engine::Engine::current(); e && !m_base) {
        m_base = MapBaseLayer::Shared(e->resources());
        // Until the worker has read it, the plain background; the view looks again at its next frames.
        if (!m_base) const_cast<MapCanvas*>(this)->m_bDirty = true;
    }
    DrawScene(a_cr, a_view, vp);
    DrawOverlays(a_cr, a_view, vp);
}

void MapCanvas::DrawContent(cairo_t* a_cr, const MapView& a_view, const MapViewport& vp) const {
    DrawTiles(a_cr, a_view, vp);
    DrawGraticule(a_cr, vp);

    // Circles, with the ground scale at the centre's latitude.
    for (const auto& c : a_view.m_circles) {
        if (!c.drawable) continue;
        const double mpp = MapProjection::MetresPerPixel(c.options.center.lat, vp.zoom());
        double r = c.options.radiusMetres / mpp;
        double x, y;
        vp.ToPixel(MapProjection::Project(c.options.center), x, y);
        if (!(r > 0)) continue;
        // A radius far past the view is drawn as a smaller circle with the same rim where the view is, so
        // that no coordinate leaves the rasteriser's range.
        const double diag = std::hypot(vp.width(), vp.height());
        if (r > 4 * diag) {
            const double dx = x - vp.width() / 2, dy = y - vp.height() / 2, d = std::hypot(dx, dy);
            if (d > r + diag) continue;
            const double small = 4 * diag, shift = r - small;
            if (d + diag < r) {
                // The view lies inside, its rim far past the view.
                x = vp.width() / 2;
                y = vp.height() / 2;
            } else if (d > 0) {
                x -= dx / d * shift;
                y -= dy / d * shift;
            }
            r = small;
        }
        if (x + r < 0 || y + r < 0 || x - r > vp.width() || y - r > vp.height()) continue;
        cairo_new_path(a_cr);
        cairo_arc(a_cr, x, y, r, 0, 2 * M_PI);
        Source(a_cr, c.options.fill.value_or(MapView::kDefaultCircleFill));
        if (c.options.strokeWidth > 0) {
            cairo_fill_preserve(a_cr);
            Source(a_cr, c.options.strokeColor);
            cairo_set_line_width(a_cr, c.options.strokeWidth);
            cairo_stroke(a_cr);
        } else {
            cairo_fill(a_cr);
        }
    }

    // Markers, bottom first; icons on whole pixels so that each is a plain copy. Where the context maps
    // them to whole device pixels unscaled, the compositor draws them all at once.
    const double s = vp.scale();
    const WorldPoint origin = vp.ToWorld(0, 0);
    const double ox = origin.x * s, oy = origin.y * s;
    cairo_matrix_t mx;
    cairo_get_matrix(a_cr, &mx);
    cairo_surface_t* target = cairo_get_target(a_cr);
    const bool composite = mx.xx == 1 && mx.yy == 1 && mx.xy == 0 && mx.yx == 0 &&
                           mx.x0 == std::round(mx.x0) && mx.y0 == std::round(mx.y0) &&
                           MapIconCompositor::CanDrawInto(target);
    m_compositor.Clear();
    for (int i : a_view.m_markers.DrawOrder()) {
        const MapMarker& m = a_view.m_markers.all()[i];
        if (!m.shown()) continue;
        double left, top;
        m.Bounds(s, left, top);
        left = std::round(left - ox);
        top = std::round(top - oy);
        const int w = m.icon->width(), h = m.icon->height();
        if (left + w < 0 || top + h < 0 || left > vp.width() || top > vp.height()) continue;
        if (composite) {
            m_compositor.Add(m.icon->PictureWithAlpha(m.options.alpha), static_cast<int>(left + mx.x0),
                             static_cast<int>(top + mx.y0));
            continue;
        }
        cairo_set_source_surface(a_cr, m.icon->WithAlpha(m.options.alpha), left, top);
        cairo_rectangle(a_cr, left, top, w, h);
        cairo_fill(a_cr);
    }
    if (composite) m_compositor.Draw(target);
}

void MapCanvas::DrawOverlays(cairo_t* a_cr, const MapView& a_view, const MapViewport& vp) const {
    if (a_view.m_bMyLocation)
        if (auto fix = MapLocationSource::CurrentFix()) {
            double x, y;
            vp.ToPixel(MapProjection::Project(*fix), x, y);
            cairo_new_path(a_cr);
            cairo_arc(a_cr, x, y, 22, 0, 2 * M_PI);
            cairo_set_source_rgba(a_cr, 0.16, 0.45, 0.95, 0.18);
            cairo_fill(a_cr);
            cairo_arc(a_cr, x, y, 12, 0, 2 * M_PI);
            cairo_set_source_rgb(a_cr, 1, 1, 1);
            cairo_fill_preserve(a_cr);
            cairo_set_source_rgb(a_cr, 0.16, 0.45, 0.95);
            cairo_new_path(a_cr);
            cairo_arc(a_cr, x, y, 9, 0, 2 * M_PI);
            cairo_fill(a_cr);
        }

    if (auto window = MapInfoWindow::Layout(a_view)) window->Draw(a_cr);

    if (a_view.m_bMyLocationButton) {
        const engine::Rect b = MapInfoWindow::MyLocationButton(a_view);
        cairo_new_path(a_cr);
        cairo_rectangle(a_cr, b.x, b.y, b.width, b.height);
        cairo_set_source_rgba(a_cr, 1, 1, 1, 0.92);
        cairo_fill_preserve(a_cr);
        cairo_set_source_rgba(a_cr, 0, 0, 0, 0.25);
        cairo_set_line_width(a_cr, 2);
        cairo_stroke(a_cr);
        const double cx = b.x + b.width / 2, cy = b.y + b.height / 2;
        cairo_arc(a_cr, cx, cy, b.width * 0.22, 0, 2 * M_PI);
        cairo_move_to(a_cr, cx, cy - b.width * 0.36);
        cairo_line_to(a_cr, cx, cy - b.width * 0.12);
        cairo_move_to(a_cr, cx, cy + b.width * 0.12);
        cairo_line_to(a_cr, cx, cy + b.width * 0.36);
        cairo_move_to(a_cr, cx - b.width * 0.36, cy);
        cairo_line_to(a_cr, cx - b.width * 0.12, cy);
        cairo_move_to(a_cr, cx + b.width * 0.12, cy);
        cairo_line_to(a_cr, cx + b.width * 0.36, cy);
        cairo_set_source_rgb(a_cr, 0.35, 0.35, 0.4);
        cairo_set_line_width(a_cr, 4);
        cairo_stroke(a_cr);
    }
    DrawScaleBar(a_cr, vp);
}

}  // namespace vesko::phone
