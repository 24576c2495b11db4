/*
 * Paints a map view with Cairo through nested kept pictures and turns pointer, wheel and
 * two-finger input into calls on the view. Paint redraws the outer picture only when it is stale;
 * beneath it lie the scene with its markers, the ground without them, and a wider base picture of
 * sea and land. Each is rebuilt by copying from the one below, so a short pan or a marker change
 * costs little. While the zoom moves, the old base picture is stretched instead. Zoom, scale,
 * layer, the scene version and the tile version decide what can be kept. Overlays go on last and
 * are never part of the scene.
 */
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
#include "platform/phone/map/MapPictureCopy.h"
#include "platform/phone/map/MapView.h"

namespace vesko::phone {

namespace {

// Cairo takes components from 0 to 1, so the bytes are divided by 255. a_dAlpha multiplies the
// colour's own alpha: 128 with a factor of 0.5 gives about 0.25.
void Source(cairo_t* a_cr, engine::Color32 a_c, double a_dAlpha = 1) {
    cairo_set_source_rgba(a_cr, a_c.r / 255.0, a_c.g / 255.0, a_c.b / 255.0, a_c.a / 255.0 * a_dAlpha);
}

// Grid steps in degrees, finest last.
constexpr double kGraticuleSteps[] = {30,   10,   5,    2,     1,     0.5,   0.2,    0.1,
                                      0.05, 0.02, 0.01, 0.005, 0.002, 0.001, 0.0005, 0.0002};
constexpr double kMinGraticulePixels = 160;

// Draws over whatever the context holds, in view pixels. The lines of both directions are gathered
// in one path and stroked once, so a crossing is not shaded twice by the translucent colour.
void DrawGraticule(cairo_t* a_cr, const MapViewport& a_vp) {
    const double pixelsPerDegree = MapProjection::kWorldSize * a_vp.scale() / 360;
    double step = kGraticuleSteps[0];
    // The steps shrink, so the last one that still passes is the finest with enough room. At 100
    // pixels per degree, 2 degrees gives 200 pixels and passes, 1 degree gives 100 and fails, so 2
    // is taken. Where even 30 degrees is too narrow, 30 stays.
    for (double s : kGraticuleSteps)
        if (s * pixelsPerDegree >= kMinGraticulePixels) step = s;
    const LatLngBounds r = a_vp.Region();
    cairo_new_path(a_cr);
    // Starts at the first multiple of the step inside the region, so lines stay on the same
    // meridians while the map is panned: a western edge of -7.3 with a step of 2 starts at -6.
    for (double lng = std::ceil(r.southwest.lng / step) * step; lng <= r.northeast.lng; lng += step) {
        double x, y;
        a_vp.ToPixel(MapProjection::Project({0, lng}), x, y);
        // A line one pixel wide centred between two columns would shade both by half; the half
        // pixel puts it in the middle of one column when the context is unscaled.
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

// a_x and a_y are the upper left corner of the laid out text, not its baseline, since Pango shows
// a layout from the current point downwards.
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
    // The negated comparison also turns away a scale that is not a number, which would otherwise
    // reach the logarithm below. Very small views have no room for the bar and its label.
    if (!(mpp > 0) || a_vp.width() < 120 || a_vp.height() < 60) return;
    const double maxMetres = std::min(200.0, a_vp.width() / 3) * mpp;
    // Takes the greatest power of ten that fits and then tries five and two times it. With room
    // for 340 metres the power is 100; 500 is too long, 200 fits, so the bar stands for 200
    // metres.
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
    // The path is kept so that the thinner dark line runs along the middle of the wide white one,
    // which leaves a light edge that keeps the bar readable over dark land or tiles.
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

// The tiles hold plain surface pointers that nothing else releases, so they must be destroyed
// here.
MapCanvas::~MapCanvas() { ClearTiles(); }

// Condemns the whole outer picture, but not the scene below it: DrawScene still makes its own
// checks and may only have to copy the scene again.
void MapCanvas::MarkDirty() {
    m_bDirty = true;
    SetVerticesDirty();
}

// Asks for a repaint of just the part of the rectangle the marker covers, and sets the flag that
// lets Paint try UpdateMarkerBox before a full drawing. It reports the whole rectangle when one is
// due anyway, when there is no icon to measure, or when no usable scale is known; a zero scale
// would also divide by zero in the margin.
void MapCanvas::MarkerChanged(const MapView& a_view, const MapMarker& a_marker) {
    m_bMarkersDirty = true;
    const MapRect vr = a_view.rect();
    const engine::RectTransform* rt = engine::RectTransform::Of(object());
    if (m_bDirty || m_lastScale.x == 0 || m_lastScale.y == 0 || !rt || vr.empty() || !a_marker.icon) {
        SetVerticesDirty();
        return;
    }
    if (!a_marker.shown()) {
        // Nothing of it shows: no pixel changes.
        SetVerticesDirty(engine::Rect{});
        return;
    }
    // Where it lies in the view (its pixels, y down), as DrawMarkers puts it, with a margin wider than the
    // rounding of its place and the device pixels the kept picture's box adds around it.
    const MapViewport vp = a_view.Viewport();
    const double s = vp.scale();
    const WorldPoint origin = vp.ToWorld(0, 0);
    double left, top;
    a_marker.Bounds(s, left, top);
    left = std::round(left - origin.x * s);
    top = std::round(top - origin.y * s);
    // Two view pixels plus two device pixels turned into view pixels. At a device scale of 0.5 a
    // device pixel spans two view pixels, so the margin becomes 2 + 2 / 0.5 = 6.
    const double margin = 2 + 2 / std::min(std::fabs(m_lastScale.x), std::fabs(m_lastScale.y));
    const double x0 = left - margin, y0 = top - margin;
    const double x1 = left + a_marker.icon->width() + margin, y1 = top + a_marker.icon->height() + margin;
    const engine::Rect r = rt->rect();
    // Factors from the view's pixels to the units of the rectangle, which may differ in size.
    const double fx = r.width / vr.width, fy = r.height / vr.height;
    // The picture's first column lies at the rectangle's left where the scale keeps x, its first row at the
    // rectangle's top (the greatest y) where it turns y over.
    const double lx0 = m_lastScale.x > 0 ? r.x + x0 * fx : r.xMax() - x1 * fx;
    const double lx1 = m_lastScale.x > 0 ? r.x + x1 * fx : r.xMax() - x0 * fx;
    // The edges swap when y is turned over. In a rectangle from 0 to 400 with a factor of 1, view
    // rows 10 to 30 become y from 370 to 390, so the lower row gives the smaller y and the height
    // stays positive.
    const double ly0 = m_lastScale.y < 0 ? r.yMax() - y1 * fy : r.y + y0 * fy;
    const double ly1 = m_lastScale.y < 0 ? r.yMax() - y0 * fy : r.y + y1 * fy;
    SetVerticesDirty(engine::Rect{static_cast<float>(lx0), static_cast<float>(ly0),
                                  static_cast<float>(lx1 - lx0), static_cast<float>(ly1 - ly0)});
}

// Dropping the entries also forgets which tiles were asked for, so the next drawing requests them
// again. The raised version makes SceneStale refuse a scene drawn with the old tiles.
void MapCanvas::ClearTiles() {
    for (auto& [key, tile] : m_tiles)
        if (tile.surface) cairo_surface_destroy(tile.surface);
    m_tiles.clear();
    ++m_nTileVersion;
}

// Takes a provider's answer, good or bad. A null, empty or wrongly sized texture leaves the entry
// without a surface but marked as asked, so DrawTiles skips it and does not request it again until
// ClearTiles. An earlier surface is destroyed first, as a tile may be answered twice.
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
        // The loops below index by width and height alone, so a pixel array of another length must
        // not get that far.
        if (px.size() == static_cast<size_t>(w) * h) {
            tile.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            // Cairo requires a flush before an image's memory is touched directly, and the
            // matching dirty mark once the pixels are written.
            cairo_surface_flush(tile.surface);
            unsigned char* dst = cairo_image_surface_get_data(tile.surface);
            const int stride = cairo_image_surface_get_stride(tile.surface);
            for (int y = 0; y < h; ++y) {
                auto* out = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * stride);
                for (int x = 0; x < w; ++x) {
                    // The texture's rows run from the bottom and Cairo's from the top, so rows are
                    // taken in reverse: in a tile 256 high, output row 0 reads row 255.
                    const engine::Color32 c = px[static_cast<size_t>(h - 1 - y) * w + x];
                    // ARGB32 holds colours already multiplied by alpha; adding 127 before the
                    // division rounds to the nearest value. A red of 200 at alpha 128 becomes
                    // (25600 + 127) / 255 = 100. Plain colours here would make translucent edges
                    // too bright.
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
    // A drawing asked for another one (a zoom frame, a base layer still being read): asked here, since a
    // change noted while the frame is drawn counts as drawn.
    if (m_bRedrawNext) {
        // Cleared before the drawing it causes, because that drawing may set it again, as it does
        // for each frame of a running zoom.
        m_bRedrawNext = false;
        MarkDirty();
    }
    // The fingers are handled before the view's clock advances and before Deliver, so both already
    // see this frame's pan and zoom.
    UpdatePinch();
    if (engine::Engine* e = engine::Engine::current()) view->Tick(e->time());
    view->Deliver();
}

// Works on differences between frames. The frame in which a pinch starts only records the fingers'
// distance and middle; each later frame passes on the change since the one before and records
// anew. GestureBegin and GestureEnd stay paired through m_bPinching, which also silences the drag
// handlers.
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
        // A finger that lands during a pinch may replace one that lifted, and comparing its place
        // with the old distance would make the map jump.
        landed |= t.phase == engine::TouchPhase::Began;
        down.push_back(t);
    }
    // Ends a running pinch when the fingers are no longer two, the view is hidden or a finger
    // landed anew. In the last case, with two fingers still down, the code goes on and can begin
    // the next pinch in the same frame.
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
        // Only the start must have its middle on the map. A pinch under way may wander outside the
        // rectangle and still go on.
        if (x < 0 || y < 0 || x > view->rect().width || y > view->rect().height) return;
        m_bPinching = true;
        m_fPinchDistance = distance;
        m_pinchMiddle = middle;
        view->GestureBegin();
        return;
    }
    double x, y;
    ToMap(middle, x, y);
    // Screen y grows upwards and the view's downwards, hence the sign. The pan comes first, so
    // that what lay under the old middle is under the new one when the zoom is made about it.
    view->GesturePan(middle.x - m_pinchMiddle.x, -(middle.y - m_pinchMiddle.y));
    // Turns a ratio of distances into zoom levels: from 100 to 200 pixels gives 1, from 200 to 100
    // gives -1. Distances of a pixel or less are left out, since the logarithm of zero or a
    // division by almost nothing would throw the zoom far off.
    if (m_fPinchDistance > 1 && distance > 1)
        view->GestureZoomAbout(x, y, std::log2(static_cast<double>(distance) / m_fPinchDistance));
    m_fPinchDistance = distance;
    m_pinchMiddle = middle;
}

// Turns a screen point, with y from the bottom, into view pixels with y from the top of the view.
// On a screen 800 high with the view's top at 100, a finger at y 650 lies at 800 - 650 - 100 = 50.
// The result is not clamped, so callers may get points outside the view.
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

// The drag starts from where the finger was pressed, not from where it was first recognised as a
// drag, so the point first touched is the one that is held. During a pinch drags are ignored,
// because UpdatePinch already moves the map and the motion would count twice.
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

// A purely sideways scroll is ignored. The pointer's place goes along with the step in view
// pixels, like the points of taps and pinches.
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
    // Both limits must hold: soon enough after the last tap and close enough to it. A negative
    // time means that there is no earlier tap to pair with.
    const bool second = m_dLastClick >= 0 && now - m_dLastClick <= kDoubleTapSeconds &&
                        std::hypot(x - m_lastClickX, y - m_lastClickY) <= kDoubleTapSlop;
    if (second) {
        // Forgets the pair, so that a third quick tap counts as a first one again. The first tap
        // of a pair has already been delivered as a plain tap, since that one does not wait to see
        // whether another follows.
        m_dLastClick = -1;
        view->DoubleTap(x, y);
    } else {
        m_dLastClick = now;
        m_lastClickX = x;
        m_lastClickY = y;
        view->Tap(x, y);
    }
}

// Tests the same things about the view as Paint does, so that the rectangle is not said to be
// covered while a hidden or empty view paints nothing.
bool MapCanvas::CoversRect() const {
    auto view = m_view.lock();
    return view && view->visible() && !view->rect().empty();
}

// Takes the cheapest of three ways: blit the kept picture as it is, mend a marker's box in it, or
// draw it whole. It is const, yet it updates the kept pictures and flags, so a drawing here
// decides what later frames may reuse. Of the colour, only the alpha has an effect.
void MapCanvas::Paint(cairo_t* a_cr, engine::Rect a_rect, engine::Color a_color) const {
    auto view = m_view.lock();
    if (!view || !view->visible() || view->rect().empty() || a_rect.width <= 0 || a_rect.height <= 0) return;
    const std::optional<engine::Vec2> scale = engine::DevicePicture::DeviceScale(a_cr);
    if (!scale) return;  // the map is never rotated
    const bool stale = m_bDirty || m_picture.Stale(*scale, a_rect);
    // The box is tried only on a picture that is otherwise current. When UpdateMarkerBox refuses,
    // the branch below draws everything, so its refusal is never visible as a missing marker.
    if (!stale && m_bMarkersDirty && UpdateMarkerBox(*view)) {
        m_bMarkersDirty = false;
    } else if (stale || m_bMarkersDirty) {
        m_bDirty = false;  // a tile answered while drawing marks it again
        m_bMarkersDirty = false;
        m_lastScale = *scale;
        cairo_t* cr = m_picture.Begin(*scale, a_rect);
        // Lets Draw work in view pixels whatever the picture's size: a view 400 wide on a picture
        // of 800 pixels gets a factor of 2. UpdateMarkerBox must build the same scale.
        cairo_scale(cr, m_picture.width() / static_cast<double>(view->rect().width),
                    m_picture.height() / static_cast<double>(view->rect().height));
        Draw(cr, *view);
        cairo_destroy(cr);
        ++m_nRedraws;
    }
    // A row copy cannot blend, so only a fully opaque colour may take it; otherwise, or when the
    // copy is refused, the picture is blitted.
    if (a_color.a >= 1 && CopyPicture(a_cr, a_rect, *scale)) return;
    m_picture.Blit(a_cr, a_rect, a_color.a);
}

bool MapCanvas::CopyPicture(cairo_t* a_cr, engine::Rect a_rect, engine::Vec2 a_scale) const {
    // The picture's place on the target as the blit would put it: where that is whole device pixels one to
    // one, its opaque pixels are copied by bands at once instead of composited on one core.
    const engine::Vec2 corner = engine::DevicePicture::UpperLeft(a_scale, a_rect);
    // The transforms are made only to read the resulting matrix; the restore takes them back
    // before anything is drawn.
    cairo_save(a_cr);
    cairo_translate(a_cr, corner.x, corner.y);
    cairo_scale(a_cr, 1 / a_scale.x, 1 / a_scale.y);
    cairo_matrix_t m;
    cairo_get_matrix(a_cr, &m);
    cairo_restore(a_cr);
    // Scaling up and then by the inverse can leave a tiny rounding error, so whole pixels are
    // tested with a tolerance and the place is rounded afterwards. A real fraction, such as a
    // corner at 10.5, returns false and leaves the smoothing to the blit.
    constexpr double kExact = 1e-9;
    const double x = std::round(m.x0), y = std::round(m.y0);
    if (std::fabs(m.xx - 1) > kExact || std::fabs(m.yy - 1) > kExact || m.xy != 0 || m.yx != 0 ||
        std::fabs(m.x0 - x) > kExact || std::fabs(m.y0 - y) > kExact)
        return false;
    cairo_surface_t* picture = m_picture.surface();
    return picture && CopyPictureRows(a_cr, picture, x, y, x, y, m_picture.width(), m_picture.height(),
                                      m_compositor.workers());
}

void MapCanvas::SurfaceRelease::operator()(cairo_surface_t* a_surface) const {
    cairo_surface_destroy(a_surface);
}

// Reuses the kept surface when its size fits, which saves an allocation on each redraw. The old
// pixels are then still in it, so the caller must overwrite all of them. A surface of another size
// is released here, as ownership came with the argument.
MapCanvas::SurfacePtr MapCanvas::Picture(SurfacePtr a_kept, int a_nWidth, int a_nHeight) {
    if (a_kept && cairo_image_surface_get_width(a_kept.get()) == a_nWidth &&
        cairo_image_surface_get_height(a_kept.get()) == a_nHeight)
        return a_kept;
    return SurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_RGB24, a_nWidth, a_nHeight));
}

