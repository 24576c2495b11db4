#pragma once

#include "framework/ui/layout/HFrameCheckComponent.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace vesko {

namespace engine {
class RectTransform;
}

// Keeps one rectangle as wide and/or as high as another, looking once per frame; the resized one keeps its
// anchors.
class HCopyRectTransformSize : public HFrameCheckComponent {
public:
    engine::Ref<engine::RectTransform> CopyFrom;
    // The component's own rectangle when left unset.
    engine::Ref<engine::RectTransform> CopyTo;
    bool ResizeWidth = true;
    bool ResizeHeight = true;

    HCopyRectTransformSize() = default;
    HCopyRectTransformSize(const HCopyRectTransformSize& a_other)
        : HFrameCheckComponent(a_other),
          CopyFrom(a_other.CopyFrom),
          CopyTo(a_other.CopyTo),
          ResizeWidth(a_other.ResizeWidth),
          ResizeHeight(a_other.ResizeHeight) {}

    static void DescribeKind(engine::KindBuilder<HCopyRectTransformSize>& a_b);

private:
    bool SetUpCheck() override;
    engine::FrameTask RunCheck() override;
};

}  // namespace vesko
