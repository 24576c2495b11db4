#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "features/maps/map/MapFrame.h"
#include "framework/ui/screens/ScreenScript.h"

namespace vesko {

// The mask-stock map: the public mask-stock service's stores around the camera within MASK_MAP_DISTANCE
// metres, each marker's packaged icon showing its stock level and stacked by it (more stock above), the
// weekday's purchase rule above the map, and a panel with the tapped store's name, distance, address, stock
// and update time and its directions button. Optional arguments Lat and Lng (both non-zero) give the start;
// reached through a "view:ViewMaskMap" link.
class ViewMaskMap : public PublishedScript<ViewMaskMap, MapFrame> {
public:
    static constexpr const char* kDistanceKey = "MASK_MAP_DISTANCE";
    static constexpr const char* kInfoUrlKey = "MASK_MAP_INFO_URL";
    static constexpr const char* kTextKey = "MASK_MAP_TEXT";
    static constexpr const char* kDirectionsSetting = "URL_DIRECTIONS";
    static constexpr float kInitZoom = 16;
    static constexpr int kToastDuration = 3500;
    // The string-table key of the toast when the public data service refuses a query.
    static constexpr const char* kRefusedKey = "maskmap_busy";

    // The information panel (the mark "MarkerInfo"), hidden until the first tap.
    engine::Ref<engine::RectTransform> m_layoutMarketInfo;
    std::string m_strInfoUrl;
    // Store code -> the id of its marker.
    std::unordered_map<std::string, std::string> m_dicMarkers;
    // The markers shown with the enlarged icon.
    std::vector<std::string> m_ltBigMarkers;
    float m_fLastViewHeight = 0;
    // Where the pass's search for rows without a marker goes on, downwards.
    int m_nNewRowCursor = -1;
    // How many rows the last merge held, each with its level: a merge appends its new rows after them.
    int m_nPreparedRows = 0;
    // The pass's first step restacked in this frame.
    bool m_bRestacked = false;
    // How often a tap re-placed the map because the panel changed _MapFrame's height.
    int m_nPanelPlacements = 0;

    ViewMaskMap() { m_fInitZoom = kInitZoom; }
    ViewMaskMap(const ViewMaskMap& a_other) : PublishedScript(a_other) {}

    void UpdateView();
    void OnBtnInfo();
    // The directions link of a store: the base + "/link/to/" + the name as one path segment + "," + lat +
    // "," + lng; empty without a base.
    static std::string DirectionsLink(const std::string& a_strBase, const HKeyValueDataNode& a_row);

protected:
    void OnStarted() override;
    std::string DistanceText() const override;
    double DistanceUnitMetres() const override { return 1; }
    void SendQuery(phone::LatLng a_target, ReplyCallback a_cb) override;
    std::string ReplyJson(const std::string& a_strReply) const override { return a_strReply; }
    bool ReplyAnswered(const HKeyValueData& a_reply) const override;
    const char* RowsMember() const override { return "stores"; }
    const char* RowKey() const override { return "code"; }
    // A new store's distance and stacking level, read on the worker with the reply.
    RowPreparer RowsPreparer() const override;
    void OnRowsMerged() override;
    std::optional<MarkerSpec> MarkerFor(HKeyValueDataNode& /*a_row*/) override { return std::nullopt; }
    MarkerClick MarkerClickMode() const override { return MarkerClick::Consume; }
    void OnMarkerClick(const std::string& a_strMarkerId, const RowPtr& a_row) override;
    const char* DetailViewName() const override { return nullptr; }
    void OnMapCreated() override { m_ltLatLngList.clear(); }
    // A pass first sets the stacking of the rows marked before, all at once, then adds the new rows' markers
    // a few a frame from the top of the stacking down.
    void OnRowMarkersBegin() override;
    bool AddRowMarkers(int a_nRows) override;

private:
    void ShowPanel(const HKeyValueDataNode& a_row);
    void SetText(const char* a_szName, const std::string& a_strText);
};

}  // namespace vesko
