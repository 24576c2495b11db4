#pragma once

#include <optional>
#include <string>
#include <vector>

#include "features/maps/captured/MarkerCapture.h"
#include "features/maps/map/MapFrame.h"
#include "platform/engine/Ref.h"

namespace vesko {

namespace engine {
class Image;
class Object;
}  // namespace engine

// A map whose markers are pictures of small widgets: a pool of copies of the template's marker widget lies
// under _CaptureArea, a pass fills up to a pool's worth of them with unmarked rows, lets the frame draw them,
// reads each back from the screen, cuts it to the outline of the widget's own picture and adds it as a
// marker's icon, then goes on with the next batch. Passes share the pool, so they never overlap: a pass
// waits frame by frame while another one owns it.
class CapturedMarkerMap : public MapFrame {
public:
    static constexpr int kMarkerCacheSize = 10;
    // Dispatcher cycles between the ready map and the pool.
    static constexpr int kPoolDelayCycles = 5;
    static constexpr float kCapturedMarkerAlpha = 0.8f;

    int m_nMarkerCacheSize = kMarkerCacheSize;
    // The widget pool; empty until it is made.
    std::vector<engine::Ref<engine::Object>> m_markers;

    // Whether a pass owns the pool now.
    bool PoolOwned() const { return m_bPoolOwned; }
    // Captures that gave no picture (an area off the screen, a screen not drawn) and added no marker.
    int FailedCaptures() const { return m_nFailedCaptures; }

    void CreateMarkerPool();

protected:
    CapturedMarkerMap() = default;
    CapturedMarkerMap(const CapturedMarkerMap& a_other) : MapFrame(a_other) {}

    // The template's marker widget the pool copies.
    virtual engine::Object* MarkerTemplate() = 0;
    // Checked once the pool exists; false ends the pass before it takes the pool.
    virtual bool PassMayStart() const { return true; }
    // Whether the unmarked row at the index of m_data goes into this pass; a row left out stays unmarked for
    // a later one.
    virtual bool TakesRow(int /*a_nIndex*/, const HKeyValueDataNode& /*a_row*/) const { return true; }
    // Puts the row into the widget; none for a row with no position (it is marked and gets no marker).
    virtual std::optional<phone::LatLng> FillWidget(engine::Object& a_widget, HKeyValueDataNode& a_row) = 0;
    // The widget's rectangle, captured, and the image whose picture gives the outline.
    virtual engine::RectTransform* WidgetRect(engine::Object& a_widget) = 0;
    virtual engine::Image* WidgetImage(engine::Object& a_widget) = 0;
    // The title and snippet of the marker the widget's capture becomes.
    virtual std::pair<std::string, std::string> MarkerTexts(engine::Object& a_widget) = 0;

    std::optional<MarkerSpec> MarkerFor(HKeyValueDataNode& /*a_row*/) override { return std::nullopt; }
    float MarkerAlpha() const override { return kCapturedMarkerAlpha; }
    MarkerClick MarkerClickMode() const override { return MarkerClick::Observe; }
    const char* DetailViewName() const override { return nullptr; }
    void OnMapReadyDone() override;
    engine::FrameTask MarkerPass() override;

private:
    // Who owns the pool; given back when the pass ends, returns early or is stopped.
    class PoolOwner {
    public:
        explicit PoolOwner(CapturedMarkerMap& a_map) : m_map(&a_map) { a_map.m_bPoolOwned = true; }
        ~PoolOwner() { m_map->m_bPoolOwned = false; }
        PoolOwner(const PoolOwner&) = delete;
        PoolOwner& operator=(const PoolOwner&) = delete;

    private:
        CapturedMarkerMap* m_map;
    };

    struct BatchEntry {
        engine::Object* widget;
        phone::LatLng position;
    };
    void CaptureBatch(const std::vector<BatchEntry>& a_batch, std::optional<OpacityMask>& a_mask);

    bool m_bPoolOwned = false;
    int m_nFailedCaptures = 0;
};

}  // namespace vesko
