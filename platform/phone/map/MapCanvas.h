#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/engine/media/Color.h"
#include "platform/engine/ui/DevicePicture.h"
#include "platform/engine/ui/EventHandlers.h"
#include "platform/engine/ui/PaintedGraphic.h"
#include "platform/phone/map/MapIconCompositor.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_matrix cairo_matrix_t;

namespace vesko::engine {
class Texture2D;
}

namespace vesko::phone {

class MapBaseLayer;
struct MapMarker;
class MapView;
class MapViewport;

// The scene side of a map view: draws the view into the frame like any graphic (so read-backs and captures
// include it), turns pointer events into gestures and taps, and runs the view's frame work. It keeps its
// picture and draws it again only after a change.
class MapCanvas : public engine::PaintedGraphic,
                  public engine::BeginDragHandler,
                  public engine::DragHandler,
                  public engine::EndDragHandler,
                  public engine::ScrollHandler,
                  public engine::PointerClickHandler {
public:
    static constexpr engine::Color32 kSea{170, 200, 225, 255};
    static constexpr int kButtonSize = 96;
    static constexpr int kButtonMargin = 24;
    static constexpr double kDoubleTapSeconds = 0.3;
    static constexpr double kDoubleTapSlop = 40;  // pixels
    static constexpr int kSceneMargin = 160;      // device pixels kept around the view for pans
    static constexpr double kMaxBaseStretch = 2;  // of the kept base layer in the frames of a zoom
    // The kept base layer's margin, of the view's size on each side: enough for half a level out.
    static constexpr double kBaseMargin = 0.21;
    static constexpr int kBaseBandRows = 128;

    MapCanvas() = default;
    // A copy (a layout capture copies the screen under it) belongs to no view and draws nothing; its pictures
    // and tiles stay with the original.
    MapCanvas(const MapCanvas& a_other) : engine::PaintedGraphic(a_other) {}
    ~MapCanvas() override;

    void Attach(std::weak_ptr<MapView> a_view) { m_view = std::move(a_view); }
    void MarkDirty();
    // A marker was added or restacked, nothing else changed: only its box is drawn again, in the kept
    // picture and on the screen.
    void MarkerChanged(const MapView& a_view, const MapMarker& a_marker);
    int redrawCount() const { return m_nRedraws; }
    // The base layer is drawn and nothing is left to draw: no change waits for a frame, and no drawing asked
    // for another.
    bool settled() const { return m_base && !m_bRedrawNext && !m_bDirty && !m_bMarkersDirty; }
    // Markers drawn into the scene picture since the canvas was made.
    int markersDrawn() const { return m_nMarkersDrawn; }

    // The tile slot's cache: what a source answered, by z/x/y.
    void StoreTile(int a_z, int a_x, int a_y, std::shared_ptr<const engine::Texture2D> a_texture);
    void ClearTiles();

    void Update() override;
    void Paint(cairo_t* a_cr, engine::Rect a_rect, engine::Color a_color) const override;
    // The picture is opaque land and sea wherever the view shows.
    bool CoversRect() const override;
    bool IsRaycastLocationValid(engine::Vec2 a_screen) const override;
    void OnBeginDrag(engine::PointerEventData& a_data) override;
    void OnDrag(engine::PointerEventData& a_data) override;
    void OnEndDrag(engine::PointerEventData& a_data) override;
    void OnScroll(engine::PointerEventData& a_data) override;
    void OnPointerClick(engine::PointerEventData& a_data) override;

    // Draws the whole view into a context in the rectangle's pixels (top-left, y down).
    void Draw(cairo_t* a_cr, const MapView& a_view) const;

private:
    // The kept picture copied onto the context where that is a plain copy of whole pixels.
    bool CopyPicture(cairo_t* a_cr, engine::Rect a_rect, engine::Vec2 a_scale) const;
    // The kept picture brought up to date where only markers were added or restacked since it was drawn:
    // the scene picture's box of them copied into it. False when the picture must be drawn in full (the
    // scene picture stale, or an overlay over the box).
    bool UpdateMarkerBox(const MapView& a_view) const;
    // The rectangle's pixels of a screen point.
    void ToMap(engine::Vec2 a_screen, double& a_x, double& a_y) const;
    // What lies under the overlays (sea, base layer, tiles, graticule, circles, markers), copied at whole
    // device pixels from a picture of the view and a margin around it, so that a pan only copies; drawn
    // again when the scene, the zoom or the scale changed or the view left it.
    void DrawScene(cairo_t* a_cr, const MapView& a_view, const MapViewport& a_vp) const;
    // Where the view lies for the scene picture: device pixels per rectangle pixel, where its corner lies on
    // the context's target, and its upper-left corner in device pixels of the whole world at its zoom and
    // that scale, with its size in device pixels.
    struct ViewPixels {
        double kx = 1, ky = 1;
        double x0 = 0, y0 = 0;
        double left = 0, top = 0;
        int width = 0, height = 0;
    };
    static ViewPixels PixelsOf(const cairo_matrix_t& a_m, const MapViewport& a_vp);
    // The viewport of the whole scene picture, view and margin.
    MapViewport AroundScene(const MapViewport& a_vp, const ViewPixels& a_at) const;
    // The kept base layer scaled to a new zoom, when it covers the view and is not stretched too far.
    bool DrawScaledBase(cairo_t* a_cr, const MapViewport& a_vp, double a_kx, double a_ky) const;
    // Whole device pixels of a picture.
    struct PixelBox {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // [x0, x1) x [y0, y1)
        bool empty() const { return x0 >= x1 || y0 >= y1; }
        int64_t area() const { return empty() ? 0 : int64_t{x1 - x0} * (y1 - y0); }
    };
    // Whether the scene picture must be drawn in full: the zoom, the scale, the layer, the scene or the tiles
    // changed, the view left it, or markers changed where that cannot be bounded. Otherwise the box of the
    // markers that changed, or whether they only went on top.
    bool SceneStale(const MapView& a_view, const MapViewport& a_vp, const ViewPixels& a_at, PixelBox& a_box,
                    bool& a_bOnTop) const;
    // The scene picture, and the picture of what lies under its markers, drawn in full around the view.
    void DrawWholeScene(const MapView& a_view, const MapViewport& a_vp, const ViewPixels& a_at) const;
    // The base layer alone is kept too, with a wider margin, for the frames of a zoom out: drawn again when
    // it does not cover the scene picture at its zoom and scale.
    void KeepBase(const MapViewport& a_vp, const ViewPixels& a_at) const;
    // Markers added or restacked over the kept scene picture: drawn over it, or their box drawn again.
    void DrawChangedMarkers(const MapView& a_view, const MapViewport& a_vp, const ViewPixels& a_at,
                            const PixelBox& a_box, bool a_bOnTop) const;
    // The view's part of the scene picture, copied at whole device pixels.
    void ShowScene(cairo_t* a_cr, const ViewPixels& a_at) const;
    void DrawContent(cairo_t* a_cr, const MapView& a_view, const MapViewport& a_vp) const;
    // What lies under the markers: tiles, graticule, circles.
    void DrawGround(cairo_t* a_cr, const MapView& a_view, const MapViewport& a_vp) const;
    // The markers from that place of the drawing order on; with a box, only their pixels in it.
    void DrawMarkers(cairo_t* a_cr, const MapView& a_view, const MapViewport& a_vp, size_t a_first,
                     const PixelBox* a_box = nullptr) const;
    // After markers were added or restacked over a kept scene picture: what of it must be drawn again, as
    // the box of the markers whose place in the drawing order changed. False when that cannot be bounded
    // (the order of the earlier markers among themselves changed with no list of the ones that moved).
    bool ChangedMarkers(const MapView& a_view, const MapViewport& a_around, PixelBox& a_box,
                        bool& a_bOnTop) const;
    // The scene picture's pixels in the box drawn again: the ground copied, the markers reaching into it
    // drawn over it.
    void RedrawBox(const MapView& a_view, const MapViewport& a_around, const PixelBox& a_box) const;
    // A rectangle of device pixels copied from another picture (at that offset), as rows where it can.
    void CopyWhole(cairo_t* a_cr, cairo_surface_t* a_from, double a_dFromX, double a_dFromY, int a_x, int a_y,
                   int a_nWidth, int a_nHeight) const;
    // Where the overlays may put pixels, in the rectangle's pixels (top-left, y down).
    static std::vector<engine::Rect> OverlayBounds(const MapView& a_view, const MapViewport& a_vp);
    // The location dot, the information window, the my-location button and the scale bar.
    void DrawOverlays(cairo_t* a_cr, const MapView& a_view, const MapViewport& a_vp) const;
    void DrawTiles(cairo_t* a_cr, const MapView& a_view, const MapViewport& a_vp) const;
    void UpdatePinch();

    std::weak_ptr<MapView> m_view;
    mutable bool m_bDirty = true;
    // Markers were added or restacked since the picture was drawn.
    mutable bool m_bMarkersDirty = false;
    // The scale of the last drawing, whose sign tells which corner of the rectangle the picture's first
    // row and column lie at; zero before it.
    mutable engine::Vec2 m_lastScale{};
    mutable bool m_bRedrawNext = false;
    mutable int m_nRedraws = 0;
    mutable int m_nMarkersDrawn = 0;
    // Opaque: the map covers its rectangle with land and sea.
    mutable engine::DevicePicture m_picture{true};
    mutable std::shared_ptr<const MapBaseLayer> m_base;
    mutable bool m_bBaseAsked = false;
    struct SurfaceRelease {
        void operator()(cairo_surface_t* a_surface) const;
    };
    using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
    // The kept surface when it has the size, else a new one.
    static SurfacePtr Picture(SurfacePtr a_kept, int a_nWidth, int a_nHeight);
    struct ScenePicture {
        SurfacePtr surface;
        double zoom = -1, scaleX = 0, scaleY = 0;
        const MapBaseLayer* layer = nullptr;
        int sceneVersion = -1, tileVersion = -1;
        size_t markers = 0;      // of the view's markers, the first this many in adding order are in it
        std::vector<int> order;  // their drawing order then
        // Its upper-left corner in device pixels of the whole world at that zoom and scale.
        double left = 0, top = 0;
        int width = 0, height = 0;
    };
    mutable ScenePicture m_scene;
    // The scene picture without its markers, drawn with it in full.
    mutable SurfacePtr m_ground;
    // The base layer (sea, land, lines) of the last scene drawn in full.
    mutable ScenePicture m_basePicture;
    mutable double m_dLastZoom = -1;
    mutable MapIconCompositor m_compositor;
    int m_nTileVersion = 0;

    struct Tile {
        std::shared_ptr<const engine::Texture2D> texture;
        cairo_surface_t* surface = nullptr;
        bool asked = false;
    };
    mutable std::map<std::tuple<int, int, int>, Tile> m_tiles;

    double m_dLastClick = -1;
    double m_lastClickX = 0, m_lastClickY = 0;
    bool m_bPinching = false;
    float m_fPinchDistance = 0;
    engine::Vec2 m_pinchMiddle{};
};

}  // namespace vesko::phone
