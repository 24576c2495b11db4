/*
 * Drives a MapView and reads its private state as a friend of that class. Simulated input goes
 * through the view's own motion and tap methods, so it meets the same handling as a finger, while
 * the readers copy markers, circles and switches into plain structs. Nothing is stored here, so
 * each answer holds only for the moment of the call.
 */
#include "platform/phone/map/MapViewProbe.h"

#include "platform/phone/map/MapCanvas.h"
#include "platform/phone/map/MapInfoWindow.h"
#include "platform/phone/map/MapView.h"

namespace vesko::phone {

void MapViewProbe::GestureMove(MapView& a_view, LatLng a_target, float a_fZoom) {
    // Both checks come before BeginMotion, so a refused move never leaves a motion begun without
    // its EndMotion.
    if (!a_view.Alive("a gesture") || !a_target.finite()) return;
    a_view.BeginMotion(MapView::Motion::Gesture, CameraMoveReason::Gesture);
    // Clamped before both uses below, so the projected centre and the exact target kept for
    // Camera() describe the same point.
    a_target.lat = MapProjection::ClampLatitude(a_target.lat);
    a_view.SetCameraNow(MapProjection::Project(a_target), a_fZoom, a_target);
    a_view.EndMotion();
}

bool MapViewProbe::TapMarker(MapView& a_view, const std::string& a_strId) {
    const MapMarker* m = a_view.m_markers.Find(a_strId);
    if (!m || !m->shown() || a_view.dismissed() || !a_view.visible()) return false;
    // The middle of its icon, where a finger would land.
    const MapViewport vp = a_view.Viewport();
    double x, y;
    vp.ToPixel(m->world, x, y);
    const IconAnchor an = m->anchor();
    // ToPixel gives the point where the icon's anchor sits, so this shifts from there to the
    // icon's middle. With a 40 by 60 icon anchored at (0.5, 1), x stays and y changes by -30,
    // which is up.
    x += (0.5 - an.u) * m->icon->width();
    y += (0.5 - an.v) * m->icon->height();
    const MapMarker* hit = a_view.m_markers.HitTest(vp, x, y);
    // Compares addresses, so only this very marker counts. A miss also comes here, and the tap is
    // still sent: false does not mean that the view received nothing.
    if (hit != m) {
        // Covered by another marker: the finger meets that one, as it would on the screen.
        a_view.Tap(x, y);
        return false;
    }
    a_view.Tap(x, y);
    return true;
}

bool MapViewProbe::TapInfoWindow(MapView& a_view) {
    auto window = MapInfoWindow::Layout(a_view);
    if (!window || a_view.dismissed() || !a_view.visible()) return false;
    a_view.Tap(window->box.x + window->box.width / 2, window->box.y + window->box.height / 2);
    return true;
}

void MapViewProbe::TapAt(MapView& a_view, double a_x, double a_y) { a_view.Tap(a_x, a_y); }

std::vector<MapViewProbe::Marker> MapViewProbe::Markers(const MapView& a_view) {
    std::vector<Marker> out;
    for (const MapMarker& m : a_view.m_markers.all()) {
        Marker p;
        p.id = m.id;
        p.position = m.options.position;
        // A texture wins over a name: when both are set, the name is reported empty.
        p.iconName = m.options.icon.texture ? std::string() : m.options.icon.name;
        p.textureWidth = m.textureWidth;
        p.textureHeight = m.textureHeight;
        p.plainPin = m.icon && m.icon->plain();
        p.alpha = m.options.alpha;
        p.anchor = m.anchor();
        p.infoWindowAnchor = m.options.infoWindowAnchor;
        p.title = m.options.title;
        p.snippet = m.options.snippet;
        p.draggable = m.options.draggable;
        p.flat = m.options.flat;
        p.zIndex = m.options.zIndex;
        p.visible = m.options.visible;
        p.drawable = m.drawable;
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<MapViewProbe::Circle> MapViewProbe::Circles(const MapView& a_view) {
    std::vector<Circle> out;
    // Filled by position, so the order must follow the fields of Circle.
    for (const auto& c : a_view.m_circles) out.push_back({c.id, c.options, c.drawable});
    return out;
}

std::optional<MapViewProbe::Window> MapViewProbe::OpenWindow(const MapView& a_view) {
    auto w = MapInfoWindow::Layout(a_view);
    if (!w) return std::nullopt;
    return Window{w->markerId, w->title, w->snippet};
}

MapViewProbe::Switches MapViewProbe::SwitchesOf(const MapView& a_view) {
    // All three are bools, so a swapped order would still compile and report the wrong switch.
    return {a_view.m_bMyLocation, a_view.m_bMyLocationButton, a_view.m_bRotateGestures};
}

MapRect MapViewProbe::Rect(const MapView& a_view) { return a_view.m_rect; }
bool MapViewProbe::Visible(const MapView& a_view) { return a_view.m_bVisible && !a_view.dismissed(); }

int MapViewProbe::Redraws(const MapView& a_view) {
    const MapCanvas* c = a_view.m_canvas.Get();
    // Falls back to 0 without a canvas, so differences between two readings mean something only
    // while the canvas lives.
    return c ? c->redrawCount() : 0;
}

bool MapViewProbe::Settled(const MapView& a_view) {
    const MapCanvas* c = a_view.m_canvas.Get();
    // False without a canvas, so a wait for this needs its own limit.
    return c && c->settled();
}

int MapViewProbe::MarkersDrawn(const MapView& a_view) {
    const MapCanvas* c = a_view.m_canvas.Get();
    return c ? c->markersDrawn() : 0;
}

int MapViewProbe::GridRebuilds(const MapView& a_view) { return a_view.m_markers.gridRebuilds(); }

engine::Object* MapViewProbe::Root(const MapView& a_view) { return a_view.m_root.Get(); }

void MapViewProbe::PixelOf(const MapView& a_view, LatLng a_at, double& a_x, double& a_y) {
    // Gives the pixels that TapAt takes, valid until the camera or rectangle changes.
    a_view.Viewport().ToPixel(MapProjection::Project(a_at), a_x, a_y);
}

}  // namespace vesko::phone
