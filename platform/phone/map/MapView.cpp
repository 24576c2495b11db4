/*
 * Runs an interactive map view: it keeps the camera, markers and circles, places its canvas on the
 * screen, and turns taps, drags and wheel steps into camera moves. The camera is written in
 * SetCameraNow, either at once or step by step from Tick while an animation is set. BeginMotion
 * and EndMotion bracket a move and queue its started and idle reports. Listeners run from Deliver,
 * not inside the call that caused the event, so a listener's own calls cannot re-enter another
 * listener. Changes reach the screen by marking the canvas dirty or by telling it which marker
 * changed.
 */
#include "platform/phone/map/MapView.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/GraphicRaycaster.h"
#include "platform/engine/ui/Input.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/phone/map/MapBaseLayer.h"
#include "platform/phone/map/MapCanvas.h"
#include "platform/phone/map/MapInfoWindow.h"
#include "platform/phone/map/MapLocationSource.h"

namespace vesko::phone {

namespace {

// StartAnimation stamps its start with this, and Tick subtracts that from the time it is given, so
// both must be on the same clock.
double Now() {
    const engine::Engine* e = engine::Engine::current();
    return e ? e->time() : 0;
}

// Wider than what Project can place: latitude 88 passes here and is then drawn at the clamped
// limit, while 95 is refused.
bool InRange(LatLng a_at) { return a_at.finite() && std::fabs(a_at.lat) <= 90 && std::fabs(a_at.lng) <= 180; }

// Eases in and out: the speed is zero at both ends. 0.25 gives 0.15625, 0.5 gives 0.5 and 1 gives
// 1.
double Smooth(double a_t) { return a_t * a_t * (3 - 2 * a_t); }

// Only y is limited, to the world's top and bottom edges; x is left free, so the centre may lie
// past longitude 180. The limits come from Project itself and so match its rounding.
WorldPoint ClampWorld(WorldPoint a_at) {
    static const double top = MapProjection::Project({MapProjection::kMaxLatitude, 0}).y;
    static const double bottom = MapProjection::Project({-MapProjection::kMaxLatitude, 0}).y;
    return {a_at.x, std::clamp(a_at.y, top, bottom)};
}

}  // namespace

MapView::MapView(PassKey, MapViewOptions a_options) : m_options(std::move(a_options)) {
    if (m_options.mapType != "normal")
        LogOnce("type", "MapView: the map type \"" + m_options.mapType + "\" is drawn as \"normal\"");
    m_camera = m_options.camera;
    LatLng target = m_camera.target;
    if (!target.finite()) {
        LogOnce("camera", "MapView: a camera target that is not a number is read as 0, 0");
        target = {};
    }
    // Clamped before it is handed over as the exact target, so that the reported target agrees
    // with the projected centre.
    target.lat = MapProjection::ClampLatitude(target.lat);
    SetCameraNow(MapProjection::Project(target), MapProjection::ClampZoom(m_camera.zoom), target);
}

std::shared_ptr<MapView> MapView::Create(MapViewOptions a_options, MapRect a_rect, ReadyCallback a_onReady) {
    auto view = std::make_shared<MapView>(PassKey{}, std::move(a_options));
    view->m_onReady = std::move(a_onReady);
    view->m_rect = a_rect;
    if (a_rect.empty()) view->LogOnce("rect", "MapView: an empty rectangle draws nothing");
    // Not part of the constructor, because Build hands weak_from_this to the canvas, and that
    // works only once a shared_ptr owns the view.
    view->Build();
    // Ready is reported through the queue, so the caller already holds the view when its callback
    // runs. Until then VisibleRegion answers none.
    view->Queue([v = view.get()] {
        v->m_bLaidOut = true;
        if (v->m_onReady) v->m_onReady(*v);
    });
    return view;
}

MapView::~MapView() {
    if (engine::Object* root = m_root.Get()) engine::Object::Destroy(root);
}

void MapView::LogOnce(const std::string& a_strCause, const std::string& a_strLine) const {
    // The cause is the key, not the line: a marker out of range logs once per view, whether
    // AddMarker or SetPosition met it first.
    if (m_logged.insert(a_strCause).second) engine::Log::Warning(a_strLine);
}

// The view also counts as dismissed when its canvas is gone without a Dismiss, as when the object
// tree around it was destroyed.
bool MapView::dismissed() const { return m_bDismissed || !m_canvas.Get(); }

bool MapView::Alive(const char* a_strCall) const {
    if (!dismissed()) return true;
    // One cause for every call name, so a dismissed view logs a single line, naming the first late
    // call.
    LogOnce("dismissed",
            std::string("MapView: ") + a_strCall + " and every later call on a dismissed view are ignored");
    return false;
}

// Picks where the view hangs and how it sorts. An owner inside a canvas puts the view beside that
// root canvas; an owner outside one becomes the parent and lends the sorting of the first canvas
// found beneath it; without an owner the view is a root with order 0 on the default layer.
void MapView::Build() {
    engine::Object* parent = nullptr;
    engine::Object* after = nullptr;
    int32_t order = 0;
    std::string layer = "Default";
    if (engine::Object* owner = m_options.owner) {
        if (engine::Canvas* c = engine::Canvas::Of(*owner)) {
            // Inside a canvas: beside that screen's root canvas, right after it.
            engine::Canvas* root = c->rootCanvas();
            order = root->sortingOrder();
            layer = root->sortingLayerName();
            after = &root->object();
            parent = after->parent();
        } else {
            if (engine::Canvas* c = owner->GetComponentInChildren<engine::Canvas>()) {
                order = c->rootCanvas()->sortingOrder();
                layer = c->rootCanvas()->sortingLayerName();
            }
            parent = owner;
        }
    }
    engine::Object* root = engine::Object::Create("MapView", parent);
    // A sibling index means something only among children of the same parent in the same scene, so
    // it is set only when both match.
    if (after && after->parent() == root->parent() && after->scene() == root->scene())
        root->SetSiblingIndex(after->GetSiblingIndex() + 1);
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->SetSortingLayerName(layer);
    canvas->SetSortingOrder(order);
    root->AddComponent<engine::GraphicRaycaster>();
    engine::Object* map = engine::Object::Create("Map", root);
    engine::RectTransform::Ensure(*map);
    auto* mc = map->AddComponent<MapCanvas>();
    mc->Attach(weak_from_this());
    m_root.Reset(root);
    m_canvas.Reset(mc);
    if (engine::Input* input = engine::Input::Current()) input->SetMultiTouchEnabled(true);
    if (const engine::Engine* e = engine::Engine::current()) {
        // The worker starts reading the base layer now, so that it is usually there for the first frame.
        MapBaseLayer::Shared(e->resources());
        // Recorded now so that the first Tick does not take the starting orientation and size for
        // a change.
        m_nLastOrientation = static_cast<int>(e->screen().orientation);
        m_nLastScreenWidth = e->screen().width;
        m_nLastScreenHeight = e->screen().height;
    }
    Place();
}

void MapView::Place() {
    MapCanvas* mc = m_canvas.Get();
    const engine::Engine* e = engine::Engine::current();
    if (!mc || !e) return;
    const float w = static_cast<float>(std::max(0, m_rect.width)),
                h = static_cast<float>(std::max(0, m_rect.height));
    const float screenHeight = static_cast<float>(e->screen().height);
    // The rectangle counts y down from the screen's top, the transform up from its bottom. On a
    // screen 2400 high, y 200 and height 600 put the lower edge at 1600.
    engine::RectTransform::Ensure(mc->object())
        ->Set({0, 0}, {0, 0}, {0, 0}, {static_cast<float>(m_rect.x), screenHeight - m_rect.y - h}, {w, h});
    Changed();
}

void MapView::Changed(bool a_bScene) {
    // The version counts changes to what the map holds or how it is placed. Camera moves, the
    // information window and the location dot pass false: they need a new frame but leave the
    // version as it is.
    if (a_bScene) ++m_nSceneVersion;
    if (MapCanvas* mc = m_canvas.Get()) mc->MarkDirty();
}

void MapView::Queue(std::function<void()> a_event) { m_events.push_back(std::move(a_event)); }

void MapView::Deliver() {
    // Only what was queued before this frame's delivery: a listener's own calls report at the next one.
    std::deque<std::function<void()>> events;
    events.swap(m_events);
    for (auto& e : events) {
        // Checked before each event, because a listener may call Dismiss, which clears m_events
        // but not the batch already swapped out.
        if (m_bDismissed) return;
        e();
    }
}

// Advances what depends on time or on the outside: screen size and orientation, the location fix,
// the running animation and the end of a wheel move. Events raised here wait in the queue for
// Deliver.
void MapView::Tick(double a_dNow) {
    if (m_bDismissed) return;
    if (const engine::Engine* e = engine::Engine::current()) {
        const int orientation = static_cast<int>(e->screen().orientation);
        if (e->screen().width != m_nLastScreenWidth || e->screen().height != m_nLastScreenHeight) {
            m_nLastScreenWidth = e->screen().width;
            m_nLastScreenHeight = e->screen().height;
            // The placement is computed from the screen's height, so the same rectangle needs a
            // new transform when the screen changes.
            Place();
        }
        if (orientation != m_nLastOrientation) {
            m_nLastOrientation = orientation;
            Queue([this] {
                if (m_onOrientation) m_onOrientation();
            });
        }
    }
    if (m_bMyLocation) {
        // A fix that arrives or moves later moves the dot, not the camera.
        const std::optional<LatLng> fix = MapLocationSource::CurrentFix();
        // Gaining or losing a fix counts as a change too. CurrentFix drops fixes that are not
        // finite, so a NaN, which is unequal to itself, cannot ask for a new frame at each tick.
        if (fix != m_lastFix) {
            m_lastFix = fix;
            Changed(false);
        }
    }
    if (m_animation) {
        const Animation& a = *m_animation;
        // A duration of zero finishes at the first tick, without a division. Started at 10 for 0.4
        // seconds, time 10.1 gives t 0.25 and k 0.15625; a zoom from 14 to 16 then stands at
        // 14.3125.
        const double t = a.seconds > 0 ? std::clamp((a_dNow - a.start) / a.seconds, 0.0, 1.0) : 1.0;
        const double k = Smooth(t);
        const WorldPoint at{a.from.x + (a.to.x - a.from.x) * k, a.from.y + (a.to.y - a.from.y) * k};
        const double zoom = a.fromZoom + (a.toZoom - a.fromZoom) * k;
        if (t >= 1) {
            // Copied out first, since the reset below destroys the animation that a refers to.
            const WorldPoint to = a.to;
            const double toZoom = a.toZoom;
            const std::optional<LatLng> exact = a.exact;
            m_animation.reset();
            // Lands on the stored end values instead of interpolated ones, and on the caller's own
            // coordinates when they were given.
            SetCameraNow(to, toZoom, exact);
            EndMotion();
        } else {
            SetCameraNow(at, zoom);
        }
    }
    // A wheel has no release to wait for, so its move ends once no step has come for the idle
    // time.
    if (m_motion == Motion::Wheel && a_dNow - m_dLastWheel >= kWheelIdleSeconds) EndMotion();
}

// Each camera change passes through here, which keeps m_centre, m_target, m_dZoom and m_camera in
// step. With a_exact the target is kept as given, sparing it the rounding of a trip through
// Project and Unproject; the caller must pass the point that a_centre was projected from.
void MapView::SetCameraNow(WorldPoint a_centre, double a_dZoom, std::optional<LatLng> a_exact) {
    m_centre = ClampWorld(a_centre);
    m_dZoom = MapProjection::ClampZoom(static_cast<float>(a_dZoom));
    m_target = a_exact ? *a_exact : MapProjection::Unproject(m_centre);
    m_camera.target = m_target;
    m_camera.zoom = static_cast<float>(m_dZoom);
    Changed(false);
}

void MapView::BeginMotion(Motion a_motion, CameraMoveReason a_reason) {
    // A new move cuts the one running; the cut one reports no idle of its own.
    m_animation.reset();
    m_motion = a_motion;
    // The listener is looked up at delivery, so one set or cleared in the meantime is respected.
    Queue([this, a_reason] {
        if (m_onMoveStarted) m_onMoveStarted(a_reason);
    });
}

void MapView::EndMotion() {
    // With no move running there is nothing to report, so a second end cannot send a second idle.
    if (m_motion == Motion::None) return;
    m_motion = Motion::None;
    Queue([this] {
        if (m_onIdle) m_onIdle();
    });
}

MapViewport MapView::Viewport() const {
    // A negative width or height is read as zero, as in Place.
    MapViewport vp(m_target, m_dZoom, std::max(0, m_rect.width), std::max(0, m_rect.height));
    return vp;
}

void MapView::StartAnimation(WorldPoint a_to, double a_dZoom, double a_dSeconds, CameraMoveReason a_reason,
                             std::optional<LatLng> a_exact) {
    const Motion motion = a_reason == CameraMoveReason::Gesture ? Motion::Gesture : Motion::Animation;
    BeginMotion(motion, a_reason);
    // The move runs as an animation even when a gesture caused it. GesturePan and GestureEnd,
    // which ask for Motion::Gesture, therefore leave it alone, and Tick ends it.
    m_motion = Motion::Animation;
    Animation a;
    a.from = m_centre;
    a.to = ClampWorld(a_to);
    a.fromZoom = m_dZoom;
    a.toZoom = MapProjection::ClampZoom(static_cast<float>(a_dZoom));
    a.start = Now();
    a.seconds = std::max(0.0, a_dSeconds);
    a.exact = a_exact;
    // Set after BeginMotion, which discards whatever animation is there.
    m_animation = a;
}

// Placement and life.

void MapView::SetRect(MapRect a_rect) {
    if (!Alive("SetRect") || a_rect == m_rect) return;
    if (a_rect.empty()) LogOnce("rect", "MapView: an empty rectangle draws nothing");
    m_rect = a_rect;
    Place();
}

void MapView::SetVisible(bool a_bVisible) {
    if (!Alive("SetVisible") || m_bVisible == a_bVisible) return;
    m_bVisible = a_bVisible;
    // A hidden view ignores pans, so the gesture is closed here and its idle reported; the
    // GestureEnd that follows finds no gesture and adds no second one. A running animation goes on
    // while hidden.
    if (!a_bVisible && m_motion == Motion::Gesture) EndMotion();
    Changed();
}

// Ends the view for good: waiting events are dropped and the listeners released, so nothing more
// is reported. Marker data stays, and MarkerPosition and MarkerTitle still answer from it.
void MapView::Dismiss() {
    if (!Alive("Dismiss")) return;
    m_bDismissed = true;
    m_events.clear();
    m_animation.reset();
    m_onReady = nullptr;
    m_onOrientation = nullptr;
    m_onMoveStarted = nullptr;
    m_onIdle = nullptr;
    m_onMarkerClick = nullptr;
    m_onInfoWindowClick = nullptr;
    if (engine::Object* root = m_root.Get()) engine::Object::Destroy(root);
}

// Switches.

void MapView::SetMyLocationEnabled(bool a_bOn) {
    if (!Alive("SetMyLocationEnabled") || m_bMyLocation == a_bOn) return;
    m_bMyLocation = a_bOn;
    Changed(false);
}

void MapView::SetMyLocationButtonEnabled(bool a_bOn) {
    if (!Alive("SetMyLocationButtonEnabled") || m_bMyLocationButton == a_bOn) return;
    m_bMyLocationButton = a_bOn;
    Changed(false);
}

void MapView::SetRotateGesturesEnabled(bool a_bOn) {
    if (Alive("SetRotateGesturesEnabled")) m_bRotateGestures = a_bOn;
}

// Camera.

void MapView::MoveCamera(LatLng a_target, float a_fZoom) {
    if (!Alive("MoveCamera")) return;
    if (!a_target.finite()) {
        engine::Log::Warning("MapView: MoveCamera to a target that is not a number is ignored");
        return;
    }
    // NaN means keep the current zoom here; passed on, ClampZoom would read it as the lowest.
    if (std::isnan(a_fZoom)) a_fZoom = static_cast<float>(m_dZoom);
    a_target.lat = MapProjection::ClampLatitude(a_target.lat);
    // A jump is reported like any other move: started and idle are both queued, in that order, and
    // arrive at the same delivery. It also cuts a running animation.
    BeginMotion(Motion::Animation, CameraMoveReason::Application);
    SetCameraNow(MapProjection::Project(a_target), a_fZoom, a_target);
    EndMotion();
}

void MapView::AnimateCamera(LatLng a_target, float a_fZoom, float a_fMilliseconds) {
    if (!Alive("AnimateCamera")) return;
    if (!a_target.finite()) {
        engine::Log::Warning("MapView: AnimateCamera to a target that is not a number is ignored");
        return;
    }
    if (std::isnan(a_fZoom)) a_fZoom = static_cast<float>(m_dZoom);
    // Milliseconds to seconds, 1500 to 1.5. A negative or non-finite duration becomes 0, and the
    // camera then arrives at the next Tick, not within this call.
    const double seconds = std::isfinite(a_fMilliseconds) ? std::max(0.f, a_fMilliseconds) / 1000.0 : 0.0;
    a_target.lat = MapProjection::ClampLatitude(a_target.lat);
    StartAnimation(MapProjection::Project(a_target), a_fZoom, seconds, CameraMoveReason::Application,
                   a_target);
}

CameraPosition MapView::Camera() const {
    // Called only for its log line: the last camera is answered even after dismissal.
    Alive("Camera");
    return m_camera;
}

std::optional<LatLngBounds> MapView::VisibleRegion() const {
    if (!Alive("VisibleRegion") || !m_bLaidOut || m_rect.empty()) return std::nullopt;
    return Viewport().Region();
}

// Circles and markers.

std::string MapView::AddCircle(const CircleOptions& a_options) {
    if (!Alive("AddCircle")) return {};
    Circle c;
    c.id = "c" + std::to_string(++m_nCircleSeq);
    c.options = a_options;
    // A bad circle still gets an id and a place in the list, so the caller sees no difference but
    // the log line.
    c.drawable =
        InRange(a_options.center) && std::isfinite(a_options.radiusMetres) && a_options.radiusMetres >= 0;
    if (!c.drawable) LogOnce("circle", "MapView: a circle with a bad centre or radius is kept but not drawn");
    if (!std::isfinite(c.options.strokeWidth) || c.options.strokeWidth < 0) c.options.strokeWidth = 0;
    m_circles.push_back(std::move(c));
    Changed();
    return m_circles.back().id;
}

std::string MapView::AddMarker(const MarkerOptions& a_options) {
    if (!Alive("AddMarker")) return {};
    const engine::Engine* e = engine::Engine::current();
    std::shared_ptr<const MapIconImage> icon;
    // The first source present wins: the picture made ahead, then the texture, then the file name,
    // and the plain icon when none is given.
    if (a_options.icon.prepared)
        icon = a_options.icon.prepared;
    else if (a_options.icon.texture)
        icon = m_icons.FromTexture(a_options.icon.texture.get());
    else if (!a_options.icon.name.empty())
        icon = m_icons.ByName(e ? &e->resources() : nullptr, a_options.icon.name);
    else
        icon = m_icons.Plain();
    MapMarker& m = m_markers.Add("m" + std::to_string(++m_nMarkerSeq), a_options, std::move(icon));
    if (a_options.icon.texture) {
        m.textureWidth = a_options.icon.texture->width();
        m.textureHeight = a_options.icon.texture->height();
    }
    if (!InRange(a_options.position)) {
        // Add tests only for finite numbers, so a latitude of 95 would count as drawable without
        // this.
        m.drawable = false;
        LogOnce("marker", "MapView: a marker with a position out of range is kept but not drawn");
    }
    if (!std::isfinite(m.options.alpha)) m.options.alpha = 1;
    // Comes after the finite check, because clamp would pass a NaN through.
    m.options.alpha = std::clamp(m.options.alpha, 0.f, 1.f);
    if (!std::isfinite(m.options.zIndex)) m.options.zIndex = 0;
    // The canvas finds where it lies in the drawing order and draws again only what it covers.
    if (MapCanvas* mc = m_canvas.Get()) mc->MarkerChanged(*this, m);
    return m.id;
}

// Answers null both for a dismissed view and for an unknown id, so callers need one check. The log
// key joins call and id: each unknown marker is named once per kind of call.
MapMarker* MapView::Find(const std::string& a_strId, const char* a_strCall) {
    if (!Alive(a_strCall)) return nullptr;
    MapMarker* m = m_markers.Find(a_strId);
    if (!m)
        LogOnce(std::string(a_strCall) + a_strId, std::string("MapView: ") + a_strCall +
                                                      " on an unknown marker \"" + a_strId + "\" is ignored");
    return m;
}

// For reads: it neither logs nor asks whether the view is dismissed.
const MapMarker* MapView::FindQuiet(const std::string& a_strId) const { return m_markers.Find(a_strId); }

void MapView::SetPosition(const std::string& a_strId, LatLng a_at) {
    MapMarker* m = Find(a_strId, "SetPosition");
    if (!m) return;
    m->options.position = a_at;
    m->drawable = InRange(a_at);
    // A position out of range hides the marker but is still stored, so MarkerPosition returns it.
    // A later position in range makes the marker drawable again.
    if (m->drawable)
        m->world = MapProjection::Project(a_at);
    else
        LogOnce("marker", "MapView: a marker with a position out of range is kept but not drawn");
    // The grid files markers by place; left as it is, hit tests would still find this one at its
    // old spot.
    m_markers.PlacesChanged();
    Changed();
}

void MapView::SetTitle(const std::string& a_strId, std::string a_strTitle) {
    if (MapMarker* m = Find(a_strId, "SetTitle")) {
        m->options.title = std::move(a_strTitle);
        // The title shows only in the information window, so nothing is redrawn unless this
        // marker's window is the open one.
        if (m_strOpenWindow == a_strId) Changed(false);
    }
}

void MapView::SetSnippet(const std::string& a_strId, std::string a_strSnippet) {
    if (MapMarker* m = Find(a_strId, "SetSnippet")) {
        m->options.snippet = std::move(a_strSnippet);
        if (m_strOpenWindow == a_strId) Changed(false);
    }
}

void MapView::SetIcon(const std::string& a_strId, const std::string& a_strFileName) {
    MapMarker* m = Find(a_strId, "SetIcon");
    if (!m) return;
    const engine::Engine* e = engine::Engine::current();
    m->icon = m_icons.ByName(e ? &e->resources() : nullptr, a_strFileName);
    m->options.icon = MarkerIcon::FromFile(a_strFileName);
    // These sizes describe a texture icon, which this marker no longer has.
    m->textureWidth = m->textureHeight = 0;
    m_markers.PlacesChanged();
    Changed();
}

void MapView::SetZIndex(const std::string& a_strId, float a_fZIndex) {
    MapMarker* m = Find(a_strId, "SetZIndex");
    const float zIndex = std::isfinite(a_fZIndex) ? a_fZIndex : 0;
    // The same z-index keeps the same drawing order: nothing to draw again.
    if (!m || m->options.zIndex == zIndex) return;
    m->options.zIndex = zIndex;
    // Only where the marker lies can the stacking show: the canvas draws that again, or nothing when the
    // drawing order stayed the same.
    m_markers.Restacked(m->seq);
    // Follows Restacked, which marks the order stale; before it, DrawOrder could still answer the
    // old order.
    if (MapCanvas* mc = m_canvas.Get()) mc->MarkerChanged(*this, *m);
}

void MapView::SetMarkerVisible(const std::string& a_strId, bool a_bVisible) {
    MapMarker* m = Find(a_strId, "SetMarkerVisible");
    if (!m || m->options.visible == a_bVisible) return;
    m->options.visible = a_bVisible;
    // The grid holds shown markers only, so a change of visibility makes it stale. The open
    // window's id is kept, and its window returns when the marker is shown again.
    m_markers.PlacesChanged();
    Changed();
}

std::optional<LatLng> MapView::MarkerPosition(const std::string& a_strId) const {
    const MapMarker* m = FindQuiet(a_strId);
    if (!m) return std::nullopt;
    return m->options.position;
}

std::string MapView::MarkerTitle(const std::string& a_strId) const {
    const MapMarker* m = FindQuiet(a_strId);
    return m ? m->options.title : std::string();
}

void MapView::ShowInfoWindow(const std::string& a_strId) {
    MapMarker* m = Find(a_strId, "ShowInfoWindow");
    if (!m) return;
    // A marker without texts opens nothing and leaves a window that is already open as it was.
    if (m->options.title.empty() && m->options.snippet.empty()) return;
    m_strOpenWindow = a_strId;
    Changed(false);
}

void MapView::HideInfoWindow() {
    if (!Alive("HideInfoWindow") || m_strOpenWindow.empty()) return;
    m_strOpenWindow.clear();
    Changed(false);
}

void MapView::SetTileSource(std::shared_ptr<MapTileSource> a_source) {
    if (!Alive("SetTileSource")) return;
    m_tiles = std::move(a_source);
    // Tiles from the previous source must not stay on under the new one.
    if (MapCanvas* mc = m_canvas.Get()) mc->ClearTiles();
    Changed();
}

// Input.

void MapView::DragBegin(double a_x, double a_y) {
    m_strDragged.clear();
    if (m_bDismissed || !m_bVisible) return;
    // Only the topmost marker is asked: a fixed marker lying over a draggable one makes the drag a
    // pan.
    if (const MapMarker* m = m_markers.HitTest(Viewport(), a_x, a_y); m && m->options.draggable) {
        m_strDragged = m->id;
        return;
    }
    GestureBegin();
}

void MapView::DragBy(double a_dx, double a_dy) {
    if (m_strDragged.empty()) {
        GesturePan(a_dx, a_dy);
        return;
    }
    MapMarker* m = m_markers.Find(m_strDragged);
    // If the marker was hidden during the drag, the movement is ignored; it does not turn into a
    // pan.
    if (m_bDismissed || !m_bVisible || !m || !m->shown()) return;
    // Pixels to world units: at zoom 4 the scale is 16, so a drag of 32 pixels moves the marker by
    // 2 units.
    const double s = MapProjection::Scale(m_dZoom);
    // Kept inside the world, so that the position stays one the view draws.
    const WorldPoint at = ClampWorld(
        {std::clamp(m->world.x + a_dx / s, 0.0, MapProjection::kWorldSize), m->world.y + a_dy / s});
    m->world = at;
    // Written back from the clamped point, so that MarkerPosition reports where the marker is
    // drawn.
    m->options.position = MapProjection::Unproject(at);
    m_markers.PlacesChanged();
    Changed();
}

void MapView::DragEnd() {
    // A marker drag began no camera move, so only a pan has one to end.
    if (m_strDragged.empty()) GestureEnd();
    m_strDragged.clear();
}

void MapView::GestureBegin() {
    if (m_bDismissed || !m_bVisible) return;
    // Repeated begins within one gesture report a single start. Any other running move is cut by
    // BeginMotion.
    if (m_motion != Motion::Gesture) BeginMotion(Motion::Gesture, CameraMoveReason::Gesture);
}

void MapView::GesturePan(double a_dx, double a_dy) {
    // If MoveCamera or an animation took over in the middle of a pan, the rest of the drag is
    // ignored until a new gesture begins.
    if (m_bDismissed || !m_bVisible || m_motion != Motion::Gesture) return;
    const double s = MapProjection::Scale(m_dZoom);
    // Subtracted, because the map follows the finger: dragging right moves the camera west.
    SetCameraNow({m_centre.x - a_dx / s, m_centre.y - a_dy / s}, m_dZoom);
}

void MapView::GestureZoomAbout(double a_x, double a_y, double a_dZoomDelta) {
    if (m_bDismissed || !m_bVisible || !std::isfinite(a_dZoomDelta)) return;
    const MapViewport vp = Viewport();
    const WorldPoint w = vp.ToWorld(a_x, a_y);
    const double zoom = MapProjection::ClampZoom(static_cast<float>(m_dZoom + a_dZoomDelta));
    const double s = MapProjection::Scale(zoom);
    // Solves ToWorld for the centre that keeps the world point w under the same pixel. In a view
    // 400 wide centred on x 128, pixel 300 at zoom 3 is 128 + 100 / 8 = 140.5; at zoom 4 the
    // centre becomes 140.5 - 100 / 16 = 134.25. At a zoom limit the scale, and with it the centre,
    // stays put.
    SetCameraNow({w.x - (a_x - vp.width() / 2) / s, w.y - (a_y - vp.height() / 2) / s}, zoom);
}

void MapView::GestureEnd() {
    if (m_motion == Motion::Gesture) EndMotion();
}

void MapView::WheelStep(double a_x, double a_y, double a_dSteps, double a_dNow) {
    if (m_bDismissed || !m_bVisible || !std::isfinite(a_dSteps)) return;
    // Steps that follow closely share one move, with one start and one idle. Begun here because
    // GestureZoomAbout starts no move itself.
    if (m_motion != Motion::Wheel) BeginMotion(Motion::Wheel, CameraMoveReason::Gesture);
    m_dLastWheel = a_dNow;
    GestureZoomAbout(a_x, a_y, a_dSteps * kWheelZoomStep);
}

// The first thing hit takes the tap: the my-location button, the open window, a marker, then the
// bare map, where a tap closes the open window.
void MapView::Tap(double a_x, double a_y) {
    if (m_bDismissed || !m_bVisible) return;
    if (m_bMyLocationButton &&
        MapInfoWindow::MyLocationButton(*this).Contains({static_cast<float>(a_x), static_cast<float>(a_y)})) {
        if (auto fix = MapLocationSource::CurrentFix())
            StartAnimation(MapProjection::Project(*fix), m_dZoom, kDefaultAnimationMs / 1000.0,
                           CameraMoveReason::ViewAnimation, *fix);
        else
            engine::Log::Info("MapView: no location fix yet; the my-location button does nothing");
        return;
    }
    if (auto window = MapInfoWindow::Layout(*this); window && window->Contains(a_x, a_y)) {
        // The id is copied into the event, as the window laid out here is gone by the time the
        // event runs.
        Queue([this, id = window->markerId] {
            if (m_onInfoWindowClick) m_onInfoWindowClick(id);
        });
        return;
    }
    if (const MapMarker* m = m_markers.HitTest(Viewport(), a_x, a_y)) {
        Queue([this, id = m->id] {
            // A listener that returns true replaces the default of centring and opening. It may
            // also have dismissed the view, hence the second check.
            const bool consumed = m_onMarkerClick && m_onMarkerClick(id);
            if (!consumed && !m_bDismissed) CentreAndOpen(id);
        });
        return;
    }
    if (!m_strOpenWindow.empty()) {
        m_strOpenWindow.clear();
        Changed(false);
    }
}

void MapView::DoubleTap(double a_x, double a_y) {
    if (m_bDismissed || !m_bVisible) return;
    // The same targets that Tap serves, so that a double tap on one of them acts as a tap instead
    // of zooming the map.
    const bool onSomething =
        (m_bMyLocationButton && MapInfoWindow::MyLocationButton(*this).Contains(
                                    {static_cast<float>(a_x), static_cast<float>(a_y)})) ||
        m_markers.HitTest(Viewport(), a_x, a_y) != nullptr ||
        (MapInfoWindow::Layout(*this) && MapInfoWindow::Layout(*this)->Contains(a_x, a_y));
    if (onSomething) {
        Tap(a_x, a_y);
        return;
    }
    // The point under the finger stays put while the zoom grows by one.
    const MapViewport vp = Viewport();
    const WorldPoint w = vp.ToWorld(a_x, a_y);
    const double zoom = MapProjection::ClampZoom(static_cast<float>(m_dZoom + 1));
    const double s = MapProjection::Scale(zoom);
    // The same centre formula as in GestureZoomAbout, but reached through an animation, whose
    // in-between frames blend centre and zoom separately.
    StartAnimation({w.x - (a_x - vp.width() / 2) / s, w.y - (a_y - vp.height() / 2) / s}, zoom,
                   kDoubleTapSeconds, CameraMoveReason::Gesture);
}

void MapView::CentreAndOpen(const std::string& a_strId) {
    const MapMarker* m = m_markers.Find(a_strId);
    // Looked up anew, since this runs at delivery and the marker may have been hidden after the
    // tap.
    if (!m || !m->shown()) return;
    // Without texts the camera still moves to the marker, and a window open elsewhere stays open.
    if (!m->options.title.empty() || !m->options.snippet.empty()) m_strOpenWindow = a_strId;
    StartAnimation(m->world, m_dZoom, kDefaultAnimationMs / 1000.0, CameraMoveReason::ViewAnimation,
                   m->options.position);
    // StartAnimation does not mark the canvas dirty itself, so the window opened above asks for a
    // frame here.
    Changed(false);
}

}  // namespace vesko::phone
