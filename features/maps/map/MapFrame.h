#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/maps/map/MarkerLock.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"
#include "platform/engine/media/Color.h"
#include "platform/phone/map/MapTypes.h"

namespace vesko {

namespace engine {
class Object;
class RectTransform;
}  // namespace engine
namespace phone {
class MapView;
}  // namespace phone

// The frame every facility map screen shares: the start position (arguments, else the fix after a short
// wait, else the default), the native map view laid over the template's _MapFrame, its set-up when ready
// (my-location, no rotation, re-placement on orientation change, the distance circle), the re-query when the
// camera stops far enough from every earlier query point, the merge of reply rows by key, the marker pass
// under the marker lock with _CaptureArea shown, the information-window tap that opens a detail, and the
// map's visibility as the screen is covered, paused and closed. A map says what differs through the hooks
// below. Every callback does nothing once the screen is destroyed.
class MapFrame : public ScreenScript<HView> {
public:
    using RowPtr = HKeyValueDataNode::Ptr;
    using RowPreparer = std::function<void(HKeyValueDataNode& a_row)>;
    using ReplyCallback = std::function<void(std::string)>;

    static constexpr int kLocationWaits = 5;
    static constexpr double kLocationWaitSeconds = 0.2;
    static constexpr float kMarkerAlpha = 0.88f;
    // Rows a marker pass takes a frame: thousands of rows in one frame would hold it far past its budget.
    static constexpr int kMarkerRowsPerFrame = 400;
    // "#00006419" read as #RRGGBBAA.
    static constexpr engine::Color32 kCircleFill{0, 0, 100, 25};
    static constexpr const char* kFineLocation = "android.permission.ACCESS_FINE_LOCATION";

    // What a marker-tap listener does with the tap.
    enum class MarkerClick {
        None,     // no listener: the view centres the marker and opens its window
        Observe,  // the map hears the tap, and the view still centres and opens
        Consume,  // the map handles the tap alone
    };

    // A marker a row gets.
    struct MarkerSpec {
        phone::LatLng position;
        std::string title;
        std::string snippet;
        phone::MarkerIcon icon;
        float zIndex = 1;
    };

    // Template parts, found by their marks.
    engine::Ref<engine::RectTransform> _MapFrame;
    engine::Ref<engine::RectTransform> _CaptureArea;
    std::shared_ptr<phone::MapView> _map;

    std::optional<phone::LatLng> m_initLatLng;
    float m_fInitZoom = 14;
    // Every row received, keyed by the map's row key, in order of arrival.
    HKeyValueData m_data;
    // The same row objects by marker id.
    std::map<std::string, RowPtr> m_dataMarker;
    MarkerLock m_lockAddMarkers;
    // Camera targets at which a query went out.
    std::vector<phone::LatLng> m_ltLatLngList;

    void OnInit() override;
    bool OnBtnEscape() override;
    void OnBtnBack();

    // The steps, public for the maps built on the frame and for tests.
    engine::FrameTask OnInitData();
    void CreateMap();
    void OnMapReady();
    // Camera idle: a query unless the target lies within the re-query distance of a query point.
    void OnCameraIdle();
    void OnQuery(phone::LatLng a_point);
    void OnReply(phone::LatLng a_point, std::string a_strReply);
    void StartMarkerPass();
    void OnInfoWindowClick(const std::string& a_strMarkerId);
    bool destroyed() const { return m_bDestroyed; }
    int RunningPasses() const;
    // Queries due or sent whose replies have not been taken yet.
    int OpenQueries() const { return m_nOpenQueries; }

    // The re-query distance from the app value: a decimal reading of its text times the unit, 0 for a text
    // that is no finite, non-negative number.
    double DistanceMetres() const;
    // Whether a point lies strictly within a_dMetres of any query point.
    static bool NearAnyQueryPoint(const std::vector<phone::LatLng>& a_points, phone::LatLng a_at,
                                  double a_dMetres);

