#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace vesko {

namespace engine {
class Image;
class RectTransform;
}  // namespace engine

// Scales the image on its object so that its picture, kept in proportion, covers the whole rectangle (a mask
// above cuts off the overflow). It fills once it is first enabled, and again on every AspectFill, each time
// as soon as the rectangle has a width and a height. Without a sprite, or with one of no size, it does
// nothing.
class ImageAspectFill : public engine::Component {
public:
    ImageAspectFill() = default;
    // A clone takes its own image.
    ImageAspectFill(const ImageAspectFill& a_other) : engine::Component(a_other) {}

    // Runs the fill again (after a new sprite was set). On an inactive object it runs once the object is
    // active again.
    void AspectFill();

    static void DescribeKind(engine::KindBuilder<ImageAspectFill>& a_b);

    void Awake() override;
    void OnEnable() override;

private:
    engine::FrameTask Fill();

    engine::Ref<engine::Image> _image;
    engine::Ref<engine::RectTransform> _transImage;
    // A fill was asked for and has not finished: the engine ends a waiting fill with the object's
    // deactivation, so the next enable starts it again.
    bool m_bFillPending = false;
};

}  // namespace vesko
