#include "features/maps/captured/CapturedMarkerMap.h"

#include <utility>

#include "framework/core/resources/HUtil.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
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
    RunNextFrameOnMainThread(
        [self] {
            if (CapturedMarkerMap* s = self.Get(); s && !s->destroyed()) s->CreateMarkerPool();
        },
        kPoolDelayCycles);
}

void CapturedMarkerMap::CreateMarkerPool() {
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
            const int column = i % kPoolColumns, row = i / kPoolColumns;
            rect->SetAnchoredPosition(
                {kPoolGap + column * (size.x + kPoolGap), -kPoolGap - row * (size.y + kPoolGap)});
        }
        m_markers.emplace_back(copy);
    }
    source->SetActive(false);
}

engine::FrameTask CapturedMarkerMap::MarkerPass() {
    while (m_markers.empty()) {
        if (destroyed()) co_return;
        co_await engine::NextFrame{};
    }
    if (destroyed() || !PassMayStart()) co_return;
    while (m_bPoolOwned) {
        co_await engine::NextFrame{};
        if (destroyed()) co_return;
    }
    PoolOwner owner(*this);
    MarkerLock::Hold hold = m_lockAddMarkers.Take();
    ShowCaptureArea(true);
    co_await engine::NextFrame{};
    if (destroyed()) co_return;

    std::optional<OpacityMask> mask;
    std::vector<BatchEntry> batch;
    const size_t poolSize = m_markers.size();
    // Rows that arrive while the pass waits are taken by this pass too.
    for (int i = 0; i < m_data.Count(); ++i) {
        if (RowPtr row = m_data[i]) {
            const HKeyValueDataNode* marked = row->FindChild("marked");
            if ((!marked || marked->Value() != "1") && TakesRow(i, *row)) {
                engine::Object* widget = m_markers[batch.size()].Get();
                std::optional<LatLng> at = widget ? FillWidget(*widget, *row) : std::nullopt;
                row->SetChild("marked", "1");
                if (at) batch.push_back({widget, *at});
            }
        }
        const bool last = i == m_data.Count() - 1;
        if (batch.empty() || (batch.size() < poolSize && !last)) continue;
        co_await engine::EndOfFrame{};
        if (destroyed()) co_return;
        CaptureBatch(batch, mask);
        co_await engine::NextFrame{};
        if (destroyed()) co_return;
        batch.clear();
    }
    co_await engine::NextFrame{};
    if (destroyed()) co_return;
    ShowCaptureArea(false);
}

void CapturedMarkerMap::CaptureBatch(const std::vector<BatchEntry>& a_batch,
                                     std::optional<OpacityMask>& a_mask) {
    engine::CanvasScaler* scaler =
        _CaptureArea ? _CaptureArea->object().GetComponentInParent<engine::CanvasScaler>() : nullptr;
    for (const BatchEntry& entry : a_batch) {
        engine::RectTransform* rect = WidgetRect(*entry.widget);
        std::shared_ptr<engine::Texture2D> texture = HUtil::CaptureRectTransform(rect, scaler);
        if (!texture || texture->width() <= 0 || texture->height() <= 0) {
            ++m_nFailedCaptures;
            engine::Log::Error("Marker capture gave no picture: " + entry.widget->name());
            continue;
        }
        if (!a_mask) {
            const engine::Image* image = WidgetImage(*entry.widget);
            if (image && image->sprite())
                a_mask = OpacityMask::FromSprite(*image->sprite(), texture->width(), texture->height());
        }
        if (a_mask && !a_mask->ApplyTo(texture))
            engine::Log::Error("Marker capture kept its own opacity: " + entry.widget->name());
        const auto [title, snippet] = MarkerTexts(*entry.widget);
        AddMarker(NewMarkerOptions(entry.position, title, snippet, phone::MarkerIcon::FromTexture(texture),
                                   MarkerAlpha(), 1));
    }
}

}  // namespace vesko
