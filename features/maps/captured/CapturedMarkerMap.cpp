/*
 * Turns rows of map data into markers by filling pooled widgets, reading them back from the screen
 * and handing the captures to a worker. CreateMarkerPool makes the widgets some cycles after the
 * map is ready; MarkerPass fills them, CaptureBatch takes the pictures and starts PrepareBatch in
 * a thread, and AddPreparedBatch puts finished batches on the map. The worker never touches
 * m_preparing, and the map reads a queued batch's captures only after its done flag is set. A
 * widget has to be drawn before it can be read, so the frame waits in MarkerPass must keep their
 * places.
 */
#include "features/maps/captured/CapturedMarkerMap.h"

#include <utility>

#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/resources/HUtil.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/phone/map/MapIcons.h"
#include "platform/phone/map/MapView.h"

namespace vesko {

using engine::Ref;
using phone::LatLng;

namespace {

// The pool's widgets side by side under the capture area, in rows of this many, so that none covers another
// when they are drawn for the capture.
constexpr int kPoolColumns = 5;
constexpr float kPoolGap = 8;

}  // namespace

void CapturedMarkerMap::OnMapReadyDone() {
    Ref<CapturedMarkerMap> self(this);
    // The map can be closed during the delay, so the work holds a Ref and checks it when it
    // finally runs.
    RunNextFrameOnMainThread(
        [self] {
            if (CapturedMarkerMap* s = self.Get(); s && !s->destroyed()) s->CreateMarkerPool();
        },
        kPoolDelayCycles);
}

void CapturedMarkerMap::CreateMarkerPool() {
    // A second call leaves a filled pool as it is.
    if (!m_markers.empty() || !_CaptureArea) return;
    engine::Object* source = MarkerTemplate();
    if (!source) {
        engine::Log::Error("No marker widget in the template: " + object().name());
        return;
    }
    const engine::RectTransform* sourceRect = engine::RectTransform::Of(*source);
    const engine::Vec2 size = sourceRect ? sourceRect->size() : engine::Vec2{};
    for (int i = 0; i < m_nMarkerCacheSize; ++i) {
        engine::Object* copy = engine::Object::Instantiate(*source, &_CaptureArea->object());
        copy->SetLocalScale({1, 1, 1});
        copy->SetActive(true);
        if (engine::RectTransform* rect = engine::RectTransform::Of(*copy)) {
            rect->SetAnchorMin({0, 1});
            rect->SetAnchorMax({0, 1});
            rect->SetPivot({0, 1});
            // With widgets of 100 by 40, copy 7 falls in column 2, row 1, at x = 8 + 2 * 108 = 224
            // and y = -8 - 48 = -56; y is negative because the anchor is the top left corner.
            const int column = i % kPoolColumns, row = i / kPoolColumns;
            rect->SetAnchoredPosition(
                {kPoolGap + column * (size.x + kPoolGap), -kPoolGap - row * (size.y + kPoolGap)});
        }
        m_markers.emplace_back(copy);
    }
    source->SetActive(false);
}

engine::FrameTask CapturedMarkerMap::MarkerPass() {
    // A pass may begin before the delayed pool exists, so it waits for the first widget.
    while (m_markers.empty()) {
        if (destroyed()) co_return;
        co_await engine::NextFrame{};
    }
    if (destroyed() || !PassMayStart()) co_return;
    // Nothing suspends between the end of this loop and the PoolOwner below, so two waiting passes
    // cannot both find the pool free.
    while (m_bPoolOwned) {
        co_await engine::NextFrame{};
        if (destroyed()) co_return;
    }
    PoolOwner owner(*this);
    // Declared after the owner, the hold is released before it on every way out: first the lock,
    // then the pool.
    MarkerLock::Hold hold = m_lockAddMarkers.Take();
    ShowCaptureArea(true);
    co_await engine::NextFrame{};
    if (destroyed()) co_return;

    std::shared_ptr<const OpacityMask> mask;
    std::vector<BatchEntry> batch;
    const size_t poolSize = m_markers.size();
    // Batches a stopped pass captured come first: their rows are marked already.
    // Rows that arrive while the pass waits are taken by this pass too.
    for (int i = 0; i < m_data.Count(); ++i) {
        if (RowPtr row = m_data[i]) {
            const HKeyValueDataNode* marked = row->FindChild("marked");
            if ((!marked || marked->Value() != "1") && TakesRow(i, *row)) {
                // The batch size doubles as the index of the next free widget. It stays below the
                // pool size because a full batch is captured and cleared before another row is
                // read, and a row without a position leaves it unchanged, so the next row refills
                // the same widget.
                engine::Object* widget = m_markers[batch.size()].Get();
                std::optional<LatLng> at = widget ? FillWidget(*widget, *row) : std::nullopt;
                // Set before the capture, so a later pass skips this row even when it had no
                // position or its capture gave no picture.
                row->SetChild("marked", "1");
                if (at) batch.push_back({widget, *at});
            }
        }
        const bool last = i == m_data.Count() - 1;
        // With a pool of 10 and 23 rows to take, captures happen at 10, 20 and 23. The test stands
        // outside the row check so that a last row that is left out still flushes a part-filled
        // batch.
        if (batch.empty() || (batch.size() < poolSize && !last)) continue;
        // The new contents reach the screen only when this frame is drawn; reading earlier would
        // capture what the widgets showed before.
        co_await engine::EndOfFrame{};
        if (destroyed()) co_return;
        m_preparing.push_back(CaptureBatch(batch, mask));
        co_await engine::NextFrame{};
        if (destroyed()) co_return;
        AddPreparedBatch();
        batch.clear();
    }
    // Batches can still be with the worker after the last row; the pool and the lock stay held
    // until their markers are added.
    while (!m_preparing.empty()) {
        co_await engine::NextFrame{};
        if (destroyed()) co_return;
        AddPreparedBatch();
    }
    co_await engine::NextFrame{};
    if (destroyed()) co_return;
    ShowCaptureArea(false);
}

std::shared_ptr<CapturedMarkerMap::PreparedBatch> CapturedMarkerMap::CaptureBatch(
    const std::vector<BatchEntry>& a_batch, std::shared_ptr<const OpacityMask>& a_mask) {
    engine::CanvasScaler* scaler =
        _CaptureArea ? _CaptureArea->object().GetComponentInParent<engine::CanvasScaler>() : nullptr;
    auto prepared = std::make_shared<PreparedBatch>();
    for (const BatchEntry& entry : a_batch) {
        engine::RectTransform* rect = WidgetRect(*entry.widget);
        std::shared_ptr<engine::Texture2D> texture = HUtil::CaptureRectTransform(rect, scaler);
        if (!texture || texture->width() <= 0 || texture->height() <= 0) {
            ++m_nFailedCaptures;
            engine::Log::Error("Marker capture gave no picture: " + entry.widget->name());
            continue;
        }
        // Still empty if an earlier widget had no usable picture, so the next capture of the pass
        // tries again.
        if (!a_mask) {
            const engine::Image* image = WidgetImage(*entry.widget);
            if (image && image->sprite())
                if (std::optional<OpacityMask> mask =
                        OpacityMask::FromSprite(*image->sprite(), texture->width(), texture->height()))
                    a_mask = std::make_shared<const OpacityMask>(std::move(*mask));
        }
        auto [title, snippet] = MarkerTexts(*entry.widget);
        Capture capture;
        capture.texture = std::move(texture);
        capture.position = entry.position;
        capture.title = std::move(title);
        capture.snippet = std::move(snippet);
        capture.widgetName = entry.widget->name();
        prepared->captures.push_back(std::move(capture));
    }
    // The cut and the conversion of every pixel, and the faded copy drawing would make, are off the frame.
    // Counted until the work is gone, run or dropped unrun (a dispatcher emptied at a reset).
    struct OnWorkers {
        OnWorkers() { ++s_nOnWorkers; }
        ~OnWorkers() { --s_nOnWorkers; }
        OnWorkers(const OnWorkers&) = delete;
        OnWorkers& operator=(const OnWorkers&) = delete;
    };
    // Everything the work needs is copied in, the alpha included, so it never reaches back to the
    // map. The counter object is shared, so copies of the work still count once.
    HProcManager::RunInThread(
        [prepared, mask = a_mask, alpha = MarkerAlpha(), counted = std::make_shared<OnWorkers>()] {
            PrepareBatch(*prepared, mask.get(), alpha);
            prepared->done.store(true, std::memory_order_release);
        });
    return prepared;
}

void CapturedMarkerMap::PrepareBatch(PreparedBatch& a_batch, const OpacityMask* a_mask, float a_fAlpha) {
    for (Capture& capture : a_batch.captures) {
        // The cut comes before the icon, which is made from the texture's pixels as they are then;
        // ApplyTo may also replace the texture with a resized one.
        if (a_mask) capture.masked = a_mask->ApplyTo(capture.texture);
        capture.icon = phone::MapIcons::Prepare(*capture.texture, a_fAlpha);
    }
}

void CapturedMarkerMap::AddPreparedBatch() {
    // Only the front batch is looked at, so a later one that finishes first waits its turn. The
    // acquire pairs with the worker's release and makes its icons and masked flags visible here.
    if (m_preparing.empty() || !m_preparing.front()->done.load(std::memory_order_acquire)) return;
    const std::shared_ptr<PreparedBatch> batch = std::move(m_preparing.front());
    m_preparing.pop_front();
    for (Capture& capture : batch->captures) {
        if (!capture.masked) engine::Log::Error("Marker capture kept its own opacity: " + capture.widgetName);
        // A picture that could not be made is made from the texture when the marker is added, as before.
        phone::MarkerIcon icon = capture.icon ? phone::MarkerIcon::FromPrepared(capture.texture, capture.icon)
                                              : phone::MarkerIcon::FromTexture(capture.texture);
        AddMarker(NewMarkerOptions(capture.position, capture.title, capture.snippet, std::move(icon),
                                   MarkerAlpha(), 1));
    }
}

}  // namespace vesko