// Fills the view from the base picture of another zoom. It returns false with nothing drawn when
// that picture has another layer or device scale, is stretched beyond the limit or does not hold
// the whole view; the caller then draws the scene afresh.
bool MapCanvas::DrawScaledBase(cairo_t* a_cr, const MapViewport& a_vp, double a_kx, double a_ky) const {
    const ScenePicture& b = m_basePicture;
    if (!b.surface || b.layer != m_base.get() || b.scaleX != a_kx || b.scaleY != a_ky ||
        b.zoom == a_vp.zoom())
        return false;
    // Device pixels of the base picture per device pixel of the view.
    const double r = MapProjection::Scale(b.zoom) / a_vp.scale();
    // A view at twice the base picture's scale gives 0.5, so each base pixel is spread over two.
    // The limit works both ways, and its negated form also refuses a ratio that is not a number.
    if (!(r >= 1 / kMaxBaseStretch && r <= kMaxBaseStretch)) return false;
    const WorldPoint corner = a_vp.ToWorld(0, 0);
    const double sb = MapProjection::Scale(b.zoom);
    // The view's corners in the base picture's own pixels. All four must lie inside it, because
    // the pattern would otherwise repeat its edge pixels across the part that is lacking.
    const double x0 = corner.x * sb * a_kx - b.left, y0 = corner.y * sb * a_ky - b.top;
    const double x1 = x0 + a_vp.width() * a_kx * r, y1 = y0 + a_vp.height() * a_ky * r;
    if (x0 < 0 || y0 < 0 || x1 > b.width || y1 > b.height) return false;
    cairo_matrix_t m;
    // A pattern's matrix leads from the drawing to the source, the reverse of a drawing transform.
    // With a device scale of 2 and a ratio of 0.5, view pixel 10 reads base pixel x0 + 10.
    cairo_matrix_init(&m, a_kx * r, 0, 0, a_ky * r, x0, y0);
    auto fill = [&](cairo_t* a_into, cairo_surface_t* a_from) {
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(a_from);
        cairo_pattern_set_matrix(pattern, &m);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
        // Smooth sampling at the rim reads neighbours outside the picture; padding repeats the
        // edge pixels there instead of blending in transparent ones.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_set_operator(a_into, CAIRO_OPERATOR_SOURCE);
        cairo_set_source(a_into, pattern);
        cairo_rectangle(a_into, 0, 0, a_vp.width(), a_vp.height());
        cairo_fill(a_into);
        cairo_pattern_destroy(pattern);
    };
    cairo_surface_t* target = cairo_get_target(a_cr);
    double offsetX = 0, offsetY = 0;
    if (target) cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    // The bands write straight into the target's memory and carry over only the context's matrix,
    // so a device offset would misplace them. Such targets, and those the compositor cannot draw
    // into, get one ordinary fill.
    if (!MapIconCompositor::CanDrawInto(target) || offsetX != 0 || offsetY != 0) {
        cairo_save(a_cr);
        fill(a_cr, b.surface.get());
        cairo_restore(a_cr);
        return true;
    }
    // A full-screen smooth enlargement is the frame's largest cost: its bands are drawn at once, each
    // through pictures of its own over the same pixels.
    cairo_matrix_t device;
    cairo_get_matrix(a_cr, &device);
    cairo_surface_flush(target);
    cairo_surface_flush(b.surface.get());
    const cairo_format_t format = cairo_image_surface_get_format(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target), width = cairo_image_surface_get_width(target),
              height = cairo_image_surface_get_height(target);
    unsigned char* from = cairo_image_surface_get_data(b.surface.get());
    const int fromStride = cairo_image_surface_get_stride(b.surface.get());
    const int fromWidth = cairo_image_surface_get_width(b.surface.get()),
              fromHeight = cairo_image_surface_get_height(b.surface.get());
    // Rounded up, so that the last band takes what remains: with 100 rows to a band, 250 rows make
    // three bands, the last of 50.
    const int bands = (height + kBaseBandRows - 1) / kBaseBandRows;
    m_compositor.workers().Run(bands, [&](int a_band) {
        const int top = a_band * kBaseBandRows, rows = std::min(kBaseBandRows, height - top);
        cairo_surface_t* into = cairo_image_surface_create_for_data(data + static_cast<size_t>(top) * stride,
                                                                    format, width, rows, stride);
        // A Cairo surface object must not be used by several threads at once, so each band wraps
        // the shared pixels, which are only read, in an object of its own.
        cairo_surface_t* source =
            cairo_image_surface_create_for_data(from, CAIRO_FORMAT_RGB24, fromWidth, fromHeight, fromStride);
        cairo_t* cr = cairo_create(into);
        // Set before the context's matrix, so the shift acts last, in device pixels: target row
        // `top` becomes row 0 of the band.
        cairo_translate(cr, 0, -top);
        cairo_transform(cr, &device);
        fill(cr, source);
        cairo_destroy(cr);
        cairo_surface_destroy(source);
        cairo_surface_finish(into);
        cairo_surface_destroy(into);
    });
    cairo_surface_mark_dirty(target);
    return true;
}

