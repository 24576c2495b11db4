#pragma once

#include <atomic>
#include <deque>
#include <memory>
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
class Texture2D;
}  // namespace engine
namespace phone {
class MapIconImage;
}  // namespace phone

// A map whose markers are pictures of small widgets: a pool of copies of the template's marker widget lies
// under _CaptureArea, a pass fills up to a pool's worth of them with unmarked rows, lets the frame draw them,
// reads each back from the screen and goes on with the next batch, while a worker cuts the captures to the
// outline of the widget's own picture and makes their marker pictures; a batch's markers are added once its
// pictures are made, in the order of the batches and one batch a frame. Passes share the pool, so they never
// overlap: a pass waits frame by frame while another one owns it.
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
    // Batches captured whose markers are not added yet.
    int PreparingBatches() const { return static_cast<int>(m_preparing.size()); }
    // Batches of every map queued for a worker and not yet done with (a closed map's too).
    static int BatchesOnWorkers() { return s_nOnWorkers.load(); }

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
    struct Capture {
        std::shared_ptr<engine::Texture2D> texture;
        phone::LatLng position;
        std::string title;
        std::string snippet;
        std::string widgetName;
        // Made on the worker: the picture, and whether the outline could be applied.
        std::shared_ptr<const phone::MapIconImage> icon;
        bool masked = true;
    };
    // A batch's captures, handed whole to a worker; done once their pictures are made. The worker holds
    // nothing of the map, so a map closed meanwhile only drops the batch.
    struct PreparedBatch {
        std::vector<Capture> captures;
        std::atomic<bool> done{false};
    };
    // Reads the batch's widgets back from the screen and starts the worker on them; the outline is taken
    // from the first widget picture once per pass.
    std::shared_ptr<PreparedBatch> CaptureBatch(const std::vector<BatchEntry>& a_batch,
                                                std::shared_ptr<const OpacityMask>& a_mask);
    static void PrepareBatch(PreparedBatch& a_batch, const OpacityMask* a_mask, float a_fAlpha);
    // Adds the markers of the oldest batch once its pictures are made.
    void AddPreparedBatch();

    bool m_bPoolOwned = false;
    int m_nFailedCaptures = 0;
    std::deque<std::shared_ptr<PreparedBatch>> m_preparing;
    static inline std::atomic<int> s_nOnWorkers{0};
};

}  // namespace vesko
