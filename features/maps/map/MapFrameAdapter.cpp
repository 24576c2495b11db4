/*
 * Converts UI geometry, camera settings and marker settings into the types the phone map view
 * takes. The rectangle conversion and both option builders are static and read no MapFrame state,
 * while CenterCamera and AddMarker go through _map and do nothing without it.
 */
#include <cmath>
#include <utility>

#include "app/device/native/NativeManager.h"
#include "features/maps/map/MapFrame.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/phone/map/MapView.h"

namespace vesko {

using phone::LatLng;

phone::MapRect MapFrame::RectTransformToScreenSpace(const engine::RectTransform& a_rect, int a_nScreenHeight,
                                                    int a_nStatusBarHeight) {
    const engine::Affine2 world = a_rect.LocalToWorld();
    // The length of each transformed axis is its scale, so a rotated rectangle still yields its
    // full size.
    const float scaleX = std::hypot(world.a, world.b);
    const float scaleY = std::hypot(world.c, world.d);
    const engine::Vec2 size = a_rect.size();
    const float width = size.x * scaleX;
    const float height = size.y * scaleY;
    const engine::Vec3 at = a_rect.position();
    const engine::Vec2 pivot = a_rect.pivot();
    const float left = at.x - width * pivot.x;
    // UI y grows upwards and screen y downwards, hence the flip; 1 - pivot.y is the share of the
    // height above the pivot. With a screen height of 2000, y 1000, height 800 and pivot 0.5, top
    // is 2000 - 1000 - 400 = 600, and a status bar of 60 makes rect.y 660.
    const float top = static_cast<float>(a_nScreenHeight) - at.y - height * (1 - pivot.y);
    phone::MapRect rect;
    rect.x = static_cast<int>(std::ceil(left));
    rect.y = static_cast<int>(std::ceil(top)) + a_nStatusBarHeight;
    rect.width = static_cast<int>(std::lround(width));
    rect.height = static_cast<int>(std::lround(height));
    return rect;
}

phone::MapRect MapFrame::RectTransformToScreenSpace(const engine::RectTransform& a_rect) {
    const engine::Engine* eng = engine::Engine::current();
    return RectTransformToScreenSpace(a_rect, eng ? eng->screen().height : 0,
                                      NativeManager::GetStatusBarHeight());
}

phone::MapViewOptions MapFrame::CreateMapViewOptions(LatLng a_target, float a_fZoom,
                                                     engine::Object* a_owner) {
    phone::MapViewOptions options;
    options.mapType = "normal";
    options.camera.target = a_target;
    options.camera.zoom = a_fZoom;
    options.camera.tilt = 0;
    options.camera.bearing = 0;
    options.owner = a_owner;
    return options;
}

phone::MarkerOptions MapFrame::NewMarkerOptions(LatLng a_position, std::string a_strTitle,
                                                std::string a_strSnippet, phone::MarkerIcon a_icon,
                                                float a_fAlpha, float a_fZIndex) {
    phone::MarkerOptions options;
    options.position = a_position;
    options.icon = std::move(a_icon);
    options.alpha = a_fAlpha;
    options.anchor = phone::IconAnchor{0.5f, 0.5f};
    options.infoWindowAnchor = phone::IconAnchor{0.5f, 0.5f};
    options.draggable = false;
    options.flat = true;
    options.snippet = std::move(a_strSnippet);
    options.title = std::move(a_strTitle);
    options.visible = true;
    options.zIndex = a_fZIndex;
    return options;
}

void MapFrame::CenterCamera(LatLng a_at) {
    // Passes m_fInitZoom, so centring also returns the camera to the starting zoom, whatever zoom
    // the user had chosen.
    if (_map) _map->MoveCamera(a_at, m_fInitZoom);
}

std::string MapFrame::AddMarker(const phone::MarkerOptions& a_options) {
    // Callers must check for an empty id before using it as a key in m_dataMarker.
    return _map ? _map->AddMarker(a_options) : std::string();
}

}  // namespace vesko
