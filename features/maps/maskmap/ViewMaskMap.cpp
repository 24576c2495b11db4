#include "features/maps/maskmap/ViewMaskMap.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "app/core/controller/AppManager.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/device/native/NativeManager.h"
#include "features/maps/hospital/HospitalContact.h"
#include "features/maps/maskmap/MaskStock.h"
#include "features/maps/pharmacy/OpenNow.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SystemOpener.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/map/MapView.h"

namespace vesko {

using engine::Ref;
using phone::LatLng;

namespace {

// The member's text, "" without one; a reference into the row, so that the passes over thousands of rows
// copy no text to read it.
const std::string& Member(const HKeyValueDataNode& a_row, const char* a_szKey) {
    static const std::string kNone;
    const HKeyValueDataNode* node = a_row.FindChild(a_szKey);
    return node ? node->Value() : kNone;
}

std::string AppValueText(const char* a_szKey) {
    const HKeyValueDataNode* value = AppData::current().appValue.FindChild(a_szKey);
    return value ? value->Value() : "";
}

std::string PlainDecimal(double a_dValue) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, a_dValue, std::chars_format::fixed);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0");
}

}  // namespace

std::string ViewMaskMap::DirectionsLink(const std::string& a_strBase, const HKeyValueDataNode& a_row) {
    if (a_strBase.empty()) return "";
    const std::optional<LatLng> at = RowPosition(a_row, "lat", "lng");
    return hospital::DirectionsLink(a_strBase, Member(a_row, "name"), at ? PlainDecimal(at->lat) : "",
                                    at ? PlainDecimal(at->lng) : "");
}

void ViewMaskMap::OnStarted() {
    if (HDicMark* mark = DicMarks["MarkerInfo"])
        m_layoutMarketInfo.Reset(engine::RectTransform::Of(mark->object()));
    m_strInfoUrl = AppValueText(kInfoUrlKey);
    if (engine::Button* info = Buttons["BtnInfo"]) info->object().SetActive(!m_strInfoUrl.empty());
    popup_script::Wire(*this, "BtnInfo", &ViewMaskMap::OnBtnInfo);
    if (m_layoutMarketInfo) m_layoutMarketInfo->object().SetActive(false);
    UpdateView();
}

void ViewMaskMap::UpdateView() {
    const std::string custom = AppValueText(kTextKey);
    HDicMark* mark = DicMarks["Mask5Info"];
    engine::Text* text = mark ? mark->object().GetComponent<engine::Text>() : nullptr;
    if (!text) return;
    if (custom.empty())
        text->SetText(maskmap::RuleLine(pharmacy::Weekday(HTime::Now())));
    else
        text->SetPlainText(custom);
}

void ViewMaskMap::OnBtnInfo() {
    if (m_strInfoUrl.empty()) return;
    if (Navigation* nav = Navigation::current()) nav->PushWebView(m_strInfoUrl, "", "", true, false);
}

std::string ViewMaskMap::DistanceText() const { return AppValueText(kDistanceKey); }

void ViewMaskMap::SendQuery(LatLng a_target, ReplyCallback a_cb) {
    ApiManager::current().GetMaskMapWithPosCorona(a_target.lat, a_target.lng, std::move(a_cb));
}

bool ViewMaskMap::ReplyAnswered(const HKeyValueData& a_reply) const {
    // Text that is not JSON (a failure) reads as an empty tree.
    if (a_reply.Count() == 0) return false;
    const HKeyValueDataNode* stores = a_reply.FindChild("stores");
    const HKeyValueDataNode* error = a_reply.FindChild("error");
    if ((!stores || stores->Count() == 0) && error && !error->Value().empty()) {
        NativeManager::ShowToast(Language::GetString(kRefusedKey), kToastDuration);
        return false;
    }
    return true;
}

