#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/phone/map/MapMarkers.h"
#include "platform/phone/map/MapProjection.h"
#include "platform/phone/map/MapTileSource.h"
#include "platform/phone/map/MapTypes.h"

namespace vesko::engine {
class Object;
class Engine;
}  // namespace vesko::engine

namespace vesko::phone {

class MapCanvas;
class MapViewProbe;

// A map laid over a screen: our own canvas of the spherical Web Mercator world, drawn over a packaged base
// layer (land, sea, coastlines, borders), with circles, markers and their information windows. It lives in a
// canvas of its own just above the screen that made it (and so below popups, toasts and overlays), is
// destroyed with that screen at the latest, and tells its listeners of everything at the next frame, on the
// main thread, never inside the call that caused it.
//
// The handle stays valid after Dismiss (or after its screen went): every call then does nothing and logs
// once. Main thread only.
class MapView : public std::enable_shared_from_this<MapView> {
public:
    using ReadyCallback = std::function<void(MapView&)>;
    using OrientationListener = std::function<void()>;
    using MoveStartedListener = std::function<void(CameraMoveReason)>;
    using IdleListener = std::function<void()>;
    // Answers true when it consumed the tap; otherwise the view centres the marker and opens its window.
    using MarkerClickListener = std::function<bool(const std::string& a_strMarkerId)>;
    using InfoWindowClickListener = std::function<void(const std::string& a_strMarkerId)>;

    static constexpr double kWheelIdleSeconds = 0.3;
    static constexpr double kWheelZoomStep = 0.5;
    static constexpr double kDoubleTapSeconds = 0.25;
    static constexpr float kDefaultAnimationMs = 400;
    static constexpr engine::Color32 kDefaultCircleFill{30, 110, 220, 40};

    // Ready runs at the next frame with the view laid out in the rectangle (screen pixels from the top-left).
    // A map type other than "normal" is drawn as normal, with a log line.
    static std::shared_ptr<MapView> Create(MapViewOptions a_options, MapRect a_rect, ReadyCallback a_onReady);
    ~MapView();
    MapView(const MapView&) = delete;
    MapView& operator=(const MapView&) = delete;

    // Placement and life.
    void SetRect(MapRect a_rect);
    MapRect rect() const { return m_rect; }
    void SetVisible(bool a_bVisible);
    bool visible() const { return m_bVisible; }
    void Dismiss();
    bool dismissed() const;

    // Switches.
    void SetMyLocationEnabled(bool a_bOn);
    void SetMyLocationButtonEnabled(bool a_bOn);
    // Recorded only: the view never rotates (bearing stays 0).
    void SetRotateGesturesEnabled(bool a_bOn);

    // Camera: target clamped to the projection's latitudes, zoom to 3..20.
    void MoveCamera(LatLng a_target, float a_fZoom);
    void AnimateCamera(LatLng a_target, float a_fZoom, float a_fMilliseconds = kDefaultAnimationMs);
    CameraPosition Camera() const;
    // None before the first layout, for an empty rectangle and after dismissal.
    std::optional<LatLngBounds> VisibleRegion() const;

    // Circles and markers. A marker id is "m1", "m2", ... in adding order; circles are "c1", "c2", ...
    std::string AddCircle(const CircleOptions& a_options);
    std::string AddMarker(const MarkerOptions& a_options);
    void SetPosition(const std::string& a_strId, LatLng a_at);
    void SetTitle(const std::string& a_strId, std::string a_strTitle);
    void SetSnippet(const std::string& a_strId, std::string a_strSnippet);
    void SetIcon(const std::string& a_strId, const std::string& a_strFileName);
    void SetZIndex(const std::string& a_strId, float a_fZIndex);
    void SetMarkerVisible(const std::string& a_strId, bool a_bVisible);
    // Empty when the view has no such marker.
    std::optional<LatLng> MarkerPosition(const std::string& a_strId) const;
    std::string MarkerTitle(const std::string& a_strId) const;
    void ShowInfoWindow(const std::string& a_strId);
    void HideInfoWindow();

    // The tile slot: nothing is fetched unless a source is set.
    void SetTileSource(std::shared_ptr<MapTileSource> a_source);