// Expresses the view in device pixels of the whole world at this zoom. The corner is rounded, so
// pictures kept at different moments differ by whole pixels and can be copied onto each other
// unsmoothed: a corner at 1000.3 with a scale of 2 becomes 2001. The size is rounded up so that a
// partly covered last pixel is included, 562.5 becoming 563.
MapCanvas::ViewPixels MapCanvas::PixelsOf(const cairo_matrix_t& a_m, const MapViewport& a_vp) {
    ViewPixels at;
    at.kx = a_m.xx;  // device pixels per rectangle pixel; the map is never rotated
    at.ky = a_m.yy;
    at.x0 = a_m.x0;
    at.y0 = a_m.y0;
    const double s = a_vp.scale();
    const WorldPoint corner = a_vp.ToWorld(0, 0);
    at.left = std::round(corner.x * s * at.kx);
    at.top = std::round(corner.y * s * at.ky);
    at.width = static_cast<int>(std::ceil(a_vp.width() * at.kx));
    at.height = static_cast<int>(std::ceil(a_vp.height() * at.ky));
    return at;
}

// Brings the kept picture up to date for changed markers alone. True means the picture is right,
// even when nothing had to be drawn; false asks Paint for a whole drawing.
bool MapCanvas::UpdateMarkerBox(const MapView& a_view) const {
    cairo_surface_t* picture = m_picture.surface();
    const MapRect vr = a_view.rect();
    if (!picture || vr.empty() || !m_scene.surface) return false;
    const MapViewport vp = a_view.Viewport();
    // The matrix the whole drawing of the picture has.
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, m_picture.width() / static_cast<double>(vr.width),
                            m_picture.height() / static_cast<double>(vr.height));
    // SceneStale compares the scales exactly, so they must come from the same calculation as in
    // DrawScene, or a good scene would be taken for stale.
    const ViewPixels at = PixelsOf(m, vp);
    PixelBox box;
    bool onTop = false;
    if (SceneStale(a_view, vp, at, box, onTop)) return false;
    const MapMarkers& all = a_view.m_markers;
    if (m_scene.markers == all.size() && !all.allRestacked() && all.restacked().empty()) return true;
    // The scene is corrected before the overlays are tested. If one of them forces a false below,
    // Paint's drawing finds the markers already in the scene and has only to copy it and draw the
    // overlays.
    DrawChangedMarkers(a_view, vp, at, box, onTop);
    // The scene picture's box in the kept picture, which shows the scene from the view's corner.
    const int dx = static_cast<int>(m_scene.left - at.left), dy = static_cast<int>(m_scene.top - at.top);
    const PixelBox shown{std::max(0, box.x0 + dx), std::max(0, box.y0 + dy),
                         std::min(m_picture.width(), box.x1 + dx), std::min(m_picture.height(), box.y1 + dy)};
    // The change lies only in the margin around the view; the scene holds it already and a later
    // pan will show it.
    if (shown.empty()) return true;
    // The overlays lie over the scene: where one reaches into the box, the view's part of the scene is copied
    // whole and they are drawn over it again (drawn cut to the box, an edge may be shaded otherwise).
    for (const engine::Rect& o : OverlayBounds(a_view, vp))
        if (o.x * at.kx < shown.x1 && shown.x0 < o.xMax() * at.kx && o.y * at.ky < shown.y1 &&
            shown.y0 < o.yMax() * at.ky)
            return false;
    cairo_t* cr = cairo_create(picture);
    CopyWhole(cr, m_scene.surface.get(), dx, dy, shown.x0, shown.y0, shown.x1 - shown.x0,
              shown.y1 - shown.y0);
    cairo_destroy(cr);
    cairo_surface_flush(picture);
    return true;
}

