/*
 * Enlarges an image's object by one factor for both axes until its sprite, drawn in proportion,
 * covers the rectangle. Awake finds the image and marks a fill as pending, OnEnable and AspectFill
 * start the coroutine, and the coroutine clears the mark once the rectangle has a size.
 */
#include "framework/ui/layout/ImageAspectFill.h"

#include "platform/engine/Object.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko {

void ImageAspectFill::Awake() {
    _image.Reset(object().GetComponent<engine::Image>());
    if (!_image) return;
    _transImage.Reset(&_image->rectTransform());
    m_bFillPending = true;
}

void ImageAspectFill::OnEnable() {
    if (m_bFillPending) StartFrameTask(Fill());
}

void ImageAspectFill::AspectFill() {
    m_bFillPending = true;
    if (isActiveAndEnabled()) StartFrameTask(Fill());
}

engine::FrameTask ImageAspectFill::Fill() {
    auto hasSize = [this] {
        const engine::RectTransform* rect = _transImage.Get();
        // A missing rectangle counts as ready, so the wait ends and the null check below leaves.
        return !rect || (rect->width() > 0 && rect->height() > 0);
    };
    if (!hasSize()) {
        engine::Until sized{hasSize};
        co_await sized;
    }
    m_bFillPending = false;
    engine::Image* image = _image.Get();
    engine::RectTransform* rect = _transImage.Get();
    if (!image || !rect) co_return;
    const engine::SpriteHandle& sprite = image->sprite();
    if (!sprite || sprite->width <= 0 || sprite->height <= 0) co_return;
    image->SetPreserveAspect(true);
    const float tw = static_cast<float>(sprite->width);
    const float th = static_cast<float>(sprite->height);
    // Example: a 200x100 sprite in a 100x100 rectangle is drawn 100x50, so s is 100 / 50 = 2.
    const float w = rect->width();
    const float h = rect->height();
    // Preserve-aspect drawing fits the picture inside the rectangle; s enlarges it until it covers both ways.
    const float s = tw / th > w / h ? h / (w * th / tw) : w / (h * tw / th);
    image->object().SetLocalScale({s, s, 1});
}

void ImageAspectFill::DescribeKind(engine::KindBuilder<ImageAspectFill>& a_b) {
    a_b.Method("AspectFill", &ImageAspectFill::AspectFill);
}

VESKO_COMPONENT(ImageAspectFill);

}  // namespace vesko
