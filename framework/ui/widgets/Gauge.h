#pragma once

#include "framework/core/dispatch/HGameObject.h"
#include "platform/engine/Ref.h"

namespace vesko {

namespace engine {
class Image;
}

// A fill bar over one image in filled mode.
class Gauge : public HGameObject {
public:
    engine::Ref<engine::Image> _FillImage;

    // 0 to 1; 0 without an image.
    float fillAmount() const;
    void SetFillAmount(float a_fAmount);
    float fillMax() const { return 1.f; }
};

}  // namespace vesko