    // --- Map view adapter (MapFrameAdapter.cpp) ---
    // The rectangle's placement in screen pixels from the top-left corner: its size times its world scale,
    // its pivot-corrected corner ceiled, moved down by the status-bar height.
    static phone::MapRect RectTransformToScreenSpace(const engine::RectTransform& a_rect, int a_nScreenHeight,
                                                     int a_nStatusBarHeight);
    static phone::MapRect RectTransformToScreenSpace(const engine::RectTransform& a_rect);
    static phone::MapViewOptions CreateMapViewOptions(phone::LatLng a_target, float a_fZoom,
                                                      engine::Object* a_owner);
    static phone::MarkerOptions NewMarkerOptions(phone::LatLng a_position, std::string a_strTitle,
                                                 std::string a_strSnippet, phone::MarkerIcon a_icon,
                                                 float a_fAlpha = kMarkerAlpha, float a_fZIndex = 1);
    void CenterCamera(phone::LatLng a_at);
    // The new marker's id; "" without a map view.
    std::string AddMarker(const phone::MarkerOptions& a_options);
    // A reply's tree read on a worker, there each row of the member marked "0" and given to the preparer; as
    // HKeyValueData::FromJsonStringAsync, text that does not parse gives an empty tree (and a worker log).
    static engine::Task<HKeyValueData> ReadRowsAsync(std::string a_strJson, std::string a_strRowsMember,
                                                     RowPreparer a_prepare);
    // A row's position from two members, none when either is empty, "null" or no number.
    static std::optional<phone::LatLng> RowPosition(const HKeyValueDataNode& a_row, const char* a_szLat,
                                                    const char* a_szLng);

    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationPause(bool a_bPaused) override;
    void OnDestroy() override;

protected:
    MapFrame() = default;
    MapFrame(const MapFrame& a_other) : ScreenScript<HView>(a_other), m_fInitZoom(a_other.m_fInitZoom) {}

    // --- What a map sets ---
    // Whether Lat and Lng arguments give the start position.
    virtual bool ReadsStartArguments() const { return true; }
    // The arguments are read and BtnBack is bound; the location wait has not begun.
    virtual void OnStarted() {}
    // The distance app value as the server sent it (sent as is in queries).
    virtual std::string DistanceText() const = 0;
    // Metres per unit of the distance app value.
    virtual double DistanceUnitMetres() const { return 1000; }
    virtual double CircleRadiusMetres() const { return DistanceMetres(); }
    // None: the view's default fill.
    virtual std::optional<engine::Color32> CircleFill() const { return kCircleFill; }
    virtual void SendQuery(phone::LatLng a_target, ReplyCallback a_cb) = 0;
    // The JSON text a reply carries; "" for none.
    virtual std::string ReplyJson(const std::string& a_strReply) const;
    // Whether the parsed reply counts as answered; a refused query gives its point back.
    virtual bool ReplyAnswered(const HKeyValueData& a_reply) const;
    virtual const char* RowsMember() const { return "data"; }
    virtual const char* RowKey() const { return "hpid"; }
    // Work on one row of a reply that reads and writes that row alone: asked for on the main thread when
    // the reply arrives, run on the worker that reads it, before the merge. None for no such work.
    virtual RowPreparer RowsPreparer() const { return {}; }
    // After new rows were stored, before the marker pass starts.
    virtual void OnRowsMerged() {}
    // The marker of a row not yet marked; none leaves it without one (it is not tried again).
    virtual std::optional<MarkerSpec> MarkerFor(HKeyValueDataNode& a_row) = 0;
    virtual float MarkerAlpha() const { return kMarkerAlpha; }
    virtual MarkerClick MarkerClickMode() const { return MarkerClick::None; }
    virtual void OnMarkerClick(const std::string& /*a_strMarkerId*/, const RowPtr& /*a_row*/) {}
    // The screen an information window opens with DataItem = the marker's row; none opens nothing.
    virtual const char* DetailViewName() const = 0;
    // The location wait is over and m_initLatLng is set: the map view is made on the next frame.
    virtual void OnLocationReady();
    virtual void OnMapCreated() {}
    // The end of the ready set-up, after the camera and the circle.
    virtual void OnMapReadyDone() {}
    // The pass a reply starts; a map with captured icons brings its own.
    virtual engine::FrameTask MarkerPass();
    // Before a pass's first row step.
    virtual void OnRowMarkersBegin() {}
    // The pass's row step, one frame's worth: up to a_nRows rows not yet marked are each marked first, then
    // get their marker or none. Answers whether unmarked rows are left for the next frame.
    virtual bool AddRowMarkers(int a_nRows);

    void ShowCaptureArea(bool a_bShow);
    void StopMarkerPasses();
    void PlaceMap();

private:
    void HookMap();
    void OnReplyTree(phone::LatLng a_point, HKeyValueData a_reply);
    void DropQueryPoint(phone::LatLng a_point);
    void SetMapVisible(bool a_bVisible);

    bool m_bDestroyed = false;
    int m_nOpenQueries = 0;
    // Every row of m_data before this index is marked; a merge starts the search over.
    int m_nMarkCursor = 0;
    // A pass was stopped by the screen's cover with rows possibly unmarked; the next show runs one again.
    bool m_bPassCut = false;
    std::vector<engine::FrameTaskHandle> m_passes;
};

}  // namespace vesko