// Chooses between stretching the old base during a zoom, drawing the scene whole, and drawing only
// its changed markers; the last two end by copying the view's part of the scene to the context.
void MapCanvas::DrawScene(cairo_t* a_cr, const MapView& a_view, const MapViewport& a_vp) const {
    cairo_matrix_t m;
    cairo_get_matrix(a_cr, &m);
    const ViewPixels at = PixelsOf(m, a_vp);
    // Compares with the zoom of the previous drawing, which is recorded at once, so a zoom that
    // holds for one drawing counts as settled.
    const bool zooming = m_dLastZoom != a_vp.zoom();
    m_dLastZoom = a_vp.zoom();
    PixelBox box;
    bool onTop = false;
    if (SceneStale(a_view, a_vp, at, box, onTop)) {
        // While the zoom changes every frame, the base layer is the picture of the last settled zoom scaled,
        // and the rest is drawn over it; once the zoom holds for a frame, all is drawn again.
        if (zooming && DrawScaledBase(a_cr, a_vp, at.kx, at.ky)) {
            // The tiles, grid, circles and markers go straight over the stretched base. None of
            // this reaches the scene picture, so its version is spoiled to make the next check
            // fail, and another drawing is asked for to replace the blurred frame.
            DrawContent(a_cr, a_view, a_vp);
            m_scene.sceneVersion = -1;
            m_bRedrawNext = true;
            return;
        }
        DrawWholeScene(a_view, a_vp, at);
    } else {
        DrawChangedMarkers(a_view, a_vp, at, box, onTop);
    }
    ShowScene(a_cr, at);
}