    // Listeners (one each; setting replaces).
    void SetOnOrientationChanged(OrientationListener a_fn) { m_onOrientation = std::move(a_fn); }
    void SetOnCameraMoveStarted(MoveStartedListener a_fn) { m_onMoveStarted = std::move(a_fn); }
    void SetOnCameraIdle(IdleListener a_fn) { m_onIdle = std::move(a_fn); }
    void SetOnMarkerClick(MarkerClickListener a_fn) { m_onMarkerClick = std::move(a_fn); }
    void SetOnInfoWindowClick(InfoWindowClickListener a_fn) { m_onInfoWindowClick = std::move(a_fn); }

private:
    friend class MapCanvas;
    friend class MapInfoWindow;
    friend class MapViewProbe;
    struct PassKey {
        explicit PassKey() = default;
    };

public:
    MapView(PassKey, MapViewOptions a_options);

private:
    struct Circle {
        std::string id;
        CircleOptions options;
        bool drawable = true;
    };
    struct Animation {
        WorldPoint from, to;
        double fromZoom = 0, toZoom = 0;
        double start = 0, seconds = 0;
        std::optional<LatLng> exact;
    };
    enum class Motion { None, Gesture, Wheel, Animation };

    // Answers false (and logs once) when the view can take no more calls.
    bool Alive(const char* a_strCall) const;
    void LogOnce(const std::string& a_strCause, const std::string& a_strLine) const;
    void Build();
    void Place();
    // a_bScene: what lies under the overlays changed (not only the camera, the window or the switches).
    void Changed(bool a_bScene = true);
    void Queue(std::function<void()> a_event);

    // Frame work, from the canvas's update.
    void Tick(double a_dNow);
    void Deliver();

    // Camera changes of every kind end here.
    // The exact target is kept when one was given, so that Camera() answers what was asked.
    void SetCameraNow(WorldPoint a_centre, double a_dZoom, std::optional<LatLng> a_exact = std::nullopt);
    void BeginMotion(Motion a_motion, CameraMoveReason a_reason);
    void EndMotion();
    void StartAnimation(WorldPoint a_to, double a_dZoom, double a_dSeconds, CameraMoveReason a_reason,
                        std::optional<LatLng> a_exact = std::nullopt);
    MapViewport Viewport() const;

    // Input from the canvas, in the rectangle's pixels (top-left, y down).
    // A one-finger drag: from a draggable marker under the press it moves that marker, otherwise it pans.
    void DragBegin(double a_x, double a_y);
    void DragBy(double a_dx, double a_dy);
    void DragEnd();
    void GestureBegin();
    void GesturePan(double a_dx, double a_dy);
    void GestureZoomAbout(double a_x, double a_y, double a_dZoomDelta);
    void GestureEnd();
    void WheelStep(double a_x, double a_y, double a_dSteps, double a_dNow);
    void Tap(double a_x, double a_y);
    void DoubleTap(double a_x, double a_y);
    // The default of a tap on a marker not consumed by the listener.
    void CentreAndOpen(const std::string& a_strId);

    MapMarker* Find(const std::string& a_strId, const char* a_strCall);
    const MapMarker* FindQuiet(const std::string& a_strId) const;

    MapViewOptions m_options;
    MapRect m_rect{};
    bool m_bLaidOut = false;
    bool m_bVisible = true;
    bool m_bDismissed = false;
    bool m_bMyLocation = false;
    bool m_bMyLocationButton = false;
    bool m_bRotateGestures = true;
    std::optional<LatLng> m_lastFix;  // as last drawn

    WorldPoint m_centre{};
    double m_dZoom = 14;
    LatLng m_target{};
    CameraPosition m_camera;  // tilt and bearing as given

    std::vector<Circle> m_circles;
    int m_nCircleSeq = 0;
    MapMarkers m_markers;
    std::string m_strOpenWindow;
    std::string m_strDragged;  // the marker a drag moves

    Motion m_motion = Motion::None;
    double m_dLastWheel = 0;
    std::optional<Animation> m_animation;

    std::shared_ptr<MapTileSource> m_tiles;

    ReadyCallback m_onReady;
    OrientationListener m_onOrientation;
    MoveStartedListener m_onMoveStarted;
    IdleListener m_onIdle;
    MarkerClickListener m_onMarkerClick;
    InfoWindowClickListener m_onInfoWindowClick;
    std::deque<std::function<void()>> m_events;
    int m_nLastOrientation = -1;
    int m_nLastScreenWidth = -1;
    int m_nLastScreenHeight = -1;
    int m_nMarkerSeq = 0;
    int m_nSceneVersion = 0;
    MapIcons m_icons;

    engine::Ref<engine::Object> m_root;
    engine::Ref<MapCanvas> m_canvas;
    mutable std::set<std::string> m_logged;
};

}  // namespace vesko::phone
