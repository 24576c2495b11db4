/*
 * Loads the regional averages once, before the map exists, and then draws markers for those inside
 * the visible area at camera stops. OnLocationReady sends the request; the reply becomes filtered
 * rows in m_data and, under the same indices, parsed positions in m_positions, and only then is
 * the map created. After that an idle camera updates m_mapBounds and starts a marker pass, which
 * works through TakesRow, FillWidget and the widget accessors. Deferred steps look the screen up
 * again and stop if it has been destroyed.
 */
#include "features/maps/fevermap/ViewMapFever.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "app/core/server/ApiManager.h"
#include "features/maps/fevermap/MarkerFever.h"
#include "features/maps/map/MapPosition.h"
#include "framework/core/data/HString.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Language.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Task.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/map/MapView.h"

namespace vesko {

using engine::Ref;
using phone::LatLng;

namespace {

// None for a missing member, for text that is no number and for infinite or NaN values, so callers
// can compare the result without further checks.
std::optional<double> Number(const HKeyValueDataNode& a_row, const char* a_szKey) {
    const HKeyValueDataNode* node = a_row.FindChild(a_szKey);
    if (!node) return std::nullopt;
    const std::optional<double> value = HString::TryParseDouble(node->Value(), false);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::string Member(const HKeyValueDataNode& a_row, const char* a_szKey) {
    const HKeyValueDataNode* node = a_row.FindChild(a_szKey);
    return node ? node->Value() : "";
}

}  // namespace

std::optional<LatLng> ViewMapFever::RegionPosition(const HKeyValueDataNode& a_row) {
    return maps::RowPosition(a_row, "loc_1", "loc_2");
}

std::vector<HKeyValueDataNode::Ptr> ViewMapFever::RegionRows(HKeyValueData& a_reply, LatLng a_from) {
    struct Region {
        HKeyValueDataNode::Ptr row;
        float distance;
    };
    std::vector<Region> regions;
    if (HKeyValueDataNode* rows = a_reply.FindChild("data")) {
        for (int i = rows->Count() - 1; i >= 0; --i) {
            HKeyValueDataNode::Ptr row = (*rows)[i];
            if (!row) continue;
            const std::optional<double> average = Number(*row, "avg_fever");
            const std::optional<LatLng> at = RegionPosition(*row);
            // An average of 0 or below counts as no reading. BandOf uses the same limit, so a row
            // kept here has a band.
            if (!average || *average <= 0 || !at) continue;
            const float distance =
                HUtil::GetDistance(static_cast<float>(a_from.lat), static_cast<float>(a_from.lng),
                                   static_cast<float>(at->lat), static_cast<float>(at->lng));
            row->SetChild("distance", HString::ToFtoa(distance));
            row->SetChild("marked", "0");
            regions.push_back({row, distance});
        }
    }
    // Walked last to first: back in the reply's order before the sort, so that equal distances keep it.
    std::reverse(regions.begin(), regions.end());
    // With distances 0.2, 0.1, 0.2 in the reply's order, the second row comes first, then the
    // first and the third; an unstable sort could swap those last two.
    std::stable_sort(regions.begin(), regions.end(),
                     [](const Region& a, const Region& b) { return a.distance < b.distance; });
    std::vector<HKeyValueDataNode::Ptr> out;
    out.reserve(regions.size());
    for (Region& region : regions) out.push_back(std::move(region.row));
    return out;
}

// A row without a position still gets an entry, an empty one, so that index i means the same
// region here and in the rows.
std::vector<std::optional<LatLng>> ViewMapFever::RegionPositions(
    const std::vector<HKeyValueDataNode::Ptr>& a_rows) {
    std::vector<std::optional<LatLng>> out;
    out.reserve(a_rows.size());
    for (const HKeyValueDataNode::Ptr& row : a_rows) out.push_back(row ? RegionPosition(*row) : std::nullopt);
    return out;
}

void ViewMapFever::OnLocationReady() {
    Ref<ViewMapFever> self(this);
    RunNextFrameOnMainThread(
        [self] {
            ViewMapFever* s = self.Get();
            // A map that already exists ends the step without a request, so a repeated location
            // callback does not load the regions again.
            if (!s || s->destroyed() || s->_map) return;
            ApiManager::current().GetFeverMap([self](std::string a_strReply) {
                if (ViewMapFever* t = self.Get()) t->OnFeverReply(std::move(a_strReply));
            });
        },
        1);
}

void ViewMapFever::OnFeverReply(std::string a_strReply) {
    if (destroyed()) return;
    const std::string json = a_strReply.empty()
                                 ? std::string()
                                 : HString::ParsingXml(a_strReply, "response", 0, -1, "").ToString();
    // An empty reply, or one without usable "response" text, goes on as an empty tree: the map is
    // still created, only without regions.
    if (json.empty()) {
        OnRegions(HKeyValueData());
        return;
    }
    Ref<ViewMapFever> self(this);
    engine::Spawn(HKeyValueData::FromJsonStringAsync(json),
                  std::function<void(HKeyValueData)>([self](HKeyValueData a_tree) {
                      if (ViewMapFever* s = self.Get()) s->OnRegions(std::move(a_tree));
                  }));
}

// m_data and m_positions are filled from the same sorted rows, and both before CreateMap, because
// the marker passes that follow read them by index. Without a start position the distances are
// measured from a default LatLng, and the order then says nothing about nearness to the user.
void ViewMapFever::OnRegions(HKeyValueData a_reply) {
    if (destroyed()) return;
    m_bReplied = true;
    m_data.Clear();
    const std::vector<HKeyValueDataNode::Ptr> rows = RegionRows(a_reply, m_initLatLng.value_or(LatLng{}));
    for (const HKeyValueDataNode::Ptr& row : rows) m_data.AddChild(row);
    // Every camera stop tests every held row: the positions are read once.
    m_positions = RegionPositions(rows);
    CreateMap();
}

// The base step has to run first: _map is used right after it without a check, and the idle
// handler set here is then the last one set.
void ViewMapFever::OnMapReadyDone() {
    CapturedMarkerMap::OnMapReadyDone();
    Ref<ViewMapFever> self(this);
    _map->SetOnCameraIdle([self] {
        if (ViewMapFever* s = self.Get()) s->OnFeverIdle();
    });
}

// The visible region is read in the deferred step, not in the callback itself. m_mapBounds is
// written before the pass starts, because PassMayStart requires it and TakesRow tests against it.
// When the map gives no region, the earlier bounds stay and no pass runs.
void ViewMapFever::OnFeverIdle() {
    if (destroyed()) return;
    Ref<ViewMapFever> self(this);
    RunNextFrameOnMainThread(
        [self] {
            ViewMapFever* s = self.Get();
            if (!s || s->destroyed() || !s->_map) return;
            const std::optional<phone::LatLngBounds> region = s->_map->VisibleRegion();
            if (!region) return;
            s->m_mapBounds = *region;
            s->StartMarkerPass();
        },
        0, "none");
}

// The legend is optional and so is each part of it: a missing object or Text is skipped. The
// labels are found by path, from Bands/Band0/Label to Bands/Band4/Label.
void ViewMapFever::OnInit() {
    CapturedMarkerMap::OnInit();
    HDicMark* legend = DicMarks["Legend"];
    if (!legend) return;
    if (engine::Object* title = legend->object().FindChild("TextLegend"))
        if (engine::Text* text = title->GetComponent<engine::Text>()) text->SetText(LegendTitle());
    for (int band = 0; band < MarkerFever::kBands; ++band)
        if (engine::Object* label = legend->object().Find("Bands/Band" + std::to_string(band) + "/Label"))
            if (engine::Text* text = label->GetComponent<engine::Text>()) text->SetText(BandLabel(band));
}

// The [km] mark receives 2000 / 1000 = 2, from the same constant that sets the circle's radius, so
// text and circle stay in step.
std::string ViewMapFever::LegendTitle() {
    std::string title = Language::GetString("map_fever_legend");
    HString::ReplaceAll(title, "[km]", HString::ToFtoa(static_cast<float>(kCircleMetres / 1000)));
    HString::ReplaceAll(title, "[unit]", AppData::current().option.UnitTempStr());
    return title;
}

// Band n begins at floor n - 1. Band 2 reads floor 1, which is 37.5 Celsius converted to the
// user's unit, followed by " ~". Band 0 has no beginning and is named by the floor above it; a
// number past the last band is treated as band 4.
std::string ViewMapFever::BandLabel(int a_nBand) {
    const int unit = AppData::current().option.UnitTemp();
    const auto floor = [unit](int a_nFloor) {
        return AppDataFunc::TempConvertor::Create()
            .SetC(static_cast<float>(MarkerFever::kBandFloorsC[a_nFloor]))
            .GetTempStr(unit, false);
    };
    if (a_nBand <= 0) return "< " + floor(0);
    return floor(std::min(a_nBand, MarkerFever::kBands - 1) - 1) + " ~";
}

engine::Object* ViewMapFever::MarkerTemplate() { return _MarkerFever ? &_MarkerFever->object() : nullptr; }

// Takes the position read earlier when the index has one and reads the row otherwise. Both ways
// agree only while m_positions matches the rows of m_data.
bool ViewMapFever::TakesRow(int a_nIndex, const HKeyValueDataNode& a_row) const {
    if (a_nIndex >= 0 && static_cast<size_t>(a_nIndex) < m_positions.size())
        return Inside(m_positions[static_cast<size_t>(a_nIndex)], m_mapBounds);
    return Inside(RegionPosition(a_row), m_mapBounds);
}

// None means the row cannot be drawn, because the widget has no MarkerFever or the row no
// position; nothing on the widget has been changed by then.
std::optional<LatLng> ViewMapFever::FillWidget(engine::Object& a_widget, HKeyValueDataNode& a_row) {
    MarkerFever* marker = a_widget.GetComponent<MarkerFever>();
    const std::optional<LatLng> at = RegionPosition(a_row);
    if (!marker || !at) return std::nullopt;
    const std::string average = Member(a_row, "avg_fever");
    // Unreadable text becomes 0, for which BandOf gives no band, so Select is skipped and the
    // picture stays as it was.
    if (const std::optional<int> band =
            MarkerFever::BandOf(HString::TryParseDouble(average, false).value_or(0)))
        marker->Select(*band);
    if (marker->Title) marker->Title->SetPlainText(Member(a_row, "loc_nm_2"));
    if (marker->Fever) marker->Fever->SetPlainText(average);
    marker->latLng = *at;
    return at;
}

engine::RectTransform* ViewMapFever::WidgetRect(engine::Object& a_widget) {
    MarkerFever* marker = a_widget.GetComponent<MarkerFever>();
    // A marker that names no rect of its own falls back to the widget's.
    return marker && marker->rect ? marker->rect.Get() : engine::RectTransform::Of(a_widget);
}

engine::Image* ViewMapFever::WidgetImage(engine::Object& a_widget) {
    return a_widget.GetComponent<engine::Image>();
}

// The texts are read back from the labels, so they are what FillWidget wrote. A widget without a
// MarkerFever gives two empty strings.
std::pair<std::string, std::string> ViewMapFever::MarkerTexts(engine::Object& a_widget) {
    MarkerFever* marker = a_widget.GetComponent<MarkerFever>();
    if (!marker) return {};
    return {marker->Title ? marker->Title->text() : "", marker->Fever ? marker->Fever->text() : ""};
}

VESKO_COMPONENT(ViewMapFever, .Base<HDicObject>()
                                  .Field("ViewComponent", &ViewMapFever::ViewComponent)
                                  .Field("_MarkerFever", &ViewMapFever::_MarkerFever)
                                  .Method("OnBtnBack", &ViewMapFever::OnBtnBack));

}  // namespace vesko
