/*
 * Asks for the stations of the visible map region, fills a marker widget from each station row and
 * fetches a station's readings when its marker is tapped. The marker's window title doubles as the
 * state of that tap: while it is empty a tap sends a request, and once OnFeed has filled it a tap
 * sends none. Replies and parsed feeds arrive later, so the callbacks hold a Ref and look the
 * screen up again before they touch it.
 */
#include "features/maps/dust/ViewMapDust.h"

#include <charconv>
#include <utility>

#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/device/native/NativeManager.h"
#include "features/maps/dust/MarkerDust.h"
#include "framework/core/text/Language.h"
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

// The shortest text that reads back as the number, never in exponent form.
std::string PlainDecimal(double a_dValue) {
    // Fixed notation of a very large or very small number can need more than 64 characters;
    // to_chars then reports an error and the text becomes "0". Coordinates such as 37.5 fit easily
    // and come out as "37.5".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, a_dValue, std::chars_format::fixed);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0");
}

// Follows one key per level. The null test at the top of the loop covers both a missing start node
// and a key not found at the previous level. The last lookup is not tested here, so callers have
// to check the result.
const HKeyValueDataNode* Path(const HKeyValueDataNode* a_node, std::initializer_list<const char*> a_keys) {
    for (const char* key : a_keys) {
        if (!a_node) return nullptr;
        a_node = a_node->FindChild(key);
    }
    return a_node;
}

}  // namespace

std::string ViewMapDust::BoundsText(const phone::LatLngBounds& a_bounds) {
    // Commas separate the four numbers, so none may appear inside one; to_chars writes a point as
    // decimal sign whatever the locale.
    return PlainDecimal(a_bounds.southwest.lat) + "," + PlainDecimal(a_bounds.southwest.lng) + "," +
           PlainDecimal(a_bounds.northeast.lat) + "," + PlainDecimal(a_bounds.northeast.lng);
}

std::optional<std::string> ViewMapDust::ReadingsTitle(const HKeyValueData& a_feed) {
    const HKeyValueDataNode* iaqi = Path(a_feed.ToKeyValueDataNode().get(), {"data", "iaqi"});
    // Without readings the title stays empty, so that the next tap asks again.
    if (!iaqi) return std::nullopt;
    // One missing reading leaves only its own place blank. The title still is not empty, so the
    // station counts as answered and is not asked again.
    const HKeyValueDataNode* pm10 = Path(iaqi, {"pm10", "v"});
    const HKeyValueDataNode* pm25 = Path(iaqi, {"pm25", "v"});
    return "pm10 : " + (pm10 ? pm10->Value() : std::string()) +
           "   pm25 : " + (pm25 ? pm25->Value() : std::string());
}

std::string ViewMapDust::CitySnippet(const std::string& a_strCity) {
    // "City (North)" gives "North". Without "(" the name is kept from its start, but a stray ")"
    // is removed there too.
    const size_t open = a_strCity.find('(');
    std::string out = open == std::string::npos ? a_strCity : a_strCity.substr(open + 1);
    std::erase(out, ')');
    return out;
}

void ViewMapDust::OnStarted() {
    NativeManager::ShowToast(Language::GetString("msg_dust_map_start"), kToastDuration);
}

std::string ViewMapDust::DistanceText() const {
    const HKeyValueDataNode* value = AppData::current().appValue.FindChild(kDistanceKey);
    return value ? value->Value() : "";
}

void ViewMapDust::SendQuery(LatLng /*a_target*/, ReplyCallback a_cb) {
    // The query covers the region visible at this moment, which is why the target point goes
    // unused.
    const std::optional<phone::LatLngBounds> region = _map ? _map->VisibleRegion() : std::nullopt;
    if (!region || destroyed()) {
        // Nothing asked: the point is given back, so that the next stop here asks.
        a_cb("");
        return;
    }
    ApiManager::current().GetDustMap(BoundsText(*region), std::move(a_cb));
}

bool ViewMapDust::ReplyAnswered(const HKeyValueData& a_reply) const {
    // Error statuses arrive as "Error : ..." and text that is not JSON as an empty tree.
    return a_reply.Count() > 0;
}