namespace {

// A store's marker snippet and icon name, from its kind and stock.
void SetMarkerTexts(HKeyValueDataNode& a_row) {
    const maskmap::StockLevel stock = maskmap::StockOf(Member(a_row, "remain_stat"));
    a_row.SetChild("snippet", maskmap::KindName(Member(a_row, "type")) + "|" + stock.markerText);
    a_row.SetChild("markerName", maskmap::MarkerName(stock.level));
}

// A store's distance from here and its stacking level; false for one without a position.
bool PrepareStore(HKeyValueDataNode& a_row, const AppManager::Position& a_here) {
    const std::optional<LatLng> at = MapFrame::RowPosition(a_row, "lat", "lng");
    if (!at) return false;
    a_row.SetChild("distance",
                   HString::ToDtoa(HUtil::distance(a_here.latitude, a_here.longitude, at->lat, at->lng)));
    a_row.SetChild("sortOrder", std::to_string(maskmap::StockOf(Member(a_row, "remain_stat")).level));
    return true;
}

}  // namespace

MapFrame::RowPreparer ViewMaskMap::RowsPreparer() const {
    return [here = AppManager::PositionOrDefault()](HKeyValueDataNode& a_row) {
        // Made here rather than by the marker pass, which adds hundreds of markers a frame.
        SetMarkerTexts(a_row);
        HKeyValueDataNode* order = a_row.FindChild("sortOrder");
        // A store without a position is logged and dropped with the merge.
        if (!order) {
            PrepareStore(a_row, here);
            return;
        }
        // A level the reply brings itself is read as a whole number (0 for any other text), so that the
        // merge's sort compares whole numbers only.
        order->SetValue(std::to_string(HString::ToAtoi(order->Value(), 0)));
    };
}

void ViewMaskMap::OnRowsMerged() {
    // Rows the reply's worker prepared have their level already; only the rows this merge appended are
    // looked at, as every row held from before has its level.
    const AppManager::Position here = AppManager::PositionOrDefault();
    for (int i = m_data.Count() - 1; i >= std::min(m_nPreparedRows, m_data.Count()); --i) {
        RowPtr row = m_data[i];
        if (!row || row->FindChild("sortOrder")) continue;
        if (!PrepareStore(*row, here)) {
            engine::Log::Info("Store without a position skipped: " + Member(*row, "code"));
            m_data.RemoveAt(i);
        }
    }
    // Stable: equal levels keep their order. Sorted in place: the rows keep their keys, so the tree's index
    // stays as it is instead of being made again for thousands of stores in the merge's frame.
    m_data.SortAsDecimal("sortOrder");
    char text[16];
    for (int i = 0; i < m_data.Count(); ++i) {
        RowPtr row = m_data[i];
        if (!row) continue;
        const auto end = std::to_chars(text, text + sizeof text, i).ptr;
        const std::string_view zindex(text, static_cast<size_t>(end - text));
        // A store still in its place keeps its text; one look-up per row, as thousands change places.
        if (HKeyValueDataNode* kept = row->FindChild("zindex"); !kept)
            row->SetChild("zindex", std::string(zindex));
        else if (kept->Value() != zindex)
            kept->SetValue(zindex);
    }
    m_nPreparedRows = m_data.Count();
    // The order changed: a pass still adding markers looks again from the top.
    m_nNewRowCursor = m_data.Count() - 1;
}

void ViewMaskMap::OnRowMarkersBegin() {
    // The stacking of every marker already on the map, in one step, so that no frame shows it half set;
    // the new rows then come in a few a frame, each with its place in the same order.
    m_nNewRowCursor = m_data.Count() - 1;
    if (!_map) return;
    m_bRestacked = true;
    for (int i = m_data.Count() - 1; i >= 0; --i) {
        RowPtr row = m_data[i];
        const HKeyValueDataNode* marked = row ? row->FindChild("marked") : nullptr;
        if (!marked || marked->Value() != "1") continue;
        const HKeyValueDataNode* code = row->FindChild("code");
        if (!code) continue;
        if (auto it = m_dicMarkers.find(code->Value()); it != m_dicMarkers.end())
            _map->SetZIndex(it->second, static_cast<float>(HString::ToAtoi(Member(*row, "zindex"), 0)));
    }
}

