/*
 * Runs a map screen that loads places as the user moves about. Start-up waits for a location,
 * creates the map, hooks its events and centres the camera. When the camera rests outside the
 * reach of earlier query points, a query goes out; its reply is parsed on a worker, merged into
 * m_data by row key, and a marker pass adds the new markers a few per frame. Derived screens
 * supply the query, the row's marker and the detail. Deferred callbacks hold a Ref and check
 * m_bDestroyed or the map, because the screen may close while they are pending.
 */
#include "features/maps/map/MapFrame.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "app/core/controller/AppManager.h"
#include "features/maps/map/MapPosition.h"
#include "framework/core/data/HParams.h"
#include "framework/core/data/HString.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/resources/HUtil.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Task.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/phone/map/MapView.h"
#include "platform/phone/permissions/Permissions.h"

namespace vesko {

using engine::Ref;
using phone::LatLng;

namespace {

// An argument read as a number whichever way it was stored; 0 for anything else.
double ArgNumber(const HParams& a_params, const char* a_szKey) {
    if (const double* d = a_params.TryGet<double>(a_szKey)) return *d;
    if (const float* f = a_params.TryGet<float>(a_szKey)) return *f;
    if (const int* i = a_params.TryGet<int>(a_szKey)) return *i;
    // A number stored as text is accepted too: "37.5" gives 37.5, while text that does not parse
    // gives 0, which OnInit treats as no argument.
    if (const std::string* s = a_params.TryGet<std::string>(a_szKey))
        return HString::TryParseDouble(*s, false).value_or(0);
    return 0;
}

// A point on the WGS84 ellipsoid in earth-centred metres.
struct Ecef {
    double x, y, z;
};

// Takes the point at height 0, with n the ellipsoid's radius of curvature at that latitude.
// Latitude 0, longitude 0 gives (6378137, 0, 0); the x axis leaves the earth there and the z axis
// at the north pole.
Ecef ToEcef(LatLng a_at) {
    constexpr double kRad = 3.141592653589793 / 180;
    constexpr double kA = 6378137.0;
    constexpr double kE2 = 6.69437999014e-3;
    const double sinLat = std::sin(a_at.lat * kRad), cosLat = std::cos(a_at.lat * kRad);
    const double n = kA / std::sqrt(1 - kE2 * sinLat * sinLat);
    return {n * cosLat * std::cos(a_at.lng * kRad), n * cosLat * std::sin(a_at.lng * kRad),
            n * (1 - kE2) * sinLat};
}

}  // namespace

void MapFrame::OnInit() {
    TakeBag();
    InitDicObject();
    if (HDicMark* mark = DicMarks["_MapFrame"]) _MapFrame.Reset(engine::RectTransform::Of(mark->object()));
    if (HDicMark* mark = DicMarks["_CaptureArea"])
        _CaptureArea.Reset(engine::RectTransform::Of(mark->object()));
    // Hidden from the start; MarkerPass shows it while markers are being added.
    ShowCaptureArea(false);
    if (ReadsStartArguments()) {
        const double lat = ArgNumber(Params, "Lat");
        const double lng = ArgNumber(Params, "Lng");
        // Both numbers must be finite and non-zero, so Lat 37.5 with Lng 0 is ignored as a whole.
        // m_initLatLng then stays empty, which is what makes OnInitData fill in the location.
        if (std::isfinite(lat) && std::isfinite(lng) && lat != 0 && lng != 0) m_initLatLng = LatLng{lat, lng};
    }
    popup_script::Wire(*this, "BtnBack", &MapFrame::OnBtnBack);
    OnStarted();
    StartFrameTask(OnInitData());
}

engine::FrameTask MapFrame::OnInitData() {
    if (engine::Engine* eng = engine::Engine::current()) {
        phone::Permissions& permissions = phone::Permissions::Of(*eng);
        // Asked without waiting: the answer only matters to the location reading below.
        if (!permissions.IsGranted(kFineLocation)) permissions.Request(kFineLocation);
    }
    if (AppManager* app = AppManager::current()) app->UpdateLocation();
    // The wait is bounded: it ends early once a location has arrived, and after kLocationWaits
    // rounds the screen goes on without one. The manager is looked up anew in each round because
    // frames pass in between.
    for (int i = 0; i < kLocationWaits; ++i) {
        const AppManager* app = AppManager::current();
        if (app && app->LocationUpdated) break;
        engine::Log::Info("OnInitData : delayed => 0.2 sec");
        co_await engine::Seconds{kLocationWaitSeconds};
    }
    // A start given by the arguments wins over the device's location, even though the wait above
    // has run.
    if (!m_initLatLng) {
        // The default stays this screen's own: the application's position is only ever a real fix.
        const AppManager::Position here = AppManager::PositionOrDefault();
        m_initLatLng = LatLng{here.latitude, here.longitude};
    }
    OnLocationReady();
}

void MapFrame::OnLocationReady() {
    Ref<MapFrame> self(this);
    RunNextFrameOnMainThread(
        [self] {
            if (MapFrame* s = self.Get(); s && !s->m_bDestroyed) s->CreateMap();
        },
        1);
}

void MapFrame::CreateMap() {
    // Makes a second call harmless: the first map stays, and none is created for a screen that is
    // already closing.
    if (_map || m_bDestroyed) return;
    const LatLng target = m_initLatLng.value_or(LatLng{});
    const phone::MapRect rect = _MapFrame ? RectTransformToScreenSpace(*_MapFrame.Get()) : phone::MapRect{};
    Ref<MapFrame> self(this);
    // The map is not ready when Create returns. Settings, hooks and the first camera move
    // therefore wait for OnMapReady.
    _map = phone::MapView::Create(CreateMapViewOptions(target, m_fInitZoom, &object()), rect,
                                  [self](phone::MapView&) {
                                      if (MapFrame* s = self.Get()) s->OnMapReady();
                                  });
    OnMapCreated();
}

void MapFrame::PlaceMap() {
    // Both the map and its frame are needed. The rectangle is computed anew because an orientation
    // change moves the frame on the screen.
    if (_map && _MapFrame) _map->SetRect(RectTransformToScreenSpace(*_MapFrame.Get()));
}

void MapFrame::OnMapReady() {
    if (m_bDestroyed || !_map) return;
    engine::Log::Info("Map is ready: " + object().name());
    _map->SetMyLocationEnabled(true);
    _map->SetMyLocationButtonEnabled(true);
    _map->SetRotateGesturesEnabled(false);
    // The hooks go in before the camera is centred, so that the stop after this first move is
    // heard and can start the first query.
    HookMap();
    const LatLng start = m_initLatLng.value_or(LatLng{});
    CenterCamera(start);
    // The circle is drawn once around the start and does not follow the camera. With a stroke
    // width of 0 only its fill shows.
    phone::CircleOptions circle;
    circle.center = start;
    circle.radiusMetres = CircleRadiusMetres();
    circle.strokeWidth = 0;
    circle.fill = CircleFill();
    _map->AddCircle(circle);
    OnMapReadyDone();
}

void MapFrame::HookMap() {
    Ref<MapFrame> self(this);
    _map->SetOnOrientationChanged([self] {
        if (MapFrame* s = self.Get(); s && !s->m_bDestroyed) s->PlaceMap();
    });
    _map->SetOnCameraMoveStarted([self](phone::CameraMoveReason a_reason) {
        if (MapFrame* s = self.Get(); s && !s->m_bDestroyed)
            engine::Log::Info("Camera move started because: " + std::to_string(static_cast<int>(a_reason)));
    });
    _map->SetOnCameraIdle([self] {
        if (MapFrame* s = self.Get()) s->OnCameraIdle();
    });
    _map->SetOnInfoWindowClick([self](const std::string& a_strId) {
        if (MapFrame* s = self.Get()) s->OnInfoWindowClick(a_strId);
    });
    // The mode is read once, here. None installs no handler at all, so marker taps keep the map's
    // own behaviour.
    const MarkerClick mode = MarkerClickMode();
    if (mode == MarkerClick::None) return;
    _map->SetOnMarkerClick([self, mode](const std::string& a_strId) {
        MapFrame* s = self.Get();
        // A tap after the screen went is left to the view, which is gone with it.
        if (!s || s->m_bDestroyed) return false;
        auto it = s->m_dataMarker.find(a_strId);
        // A marker that did not come from a row is still reported, with a null row, so the handler
        // must cope with null.
        s->OnMarkerClick(a_strId, it == s->m_dataMarker.end() ? nullptr : it->second);
        return mode == MarkerClick::Consume;
    });
}

// A text that does not parse, is not finite or is negative gives 0, and with 0 NearAnyQueryPoint
// finds nothing near. With a unit of 1000, "1.5" gives 1500.
double MapFrame::DistanceMetres() const {
    const std::optional<double> value = HString::TryParseDouble(DistanceText(), false);
    if (!value || !std::isfinite(*value) || *value < 0) return 0;
    return *value * DistanceUnitMetres();
}

// Tests run from cheap to costly. With 5000 metres, a point 0.06 degrees of latitude away counts
// as at least 6000 and is skipped at once; one whose chord reaches 5051 is skipped next; only the
// rest are measured in full. A point at exactly the distance is not near, and an empty list gives
// false.
bool MapFrame::NearAnyQueryPoint(const std::vector<LatLng>& a_points, LatLng a_at, double a_dMetres) {
    // A degree of latitude is never shorter than this many metres, so a point that far apart in latitude
    // alone is out of reach without the full measurement.
    constexpr double kMetresPerDegreeLatitudeAtLeast = 100000;
    // The straight line through the earth is never longer than the way over it, so a point whose chord is
    // already well beyond the distance needs no full measurement either. The margin covers the one-pass
    // measurement's own error.
    const double chordBeyond = a_dMetres * 1.01 + 1;
    const Ecef at = ToEcef(a_at);
    for (const LatLng& point : a_points) {
        if (std::fabs(a_at.lat - point.lat) * kMetresPerDegreeLatitudeAtLeast >= a_dMetres) continue;
        const Ecef p = ToEcef(point);
        const double dx = p.x - at.x, dy = p.y - at.y, dz = p.z - at.z;
        // Squares are compared to spare a root for each point.
        if (dx * dx + dy * dy + dz * dz >= chordBeyond * chordBeyond) continue;
        if (HUtil::distance(a_at.lat, a_at.lng, point.lat, point.lng) < a_dMetres) return true;
    }
    return false;
}

void MapFrame::OnCameraIdle() {
    if (m_bDestroyed || !_map) return;
    const LatLng target = _map->Camera().target;
    if (NearAnyQueryPoint(m_ltLatLngList, target, DistanceMetres())) return;
    // Noted before the query is even sent, so that another stop nearby does not ask again while
    // the answer is under way. A failed query takes the point out again through DropQueryPoint.
    m_ltLatLngList.push_back(target);
    ++m_nOpenQueries;
    Ref<MapFrame> self(this);
    RunNextFrameOnMainThread(
        [self, target] {
            if (MapFrame* s = self.Get()) s->OnQuery(target);
        },
        0, "none");
}

void MapFrame::OnQuery(LatLng a_point) {
    if (m_bDestroyed) return;
    if (!_map) {
        // Without a map no request goes out and no reply will settle the count raised in
        // OnCameraIdle, so it is lowered here.
        --m_nOpenQueries;
        return;
    }
    Ref<MapFrame> self(this);
    // a_point travels with the reply because it is the entry to remove from the list if the query
    // fails.
    SendQuery(_map->Camera().target, [self, a_point](std::string a_strReply) {
        if (MapFrame* s = self.Get()) s->OnReply(a_point, std::move(a_strReply));
    });
}

std::string MapFrame::ReplyJson(const std::string& a_strReply) const {
    return HString::ParsingXml(a_strReply, "response", 0, -1, "").ToString();
}

// Only the exact text "1" counts as answered; a reply without rc, such as the empty tree passed on
// by OnReply, does not.
bool MapFrame::ReplyAnswered(const HKeyValueData& a_reply) const {
    const HKeyValueDataNode* rc = a_reply.FindChild("rc");
    return rc && rc->Value() == "1";
}

// Exact comparison is enough, since the point handed back is a copy of the one that was stored. A
// point no longer in the list is ignored.
void MapFrame::DropQueryPoint(LatLng a_point) {
    auto it = std::find(m_ltLatLngList.begin(), m_ltLatLngList.end(), a_point);
    if (it != m_ltLatLngList.end()) m_ltLatLngList.erase(it);
}

void MapFrame::OnReply(LatLng a_point, std::string a_strReply) {
    if (m_bDestroyed) return;
    if (a_strReply.empty()) {
        // No answer at all: the next stop here asks again.
        --m_nOpenQueries;
        DropQueryPoint(a_point);
        return;
    }
    const std::string json = ReplyJson(a_strReply);
    // A reply without usable content still goes through OnReplyTree, which lowers the count and,
    // finding no rc, forgets the point so that the place can be asked about again.
    if (json.empty()) {
        OnReplyTree(a_point, HKeyValueData());
        return;
    }
    Ref<MapFrame> self(this);
    // The preparer and the name of the rows member are obtained before the work starts and passed
    // along by value, so the worker needs nothing from the screen, which may close meanwhile.
    RowPreparer prepare = RowsPreparer();
    // The rows are marked on the worker even without a preparer: thousands of members made in the frame
    // that merges them would hold it.
    if (!prepare) prepare = [](HKeyValueDataNode&) {};
    engine::Spawn(ReadRowsAsync(json, RowsMember(), std::move(prepare)),
                  std::function<void(HKeyValueData)>([self, a_point](HKeyValueData a_tree) {
                      if (MapFrame* s = self.Get()) s->OnReplyTree(a_point, std::move(a_tree));
                  }));
}

engine::Task<HKeyValueData> MapFrame::ReadRowsAsync(std::string a_strJson, std::string a_strRowsMember,
                                                    RowPreparer a_prepare) {
    HKeyValueData data;
    // As the plain reading: a parse failure is thrown inside the work, which the worker logs; the awaitable
    // is built beforehand (g++ 12 may destroy temporaries of a co_await expression twice).
    auto work =
        HProcManager::RunAsync([data, text = std::move(a_strJson), member = std::move(a_strRowsMember),
                                prepare = std::move(a_prepare)]() mutable {
            if (!data.SetJsonString(text)) throw std::runtime_error("the JSON text does not parse");
            HKeyValueDataNode* rows = data.FindChild(member);
            // A reply without rows is no failure: the tree goes back as it is, and OnReplyTree
            // still reads its rc.
            if (!rows) return;
            // Marked as the merge marks a new row first, so that the preparer's members follow it.
            for (int i = 0; i < rows->Count(); ++i)
                if (RowPtr row = (*rows)[i]) {
                    row->SetChild("marked", "0");
                    prepare(*row);
                }
        });
    co_await work;
    co_return data;
}

void MapFrame::OnReplyTree(LatLng a_point, HKeyValueData a_reply) {
    if (m_bDestroyed) return;
    --m_nOpenQueries;
    // An unanswered reply only frees its point for another try; any rows it carries are merged all
    // the same.
    if (!ReplyAnswered(a_reply)) DropQueryPoint(a_point);
    if (HKeyValueDataNode* rows = a_reply.FindChild(RowsMember())) {
        const char* key = RowKey();
        // Rows are taken from last to first. Together with the duplicate check below, this means
        // that of two rows with the same key in one reply the later one is kept.
        for (int i = rows->Count() - 1; i >= 0; --i) {
            RowPtr row = (*rows)[i];
            if (!row) continue;
            const HKeyValueDataNode* id = row->FindChild(key);
            if (!id || id->Value().empty()) {
                engine::Log::Info(std::string("Map row without ") + key + " skipped");
                continue;
            }
            // A row known from an earlier reply keeps its old node and with it its "marked" state,
            // so overlapping queries do not put a second marker on the same place.
            if (m_data.ContainsKey(id->Value())) continue;
            // Rows read by the worker already carry "0" and are not written again; this covers a
            // row that arrives without the mark or with another value.
            if (const HKeyValueDataNode* marked = row->FindChild("marked"); !marked || marked->Value() != "0")
                row->SetChild("marked", "0");
            m_data.SetChild(id->Value(), row);
        }
        OnRowsMerged();
        // Sends the scan back to the first row, so no unmarked row is missed; rows marked "1" are
        // merely stepped over.
        m_nMarkCursor = 0;
    }
    StartMarkerPass();
}

void MapFrame::StartMarkerPass() {
    if (m_bDestroyed) return;
    // Handles of finished passes are cleared out here, so the list does not grow with every reply.
    std::erase_if(m_passes, [this](engine::FrameTaskHandle a_h) { return !IsFrameTaskRunning(a_h); });
    m_passes.push_back(StartFrameTask(MarkerPass()));
}

int MapFrame::RunningPasses() const {
    return static_cast<int>(
        std::count_if(m_passes.begin(), m_passes.end(),
                      [this](engine::FrameTaskHandle a_h) { return IsFrameTaskRunning(a_h); }));
}

// Each wait hands control back to the frame loop, and the screen may be destroyed before the pass
// resumes, hence the check after every one. The hold on the lock lasts until the coroutine ends,
// by whichever exit.
engine::FrameTask MapFrame::MarkerPass() {
    co_await engine::EndOfFrame{};
    if (m_bDestroyed) co_return;
    MarkerLock::Hold hold = m_lockAddMarkers.Take();
    ShowCaptureArea(true);
    // Leaves a frame between showing the capture area and the first batch of markers, so that the
    // area is up before the heavier work begins.
    co_await engine::NextFrame{};
    if (m_bDestroyed) co_return;
    OnRowMarkersBegin();
    while (AddRowMarkers(kMarkerRowsPerFrame)) {
        co_await engine::NextFrame{};
        if (m_bDestroyed) co_return;
    }
    // One more frame passes before the area is hidden, so the last batch is added while it still
    // covers the map.
    co_await engine::NextFrame{};
    if (m_bDestroyed) co_return;
    ShowCaptureArea(false);
}

// Returns true when unmarked rows remain for another frame. The loop runs on m_nMarkCursor itself,
// so the next call carries on where this one stopped.
bool MapFrame::AddRowMarkers(int a_nRows) {
    if (!_map) return false;
    int taken = 0;
    for (int& i = m_nMarkCursor; i < m_data.Count(); ++i) {
        RowPtr row = m_data[i];
        if (!row) continue;
        if (const HKeyValueDataNode* marked = row->FindChild("marked"); marked && marked->Value() == "1")
            continue;
        // The row that exceeds the limit is left unmarked with the cursor on it. With a limit of 2
        // and three new rows, the first call marks two and returns true at the third; the next
        // call marks that one and returns false.
        if (taken++ == a_nRows) return true;
        // Marked before the marker is added, so that a second pass never takes the row again.
        row->SetChild("marked", "1");
        std::optional<MarkerSpec> spec = MarkerFor(*row);
        // A row that gets no marker stays marked and has used up one of the frame's places, so
        // unsuitable rows cannot stretch a frame either.
        if (!spec) continue;
        // Kept on the row because the row itself is what OnInfoWindowClick later hands to the
        // detail.
        row->SetChild("snippet", spec->snippet);
        const std::string id = AddMarker(NewMarkerOptions(
            spec->position, spec->title, spec->snippet, std::move(spec->icon), MarkerAlpha(), spec->zIndex));
        // Links the marker back to its row for later taps; without an id there would be nothing to
        // look it up by.
        if (!id.empty()) m_dataMarker[id] = row;
    }
    return false;
}

namespace {

// One value per call: GCC 12 at -O2 drops the rounding when it vectorises two of these side by side.
[[gnu::noinline]] double SinglePrecision(double a_d) { return static_cast<float>(a_d); }

}  // namespace

std::optional<LatLng> MapFrame::RowPosition(const HKeyValueDataNode& a_row, const char* a_szLat,
                                            const char* a_szLng) {
    // The rounding moves a marker very little: near longitude 127 neighbouring single-precision
    // values lie about 0.0000076 degrees apart, less than a metre.
    const std::optional<LatLng> at = maps::RowPosition(a_row, a_szLat, a_szLng);
    if (!at) return std::nullopt;
    // Read in single precision, as the rows' positions are.
    return LatLng{SinglePrecision(at->lat), SinglePrecision(at->lng)};
}

void MapFrame::OnInfoWindowClick(const std::string& a_strMarkerId) {
    if (m_bDestroyed) return;
    engine::Log::Info("Marker clicked: " + a_strMarkerId);
    const char* detail = DetailViewName();
    auto it = m_dataMarker.find(a_strMarkerId);
    Navigation* nav = Navigation::current();
    // A screen without a detail, a marker without a row or a missing navigation each end the tap
    // here, before any open page is touched.
    if (!detail || it == m_dataMarker.end() || !nav) return;
    // A detail that is already open is closed first, so tapping marker after marker does not pile
    // up detail pages.
    nav->PopView(detail, true);
    HParams params;
    params.SetObject("DataItem", it->second);
    nav->PushView(detail, std::move(params));
}

void MapFrame::ShowCaptureArea(bool a_bShow) {
    if (engine::RectTransform* area = _CaptureArea.Get()) area->object().SetActive(a_bShow);
}

// Markers already added stay, and so does the cursor, so a later pass continues with the rows that
// are left.
void MapFrame::StopMarkerPasses() {
    for (engine::FrameTaskHandle handle : m_passes) StopFrameTask(handle);
    m_passes.clear();
}

void MapFrame::SetMapVisible(bool a_bVisible) {
    if (_map) _map->SetVisible(a_bVisible);
}

void MapFrame::OnEnable() {
    ScreenScript<HView>::OnEnable();
    SetMapVisible(true);
    // A pass now spans frames, so a cover that stopped it may have left rows without their markers.
    if (m_bPassCut && !m_bDestroyed) {
        // Cleared before the new pass starts, so that only another interruption sets it again.
        m_bPassCut = false;
        StartMarkerPass();
    }
}

void MapFrame::OnDisable() {
    ShowCaptureArea(false);
    // Has to be asked before the passes are stopped, because stopping empties the list being
    // counted. The flag is what lets OnEnable finish the interrupted work.
    if (RunningPasses() > 0) m_bPassCut = true;
    StopMarkerPasses();
    SetMapVisible(false);
    ScreenScript<HView>::OnDisable();
}

void MapFrame::OnApplicationPause(bool a_bPaused) {
    ScreenScript<HView>::OnApplicationPause(a_bPaused);
    if (a_bPaused) {
        // Hiding happens at once, while showing again waits for a later frame and rechecks the
        // screen's state then.
        SetMapVisible(false);
        return;
    }
    Ref<MapFrame> self(this);
    RunNextFrameOnMainThread(
        [self] {
            MapFrame* s = self.Get();
            // A screen covered meanwhile keeps its map hidden until it is shown again.
            if (s && !s->m_bDestroyed && s->object().activeInHierarchy()) s->SetMapVisible(true);
        },
        1);
}

void MapFrame::OnBtnBack() {
    ShowCaptureArea(false);
    if (_map) {
        _map->Dismiss();
        // Releasing the map here means that OnDestroy, which follows the same steps, finds none
        // left to dismiss. The map goes before the page is popped, so it is not left lying over
        // the page beneath.
        _map.reset();
    }
    if (Navigation* nav = Navigation::current()) nav->PopView(ViewComponent.Get(), true);
}

bool MapFrame::OnBtnEscape() {
    OnBtnBack();
    return false;
}

void MapFrame::OnDestroy() {
    // Set before anything is torn down, since the waiting callbacks and passes test this flag
    // before they touch the screen. The base class comes last, after the passes have stopped and
    // the map is gone.
    m_bDestroyed = true;
    ShowCaptureArea(false);
    StopMarkerPasses();
    if (_map) {
        _map->Dismiss();
        _map.reset();
    }
    ScreenScript<HView>::OnDestroy();
}

}  // namespace vesko
