#pragma once

#include <optional>
#include <string>

#include "features/maps/captured/CapturedMarkerMap.h"
#include "framework/ui/screens/ScreenScript.h"

namespace vesko {

class MarkerDust;

// The air-quality map: the public index service's stations in the visible region, asked again when the
// camera stops at least DUST_MAP_DISTANCE metres from every earlier query point, each drawn as a captured
// MarkerDust in its band's colours. A tap on a station without readings asks for its particulate values and
// puts them into the marker's window.
class ViewMapDust : public PublishedScript<ViewMapDust, CapturedMarkerMap> {
public:
    static constexpr const char* kDistanceKey = "DUST_MAP_DISTANCE";
    static constexpr float kInitZoom = 12.5f;
    static constexpr int kToastDuration = 3500;

    engine::Ref<MarkerDust> _MarkerDust;

    ViewMapDust() { m_fInitZoom = kInitZoom; }
    ViewMapDust(const ViewMapDust& a_other) : PublishedScript(a_other), _MarkerDust(a_other._MarkerDust) {}

    // "swLat,swLng,neLat,neLng" in plain decimals.
    static std::string BoundsText(const phone::LatLngBounds& a_bounds);
    // The window title of a station feed: "pm10 : " + pm10 + "   pm25 : " + pm25; none without readings.
    static std::optional<std::string> ReadingsTitle(const HKeyValueData& a_feed);
    // The part of the city name after its first "(" with every ")" removed; the whole name without "(".
    static std::string CitySnippet(const std::string& a_strCity);

protected:
    bool ReadsStartArguments() const override { return false; }
    void OnStarted() override;
    std::string DistanceText() const override;
    double DistanceUnitMetres() const override { return 1; }
    std::optional<engine::Color32> CircleFill() const override { return std::nullopt; }
    void SendQuery(phone::LatLng a_target, ReplyCallback a_cb) override;
    std::string ReplyJson(const std::string& a_strReply) const override { return a_strReply; }
    // Any JSON reply counts as answered; a failed one gives its query point back.
    bool ReplyAnswered(const HKeyValueData& a_reply) const override;
    const char* RowKey() const override { return "uid"; }
    void OnMarkerClick(const std::string& a_strMarkerId, const RowPtr& a_row) override;

    engine::Object* MarkerTemplate() override;
    std::optional<phone::LatLng> FillWidget(engine::Object& a_widget, HKeyValueDataNode& a_row) override;
    engine::RectTransform* WidgetRect(engine::Object& a_widget) override;
    engine::Image* WidgetImage(engine::Object& a_widget) override;
    std::pair<std::string, std::string> MarkerTexts(engine::Object& /*a_widget*/) override { return {}; }

private:
    void OnFeed(const std::string& a_strMarkerId, HKeyValueData a_feed);
};

}  // namespace vesko