// A viewport for the whole scene picture, margins included, built from its rounded corner so that
// view pixel 0 falls on the picture's first column. With left 936, a width of 528 and a scale of
// 2, the middle is at 468 + 132 = 600 pixels of the world.
MapViewport MapCanvas::AroundScene(const MapViewport& a_vp, const ViewPixels& a_at) const {
    const ScenePicture& p = m_scene;
    const double s = a_vp.scale();
    const double vw = p.width / a_at.kx, vh = p.height / a_at.ky;
    const WorldPoint centre{(p.left / a_at.kx + vw / 2) / s, (p.top / a_at.ky + vh / 2) / s};
    return MapViewport(MapProjection::Unproject(centre), a_vp.zoom(), vw, vh);
}

// True means that the scene must be drawn whole. When false, a_box and a_bOnTop tell
// DrawChangedMarkers what to mend, and both are left as passed in if no marker was added or
// restacked.
bool MapCanvas::SceneStale(const MapView& a_view, const MapViewport& a_vp, const ViewPixels& a_at,
                           PixelBox& a_box, bool& a_bOnTop) const {
    const ScenePicture& p = m_scene;
    const double kx = a_at.kx, ky = a_at.ky;
    const MapMarkers& all = a_view.m_markers;
    // The last tests are what makes panning cheap: the scene stays good while the view's rectangle
    // lies inside it, so a move within the margin needs only a copy from another place.
    if (!p.surface || p.zoom != a_vp.zoom() || p.scaleX != kx || p.scaleY != ky || p.layer != m_base.get() ||
        p.sceneVersion != a_view.m_nSceneVersion || p.tileVersion != m_nTileVersion || a_at.left < p.left ||
        a_at.top < p.top || a_at.left + a_at.width > p.left + p.width ||
        a_at.top + a_at.height > p.top + p.height)
        return true;
    // Markers added or restacked over the kept picture: drawn over it when they went on top, else the
    // box they cover drawn again; all of it when that cannot be bounded or is most of the picture anyway.
    // A box only where the compositor draws the icons at whole pixels: Cairo, drawing a scaled icon under
    // the box's clip, may round a pixel otherwise than without it.
    if (p.markers == all.size() && !all.allRestacked() && all.restacked().empty()) return false;
    // Markers on top are accepted at any scale. Otherwise the scale must be 1 and the box at most
    // half the picture: in one of 1000 by 600 pixels, a box above 300000 is refused. The 64-bit
    // product keeps large pictures from overflowing.
    return !ChangedMarkers(a_view, AroundScene(a_vp, a_at), a_box, a_bOnTop) ||
           (!a_bOnTop && (kx != 1 || ky != 1 || a_box.area() * 2 > int64_t{p.width} * p.height));
}

// Rebuilds from the bottom up: base, ground, then the scene with its markers. The scene's fields
// are filled in first because KeepBase and AroundScene read its place, size and zoom from them.
void MapCanvas::DrawWholeScene(const MapView& a_view, const MapViewport& a_vp, const ViewPixels& a_at) const {
    ScenePicture& p = m_scene;
    const double kx = a_at.kx, ky = a_at.ky;
    const MapMarkers& all = a_view.m_markers;
    p.width = a_at.width + 2 * kSceneMargin;
    p.height = a_at.height + 2 * kSceneMargin;
    p.zoom = a_vp.zoom();
    p.scaleX = kx;
    p.scaleY = ky;
    p.layer = m_base.get();
    p.sceneVersion = a_view.m_nSceneVersion;
    p.left = a_at.left - kSceneMargin;
    p.top = a_at.top - kSceneMargin;
    // Records which markers the picture holds and in which order, and clears the list of restacked
    // ones. Later changes are measured against this state.
    p.markers = all.size();
    p.order = all.DrawOrder();
    all.ForgetRestacked();
    KeepBase(a_vp, a_at);
    const ScenePicture& b = m_basePicture;
    // What lies under the markers is kept as a picture of its own, so that markers that change within
    // a box are drawn again over a copy of its pixels there.
    m_ground = Picture(std::move(m_ground), p.width, p.height);
    cairo_t* cr = cairo_create(m_ground.get());
    // KeepBase has made sure that the base picture encloses the scene, so this copy covers each
    // ground pixel, including old ones in a reused surface. It comes before the scaling because
    // its numbers are device pixels.
    CopyWhole(cr, b.surface.get(), b.left - p.left, b.top - p.top, 0, 0, p.width, p.height);
    cairo_scale(cr, kx, ky);
    DrawGround(cr, a_view, AroundScene(a_vp, a_at));
    cairo_destroy(cr);
    cairo_surface_flush(m_ground.get());
    p.surface = Picture(std::move(p.surface), p.width, p.height);
    cr = cairo_create(p.surface.get());
    CopyWhole(cr, m_ground.get(), 0, 0, 0, 0, p.width, p.height);
    cairo_scale(cr, kx, ky);
    DrawMarkers(cr, a_view, AroundScene(a_vp, a_at), 0);
    cairo_destroy(cr);
    cairo_surface_flush(p.surface.get());
    // A tile that answered while drawing is drawn with the next picture.
    p.tileVersion = m_nTileVersion;
}

