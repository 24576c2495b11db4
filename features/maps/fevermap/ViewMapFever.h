#pragma once

#include <optional>
#include <string>
#include <vector>

#include "features/maps/captured/CapturedMarkerMap.h"
#include "framework/ui/screens/ScreenScript.h"

namespace vesko {

class MarkerFever;

// The regional fever map: the server's regions with their average temperature, asked once per opening before
// the map is made, nearest first; every camera stop draws, as captured MarkerFever widgets in five bands, the
// regions the visible part shows that have no marker yet. A tap opens the window with the name and average.
class ViewMapFever : public PublishedScript<ViewMapFever, CapturedMarkerMap> {
public:
    static constexpr double kCircleMetres = 2000;

    engine::Ref<MarkerFever> _MarkerFever;
    // The visible region at the latest camera stop; unset until the first one.
    std::optional<phone::LatLngBounds> m_mapBounds;

    ViewMapFever() = default;
    ViewMapFever(const ViewMapFever& a_other)
        : PublishedScript(a_other), _MarkerFever(a_other._MarkerFever) {}

    void OnInit() override;
    // The legend's title: what the markers' colours (in the user's temperature unit) and the circle around
    // the user mean.
    static std::string LegendTitle();
    // The label of a colour band: where it begins in the user's temperature unit ("< 35.5" for the first).
    static std::string BandLabel(int a_nBand);

    // The reply's rows with an average above 0 and a position, each with its plane distance in degrees from
    // a_from and "marked" "0", nearest first (equal distances in the reply's order).
    static std::vector<HKeyValueDataNode::Ptr> RegionRows(HKeyValueData& a_reply, phone::LatLng a_from);
    // The row's position read in full precision; none unless both are numbers.
    static std::optional<phone::LatLng> RegionPosition(const HKeyValueDataNode& a_row);
    // The positions of the rows, read once, in their order.
    static std::vector<std::optional<phone::LatLng>> RegionPositions(
        const std::vector<HKeyValueDataNode::Ptr>& a_rows);
    // Whether a held region lies inside the bounds, borders included.
    static bool Inside(const std::optional<phone::LatLng>& a_at,
                       const std::optional<phone::LatLngBounds>& a_bounds) {
        return a_at && a_bounds && a_bounds->Contains(*a_at);
    }
    bool Replied() const { return m_bReplied; }

protected:
    bool ReadsStartArguments() const override { return false; }
    std::string DistanceText() const override { return ""; }
    double CircleRadiusMetres() const override { return kCircleMetres; }
    std::optional<engine::Color32> CircleFill() const override { return std::nullopt; }
    // Camera stops only filter the held rows.
    void SendQuery(phone::LatLng /*a_target*/, ReplyCallback a_cb) override { a_cb(""); }
    void OnLocationReady() override;
    void OnMapReadyDone() override;

    engine::Object* MarkerTemplate() override;
    bool PassMayStart() const override { return m_mapBounds.has_value(); }
    bool TakesRow(int a_nIndex, const HKeyValueDataNode& a_row) const override;
    std::optional<phone::LatLng> FillWidget(engine::Object& a_widget, HKeyValueDataNode& a_row) override;
    engine::RectTransform* WidgetRect(engine::Object& a_widget) override;
    engine::Image* WidgetImage(engine::Object& a_widget) override;
    std::pair<std::string, std::string> MarkerTexts(engine::Object& a_widget) override;

private:
    void OnFeverReply(std::string a_strReply);
    void OnRegions(HKeyValueData a_reply);
    void OnFeverIdle();

    bool m_bReplied = false;
    // The positions of m_data's rows by index, read when the reply was taken.
    std::vector<std::optional<phone::LatLng>> m_positions;
};

}  // namespace vesko