bool ViewMaskMap::AddRowMarkers(int a_nRows) {
    if (!_map) return false;
    // The frame that restacked has done its share (thousands of z-indexes): the new rows start at the next
    // one.
    if (std::exchange(m_bRestacked, false)) return m_nNewRowCursor >= 0;
    int taken = 0;
    // Top of the stacking first, as the rows are sorted.
    for (int& i = m_nNewRowCursor; i >= 0; --i) {
        if (i >= m_data.Count()) continue;
        RowPtr row = m_data[i];
        HKeyValueDataNode* marked = row ? row->FindChild("marked") : nullptr;
        if (!row || (marked && marked->Value() == "1")) continue;
        if (taken++ == a_nRows) return true;
        const float zindex = static_cast<float>(HString::ToAtoi(Member(*row, "zindex"), 0));
        const std::string code = Member(*row, "code");
        if (marked)
            marked->SetValue(std::string_view("1"));
        else
            row->SetChild("marked", "1");
        const std::string& snippet = Member(*row, "snippet");
        const std::string& markerName = Member(*row, "markerName");
        const std::optional<LatLng> at = RowPosition(*row, "lat", "lng");
        if (!at) continue;
        phone::MarkerOptions options =
            NewMarkerOptions(*at, Member(*row, "name"), snippet,
                             phone::MarkerIcon::FromFile(markerName + ".png"), MarkerAlpha(), zindex);
        // The view's own anchor for the icon; the window over its middle.
        options.anchor.reset();
        const std::string id = AddMarker(options);
        if (id.empty()) continue;
        m_dataMarker[id] = row;
        m_dicMarkers[code] = id;
    }
    return false;
}

void ViewMaskMap::OnMarkerClick(const std::string& a_strMarkerId, const RowPtr& a_row) {
    if (destroyed() || !_map || !a_row) return;
    for (const std::string& id : m_ltBigMarkers)
        if (auto it = m_dataMarker.find(id); it != m_dataMarker.end())
            _map->SetIcon(id, Member(*it->second, "markerName") + ".png");
    m_ltBigMarkers.clear();
    _map->SetIcon(a_strMarkerId, Member(*a_row, "markerName") + "b.png");
    m_ltBigMarkers.push_back(a_strMarkerId);
    ShowPanel(*a_row);
}

void ViewMaskMap::SetText(const char* a_szName, const std::string& a_strText) {
    if (engine::Text* text = Texts[a_szName]) text->SetText(a_strText);
}

void ViewMaskMap::ShowPanel(const HKeyValueDataNode& a_row) {
    SetText("Text_StoreName",
            maskmap::StoreNameText(Member(a_row, "name"), HString::ToAtod(Member(a_row, "distance"), 0)));
    if (engine::Text* text = Texts["Text_StoreAddr"])
        text->SetPlainText(maskmap::NullToDash(Member(a_row, "addr")));
    SetText("Text_Amount", maskmap::NullToDash(maskmap::StockOf(Member(a_row, "remain_stat")).panelText));
    const HKeyValueDataNode* stockAt = a_row.FindChild("stock_at");
    if (engine::Text* text = Texts["Text_update"])
        text->SetPlainText(stockAt ? maskmap::NullToDash(stockAt->Value()) : "-");
    if (engine::Button* find = Buttons["BtnFindLoad"]) {
        const std::string link = DirectionsLink(Config::GetString(kDirectionsSetting), a_row);
        find->onClick().RemoveAllListeners();
        find->onClick().AddListener([link] {
            if (link.empty()) {
                engine::Log::Warning(std::string("ViewMaskMap: ") + kDirectionsSetting +
                                     " is not set; nothing opens");
                return;
            }
            engine::OpenURL(link);
        });
    }
    if (m_layoutMarketInfo) m_layoutMarketInfo->object().SetActive(true);
    Ref<ViewMaskMap> self(this);
    RunNextFrameOnMainThread(
        [self] {
            ViewMaskMap* s = self.Get();
            if (!s || s->destroyed() || !s->_MapFrame) return;
            const float height = s->_MapFrame->rect().height;
            if (height == s->m_fLastViewHeight) return;
            s->m_fLastViewHeight = height;
            ++s->m_nPanelPlacements;
            s->PlaceMap();
        },
        1);
}

VESKO_COMPONENT(ViewMaskMap, .Base<HDicObject>()
                                 .Field("ViewComponent", &ViewMaskMap::ViewComponent)
                                 .Method("OnBtnBack", &ViewMaskMap::OnBtnBack)
                                 .Method("OnBtnInfo", &ViewMaskMap::OnBtnInfo));

}  // namespace vesko