// Redraws the base picture only when it no longer matches the scene or does not enclose it. Its
// margin is at least the scene's, so a redrawn one always holds the scene; being wider as a rule,
// it also survives scene redraws caused by tiles, circles or longer pans. It needs the scene's
// fields set beforehand.
void MapCanvas::KeepBase(const MapViewport& a_vp, const ViewPixels& a_at) const {
    const ScenePicture& p = m_scene;
    ScenePicture& b = m_basePicture;
    const double kx = a_at.kx, ky = a_at.ky;
    const int w = a_at.width, h = a_at.height;
    const bool stale = b.zoom != p.zoom || b.scaleX != kx || b.scaleY != ky || b.layer != p.layer ||
                       p.left < b.left || p.top < b.top || p.left + p.width > b.left + b.width ||
                       p.top + p.height > b.top + b.height;
    if (!stale) return;
    const int mx = std::max(kSceneMargin, static_cast<int>(std::ceil(w * kBaseMargin)));
    const int my = std::max(kSceneMargin, static_cast<int>(std::ceil(h * kBaseMargin)));
    b.surface = Picture(std::move(b.surface), w + 2 * mx, h + 2 * my);
    b.zoom = p.zoom;
    b.scaleX = kx;
    b.scaleY = ky;
    b.layer = p.layer;
    b.left = a_at.left - mx;
    b.top = a_at.top - my;
    b.width = w + 2 * mx;
    b.height = h + 2 * my;
    // The largest picture a frame draws: by bands at once, each band a view of its own rows.
    cairo_surface_flush(b.surface.get());
    unsigned char* data = cairo_image_surface_get_data(b.surface.get());
    const int stride = cairo_image_surface_get_stride(b.surface.get());
    const int bands = (b.height + kBaseBandRows - 1) / kBaseBandRows;
    const double s = a_vp.scale();
    const double bw = b.width / kx;
    m_compositor.workers().Run(bands, [&](int a_band) {
        const int top = a_band * kBaseBandRows, rows = std::min(kBaseBandRows, b.height - top);
        cairo_surface_t* into = cairo_image_surface_create_for_data(
            data + static_cast<size_t>(top) * stride, CAIRO_FORMAT_RGB24, b.width, rows, stride);
        cairo_t* cr = cairo_create(into);
        cairo_scale(cr, kx, ky);
        // Sea is painted over the whole band first, since a reused surface still holds old pixels
        // and, while no layer has been read, this is all there is to see.
        Source(cr, kSea);
        cairo_paint(cr);
        if (m_base) {
            // The middle of this band's own rows, so that the layer draws just that strip. With
            // the picture's top at 500, the band 100 rows down and 50 rows high at a scale of 1,
            // the middle is 500 + 100 + 25 = 625.
            const WorldPoint middle{(b.left / kx + bw / 2) / s, ((b.top + top) / ky + rows / ky / 2) / s};
            m_base->Draw(cr, MapViewport(MapProjection::Unproject(middle), a_vp.zoom(), bw, rows / ky), kSea);
        }
        cairo_destroy(cr);
        cairo_surface_finish(into);
        cairo_surface_destroy(into);
    });
    cairo_surface_mark_dirty(b.surface.get());
}

// Applies what SceneStale found, so it must follow a call of it that returned false, with the same
// view. Afterwards the scene's count and order match the markers and the restacked list is empty.
void MapCanvas::DrawChangedMarkers(const MapView& a_view, const MapViewport& a_vp, const ViewPixels& a_at,
                                   const PixelBox& a_box, bool a_bOnTop) const {
    ScenePicture& p = m_scene;
    const MapMarkers& all = a_view.m_markers;
    const size_t markers = all.size();
    if ((a_bOnTop && p.markers < markers) || !a_box.empty()) {
        if (a_bOnTop) {
            // Only markers added on top of the drawing order: they go over the picture, as a full drawing
            // would put them last.
            cairo_t* cr = cairo_create(p.surface.get());
            cairo_scale(cr, a_at.kx, a_at.ky);
            // The count of kept markers serves as the first place in the drawing order. That is
            // right only because a_bOnTop says that the earlier markers still fill the places
            // before it: with 5 kept and 7 now, places 5 and 6 are drawn.
            DrawMarkers(cr, a_view, AroundScene(a_vp, a_at), p.markers);
            cairo_destroy(cr);
            cairo_surface_flush(p.surface.get());
        } else {
            RedrawBox(a_view, AroundScene(a_vp, a_at), a_box);
        }
    }
    if (p.markers != markers) {
        p.markers = markers;
        // The order is copied only when it can have changed, which spares a copy of the whole list
        // on each plain pan.
        p.order = all.DrawOrder();
    } else if (all.allRestacked() || !all.restacked().empty()) {
        p.order = all.DrawOrder();
    }
    all.ForgetRestacked();
}