// An unset template has to be caught here, because object() is reached through the Ref.
engine::Object* ViewMapDust::MarkerTemplate() { return _MarkerDust ? &_MarkerDust->object() : nullptr; }

// Copies one station row into the widget and answers where it belongs; no value means that the row
// gets no position and the widget was left untouched.
std::optional<LatLng> ViewMapDust::FillWidget(engine::Object& a_widget, HKeyValueDataNode& a_row) {
    MarkerDust* marker = a_widget.GetComponent<MarkerDust>();
    const std::optional<LatLng> at = RowPosition(a_row, "lat", "lon");
    if (!marker || !at) {
        engine::Log::Info("Station without a position skipped");
        return std::nullopt;
    }
    const HKeyValueDataNode* aqi = a_row.FindChild("aqi");
    const std::string text = aqi ? aqi->Value() : "";
    // The same text sets both the band and the title. One that is not a number, such as "-", is
    // shown as it stands in the colours of band 0. MarkerIndex has to be set before UpdateItem,
    // which picks the colours by it.
    marker->MarkerIndex = MarkerDust::BandOf(text);
    if (marker->Title) marker->Title->SetPlainText(text);
    marker->latLng = *at;
    marker->UpdateItem();
    return at;
}

// A marker without its own rect falls back to the rect of the widget object; WidgetImage has no
// such fallback and answers null.
engine::RectTransform* ViewMapDust::WidgetRect(engine::Object& a_widget) {
    MarkerDust* marker = a_widget.GetComponent<MarkerDust>();
    return marker && marker->rect ? marker->rect.Get() : engine::RectTransform::Of(a_widget);
}

engine::Image* ViewMapDust::WidgetImage(engine::Object& a_widget) {
    MarkerDust* marker = a_widget.GetComponent<MarkerDust>();
    return marker ? marker->BG.Get() : nullptr;
}

void ViewMapDust::OnMarkerClick(const std::string& a_strMarkerId, const RowPtr& /*a_row*/) {
    if (destroyed() || !_map) return;
    // Readings already shown: the window opens with them.
    if (!_map->MarkerTitle(a_strMarkerId).empty()) return;
    // The station is asked for by the position of its marker on the map, not by the row.
    const std::optional<LatLng> at = _map->MarkerPosition(a_strMarkerId);
    if (!at) return;
    Ref<ViewMapDust> self(this);
    ApiManager::current().GetDustInfo(at->lat, at->lng, [self, a_strMarkerId](std::string a_strReply) {
        ViewMapDust* s = self.Get();
        // An empty reply ends here with the title still empty, so a later tap sends the request
        // again.
        if (!s || s->destroyed() || a_strReply.empty()) return;
        // Parsing is asynchronous as well, so the screen can go away between the reply and the
        // parsed feed; the inner callback therefore resolves the Ref a second time.
        engine::Spawn(HKeyValueData::FromJsonStringAsync(std::move(a_strReply)),
                      std::function<void(HKeyValueData)>([self, a_strMarkerId](HKeyValueData a_feed) {
                          if (ViewMapDust* t = self.Get()) t->OnFeed(a_strMarkerId, std::move(a_feed));
                      }));
    });
}

void ViewMapDust::OnFeed(const std::string& a_strMarkerId, HKeyValueData a_feed) {
    if (destroyed() || !_map) return;
    const std::optional<std::string> title = ReadingsTitle(a_feed);
    if (!title) {
        engine::Log::Info("Station feed without readings");
        return;
    }
    const HKeyValueDataNode* city = Path(a_feed.ToKeyValueDataNode().get(), {"data", "city", "name"});
    // A feed without a city name still shows its readings, with an empty snippet.
    _map->SetSnippet(a_strMarkerId, CitySnippet(city ? city->Value() : ""));
    _map->SetTitle(a_strMarkerId, *title);
}

VESKO_COMPONENT(ViewMapDust, .Base<HDicObject>()
                                 .Field("ViewComponent", &ViewMapDust::ViewComponent)
                                 .Field("_MarkerDust", &ViewMapDust::_MarkerDust)
                                 .Method("OnBtnBack", &ViewMapDust::OnBtnBack));

}  // namespace vesko
