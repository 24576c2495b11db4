/*
 * Copies a rectangle's width and height to another by polling: setup settles the target, then the
 * frame task compares the enabled axes and sleeps until the next frame.
 */
#include "framework/ui/layout/HCopyRectTransformSize.h"

#include "platform/engine/ui/RectTransform.h"

namespace vesko {

bool HCopyRectTransformSize::SetUpCheck() {
    if (!CopyTo) CopyTo.Reset(engine::RectTransform::Of(object()));
    return CopyFrom && CopyTo;
}

engine::FrameTask HCopyRectTransformSize::RunCheck() {
    for (;;) {
        engine::RectTransform* from = CopyFrom.Get();
        engine::RectTransform* to = CopyTo.Get();
        // Ends the task once either rectangle is gone; a later enable launches it again.
        if (!from || !to) co_return;
        // Axis 0 is width and 1 is height. Going from 200x80 to 300x80 writes the width only.
        if (ResizeWidth && to->width() != from->width()) to->SetSizeWithCurrentAnchors(0, from->width());
        if (ResizeHeight && to->height() != from->height()) to->SetSizeWithCurrentAnchors(1, from->height());
        co_await engine::NextFrame{};
    }
}

void HCopyRectTransformSize::DescribeKind(engine::KindBuilder<HCopyRectTransformSize>& a_b) {
    a_b.Field("CopyFrom", &HCopyRectTransformSize::CopyFrom)
        .Field("CopyTo", &HCopyRectTransformSize::CopyTo)
        .Field("ResizeWidth", &HCopyRectTransformSize::ResizeWidth)
        .Field("ResizeHeight", &HCopyRectTransformSize::ResizeHeight);
}

VESKO_COMPONENT(HCopyRectTransformSize);

}  // namespace vesko