void MapCanvas::ShowScene(cairo_t* a_cr, const ViewPixels& a_at) const {
    const ScenePicture& p = m_scene;
    // Where the scene's corner falls so that the view's corner lands on the context's: a scene
    // from 936 under a view from 1000 starts 64 pixels left of it.
    const double fromX = a_at.x0 + p.left - a_at.left, fromY = a_at.y0 + p.top - a_at.top;
    if (CopyPictureRows(a_cr, p.surface.get(), fromX, fromY, a_at.x0, a_at.y0, a_at.width, a_at.height,
                        m_compositor.workers()))
        return;
    cairo_save(a_cr);
    // The places are device pixels already, so the fallback drops the context's scale for this one
    // fill.
    cairo_identity_matrix(a_cr);
    cairo_set_operator(a_cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(a_cr, p.surface.get(), fromX, fromY);
    cairo_rectangle(a_cr, a_at.x0, a_at.y0, a_at.width, a_at.height);
    cairo_fill(a_cr);
    cairo_restore(a_cr);
}

// Finds the box of pixels that added or restacked markers can have changed, in the scene picture's
// pixels. It returns false when that cannot be told, as when there are fewer markers than before:
// the removed ones' places are no longer known here.
bool MapCanvas::ChangedMarkers(const MapView& a_view, const MapViewport& a_around, PixelBox& a_box,
                               bool& a_bOnTop) const {
    const ScenePicture& p = m_scene;
    const MapMarkers& all = a_view.m_markers;
    const size_t before = p.markers;
    if (all.size() < before || p.order.size() != before) return false;
    const std::vector<int>& order = all.DrawOrder();
    // Whether the earlier markers keep their order among themselves, and whether they all still come first.
    bool kept = true;
    a_bOnTop = true;
    size_t k = 0;
    // Walks the new order, leaving out added markers, and compares the rest with the recorded
    // order. If 0 1 2 was kept, then 0 1 2 3 is kept and on top; 0 3 1 2 is kept but not on top,
    // so only marker 3 needs its box; 0 2 1 is not kept, and the restacked markers count too.
    for (size_t i = 0; i < order.size() && kept; ++i) {
        if (static_cast<size_t>(order[i]) >= before) continue;
        kept = p.order[k] == order[i];
        a_bOnTop &= i == k;
        ++k;
    }
    a_bOnTop &= kept;
    // Where no marker that moved in the order lies, the same markers cover a pixel in the same order: only
    // the added ones moved when the earlier ones kept theirs, else the restacked ones too. Markers whose
    // z-index did not change keep their order among themselves.
    if (!a_bOnTop && !kept && all.allRestacked()) return false;
    const double s = a_around.scale();
    const WorldPoint origin = a_around.ToWorld(0, 0);
    const double ox = origin.x * s, oy = origin.y * s;
    // Starts inside out, so that the first marker sets all four edges. If no changed marker is
    // shown it stays that way, which leaves nothing to redraw.
    a_box = {p.width, p.height, 0, 0};
    auto add = [&](int a_nIndex) {
        const MapMarker& m = all.all()[static_cast<size_t>(a_nIndex)];
        if (!m.shown()) return;
        double left, top;
        m.Bounds(s, left, top);
        left = std::round(left - ox);
        top = std::round(top - oy);
        // A pixel more on each side, against the rounding of the icon's place.
        a_box.x0 = std::min(a_box.x0, static_cast<int>(std::floor(left * p.scaleX)) - 1);
        a_box.y0 = std::min(a_box.y0, static_cast<int>(std::floor(top * p.scaleY)) - 1);
        a_box.x1 = std::max(a_box.x1, static_cast<int>(std::ceil((left + m.icon->width()) * p.scaleX)) + 1);
        a_box.y1 = std::max(a_box.y1, static_cast<int>(std::ceil((top + m.icon->height()) * p.scaleY)) + 1);
    };
    for (size_t i = before; i < all.size(); ++i) add(static_cast<int>(i));
    // On top, only the added ones change pixels.
    if (!kept && !a_bOnTop)
        for (int i : all.restacked()) add(i);
    // Cut to the picture, because DrawMarkers turns the box into an address within the picture's
    // memory.
    a_box.x0 = std::max(a_box.x0, 0);
    a_box.y0 = std::max(a_box.y0, 0);
    a_box.x1 = std::min(a_box.x1, p.width);
    a_box.y1 = std::min(a_box.y1, p.height);
    return true;
}

// Replaces a rectangle of the target with pixels of another picture, whose corner is placed at
// a_dFromX, a_dFromY. Call it before the context is scaled: the fallback reads all places in the
// context's units, and the callers give them in device pixels.
void MapCanvas::CopyWhole(cairo_t* a_cr, cairo_surface_t* a_from, double a_dFromX, double a_dFromY, int a_x,
                          int a_y, int a_nWidth, int a_nHeight) const {
    if (CopyPictureRows(a_cr, a_from, a_dFromX, a_dFromY, a_x, a_y, a_nWidth, a_nHeight,
                        m_compositor.workers()))
        return;
    cairo_save(a_cr);
    cairo_set_operator(a_cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(a_cr, a_from, a_dFromX, a_dFromY);
    cairo_rectangle(a_cr, a_x, a_y, a_nWidth, a_nHeight);
    cairo_fill(a_cr);
    cairo_restore(a_cr);
}

// Puts the bare ground back in the box and draws again, in order, the markers that reach into it.
// Without the ground copy, translucent icons would be blended over themselves.
void MapCanvas::RedrawBox(const MapView& a_view, const MapViewport& a_around, const PixelBox& a_box) const {
    const ScenePicture& p = m_scene;
    const int w = a_box.x1 - a_box.x0, h = a_box.y1 - a_box.y0;
    cairo_t* cr = cairo_create(p.surface.get());
    CopyWhole(cr, m_ground.get(), 0, 0, a_box.x0, a_box.y0, w, h);
    // Set before the scale, as the box is in device pixels. The clip holds back icons drawn by
    // Cairo; the box passed to DrawMarkers does the same for the compositor and skips markers
    // outside it.
    cairo_rectangle(cr, a_box.x0, a_box.y0, w, h);
    cairo_clip(cr);
    cairo_scale(cr, p.scaleX, p.scaleY);
    DrawMarkers(cr, a_view, a_around, 0, &a_box);
    cairo_destroy(cr);
    cairo_surface_flush(p.surface.get());
}

void MapCanvas::DrawTiles(cairo_t* a_cr, const MapView& a_view, const MapViewport& a_vp) const {
    if (!a_view.m_tiles) return;
    // Tiles exist at whole zooms only, so the nearest is taken and stretched: at 10.4 the tiles of
    // 10 are drawn somewhat enlarged.
    const int z = std::clamp(static_cast<int>(std::round(a_vp.zoom())), 0, 22);
    const double tileWorld = MapProjection::kWorldSize / std::exp2(z);
    const WorldPoint tl = a_vp.ToWorld(0, 0), br = a_vp.ToWorld(a_vp.width(), a_vp.height());
    const int n = 1 << z;
    // The range is cut to the tiles that exist, from 0 to n - 1; nothing is repeated past the
    // edges of the world.
    const int x0 = std::max(0, static_cast<int>(std::floor(tl.x / tileWorld)));
    const int x1 = std::min(n - 1, static_cast<int>(std::floor(br.x / tileWorld)));
    const int y0 = std::max(0, static_cast<int>(std::floor(tl.y / tileWorld)));
    const int y1 = std::min(n - 1, static_cast<int>(std::floor(br.y / tileWorld)));
    for (int ty = y0; ty <= y1; ++ty)
        for (int tx = x0; tx <= x1; ++tx) {
            Tile& tile = m_tiles[{z, tx, ty}];
            if (!tile.asked) {
                // Marked before the request, so that a tile is asked for once however long the
                // answer takes, and not again with each drawing.
                tile.asked = true;
                // The answer may come after the canvas is gone, so the callback holds a reference
                // it can test instead of the bare pointer.
                engine::Ref<MapCanvas> self(const_cast<MapCanvas*>(this));
                a_view.m_tiles->RequestTile(z, tx, ty,
                                            [self, z, tx, ty](std::shared_ptr<const engine::Texture2D> t) {
                                                if (MapCanvas* c = self.Get())
                                                    c->StoreTile(z, tx, ty, std::move(t));
                                            });
            }
            // A tile without an answer, or with an unusable one, leaves the base layer visible in
            // its place.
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
        // Asked for again at each drawing until it is there. Once the layer arrives, it differs
        // from the one recorded with the kept pictures, which makes them stale; if the read has
        // ended without one, no further drawing is requested.
        m_base = MapBaseLayer::Shared(e->resources());
        // Until the worker has read it, the plain background; the view looks again at its next frames.
        if (!m_base && MapBaseLayer::Reading(e->resources())) m_bRedrawNext = true;
    }
    DrawScene(a_cr, a_view, vp);
    DrawOverlays(a_cr, a_view, vp);
}

// The part of the scene above the base layer, for zoom frames that bypass the kept pictures; it
// covers just the view, without margins.
void MapCanvas::DrawContent(cairo_t* a_cr, const MapView& a_view, const MapViewport& vp) const {
    DrawGround(a_cr, a_view, vp);
    DrawMarkers(a_cr, a_view, vp, 0);
}

void MapCanvas::DrawGround(cairo_t* a_cr, const MapView& a_view, const MapViewport& vp) const {
    DrawTiles(a_cr, a_view, vp);
    DrawGraticule(a_cr, vp);

    // Circles, with the ground scale at the centre's latitude.
    for (const auto& c : a_view.m_circles) {
        if (!c.drawable) continue;
        const double mpp = MapProjection::MetresPerPixel(c.options.center.lat, vp.zoom());
        // Metres on the ground to view pixels: 5000 metres at 10 metres a pixel give a radius of
        // 500.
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
            // The view is wholly inside the circle. Any circle that covers it will do, so one of
            // four diagonals is centred on the view, its rim well outside.
            if (d + diag < r) {
                // The view lies inside, its rim far past the view.
                x = vp.width() / 2;
                y = vp.height() / 2;
            } else if (d > 0) {
                // Moves the centre towards the view by as much as the radius shrinks, so the rim
                // stays put. With a diagonal of 1000, a radius of 100000 and a centre 100200 away,
                // the radius becomes 4000 and the distance 4200; the rim is 200 pixels from the
                // view's middle in both cases.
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
}

// a_first is a place in the drawing order, not a marker's index. a_box, if given, is in the
// target's device pixels and must lie within the target.
void MapCanvas::DrawMarkers(cairo_t* a_cr, const MapView& a_view, const MapViewport& vp, size_t a_first,
                            const PixelBox* a_box) const {
    // Bottom first; icons on whole pixels so that each is a plain copy. Where the context maps them to
    // whole device pixels unscaled, the compositor draws them all at once.
    const double s = vp.scale();
    const WorldPoint origin = vp.ToWorld(0, 0);
    const double ox = origin.x * s, oy = origin.y * s;
    cairo_matrix_t mx;
    cairo_get_matrix(a_cr, &mx);
    cairo_surface_t* target = cairo_get_target(a_cr);
    double offsetX = 0, offsetY = 0;
    if (target) cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    // The compositor places icons by whole pixels in memory, so any scale, rotation, fraction or
    // offset sends the icons through Cairo one by one instead.
    const bool composite = mx.xx == 1 && mx.yy == 1 && mx.xy == 0 && mx.yx == 0 &&
                           mx.x0 == std::round(mx.x0) && mx.y0 == std::round(mx.y0) && offsetX == 0 &&
                           offsetY == 0 && MapIconCompositor::CanDrawInto(target);
    // Within a box the compositor draws into a picture of the box's pixels alone, as the context's clip
    // does not reach it.
    cairo_surface_t* into = target;
    SurfacePtr boxed;
    int intoX = 0, intoY = 0;
    if (composite && a_box && !a_box->empty()) {
        cairo_surface_flush(target);
        const int stride = cairo_image_surface_get_stride(target);
        // A window onto the target's own memory: the box's first row and column, at four bytes a
        // pixel, with the target's full stride so that each row steps correctly. For a box at
        // column 10, row 2 and a stride of 4000, it starts at byte 8040.
        boxed.reset(cairo_image_surface_create_for_data(
            cairo_image_surface_get_data(target) + static_cast<size_t>(a_box->y0) * stride +
                static_cast<size_t>(a_box->x0) * 4,
            cairo_image_surface_get_format(target), a_box->x1 - a_box->x0, a_box->y1 - a_box->y0, stride));
        into = boxed.get();
        // Places are now counted from the box's corner: an icon at column 25 with the box from 10
        // goes to 15.
        intoX = -a_box->x0;
        intoY = -a_box->y0;
    }
    m_compositor.Clear();
    const std::vector<int>& order = a_view.m_markers.DrawOrder();
    for (size_t k = a_first; k < order.size(); ++k) {
        const MapMarker& m = a_view.m_markers.all()[order[k]];
        if (!m.shown()) continue;
        double left, top;
        m.Bounds(s, left, top);
        left = std::round(left - ox);
        top = std::round(top - oy);
        const int w = m.icon->width(), h = m.icon->height();
        if (left + w < 0 || top + h < 0 || left > vp.width() || top > vp.height()) continue;
        if (a_box) {
            // The marker's device pixels, a pixel wider: none of them in the box, nothing to draw.
            const double x0 = left * mx.xx + mx.x0, y0 = top * mx.yy + mx.y0;
            const double x1 = (left + w) * mx.xx + mx.x0, y1 = (top + h) * mx.yy + mx.y0;
            if (x1 + 1 <= a_box->x0 || y1 + 1 <= a_box->y0 || x0 - 1 >= a_box->x1 || y0 - 1 >= a_box->y1)
                continue;
        }
        ++m_nMarkersDrawn;
        if (composite) {
            // Only queued here, in drawing order; the pixels change when the whole queue is drawn
            // after the loop.
            m_compositor.Add(m.icon->PictureWithAlpha(m.options.alpha),
                             static_cast<int>(left + mx.x0) + intoX, static_cast<int>(top + mx.y0) + intoY);
            continue;
        }
        cairo_set_source_surface(a_cr, m.icon->WithAlpha(m.options.alpha), left, top);
        cairo_rectangle(a_cr, left, top, w, h);
        cairo_fill(a_cr);
    }
    if (!composite) return;
    m_compositor.Draw(into);
    if (boxed) {
        // The window is finished before the target is told which pixels changed behind its back,
        // so that Cairo does not go on with what it may have cached of them.
        cairo_surface_finish(boxed.get());
        cairo_surface_mark_dirty_rectangle(target, a_box->x0, a_box->y0, a_box->x1 - a_box->x0,
                                           a_box->y1 - a_box->y0);
    }
}

// Has to keep step with DrawOverlays. An overlay that reaches further than its rectangle here
// would be partly overwritten when UpdateMarkerBox copies scene pixels into the kept picture.
std::vector<engine::Rect> MapCanvas::OverlayBounds(const MapView& a_view, const MapViewport& a_vp) {
    // With a margin for their strokes and antialiasing; the scale bar's label is at most a few characters.
    constexpr float kMargin = 4;
    // a_fBelow lengthens the rectangle downwards only, for the tail below the info window's box.
    auto widened = [](engine::Rect a_r, float a_fBelow) {
        return engine::Rect{a_r.x - kMargin, a_r.y - kMargin, a_r.width + 2 * kMargin,
                            a_r.height + a_fBelow + 2 * kMargin};
    };
    std::vector<engine::Rect> out;
    if (a_view.m_bMyLocation)
        if (auto fix = MapLocationSource::CurrentFix()) {
            double x, y;
            a_vp.ToPixel(MapProjection::Project(*fix), x, y);
            out.push_back(widened({static_cast<float>(x - 22), static_cast<float>(y - 22), 44, 44}, 0));
        }
    if (auto window = MapInfoWindow::Layout(a_view))
        out.push_back(widened(window->box, MapInfoWindow::kTail));
    if (a_view.m_bMyLocationButton) out.push_back(widened(MapInfoWindow::MyLocationButton(a_view), 0));
    // Encloses the scale bar at the lower left: it starts at 24 and is at most 200 long, so it
    // ends by 224, and its label begins 68 pixels above the bottom. It is listed even when the
    // view is too small for a bar, which costs no more than a fuller drawing.
    out.push_back({0, static_cast<float>(a_vp.height() - 80), 260, 80});
    return out;
}

// Drawn anew over the copied scene with each drawing of the kept picture, in view pixels, so the
// location dot, info window and button can change without making the scene stale.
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
        // The ring and four ticks form one path; each tick opens with a move, so no line joins
        // them. On a button 100 wide the ticks run from 12 to 36 pixels off the middle and cross
        // the ring at 22.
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
