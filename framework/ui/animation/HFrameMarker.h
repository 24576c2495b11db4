#pragma once

#include "framework/core/data/HParams.h"
#include "framework/core/dispatch/HGameObject.h"

namespace vesko {

// Marks an object with the frame rate it needs while it is active in the scene hierarchy. The governor of
// the view stack reads the markers of the top screen or popup; it also places markers of its own on scroll
// views and input fields.
class HFrameMarker : public HGameObject {
public:
    // Free-form values for the marked object; the framework does not read them. A clone starts empty.
    HParams Params;
    int NeedFrameRate = 30;

    HFrameMarker() = default;
    HFrameMarker(const HFrameMarker& a_other) : HGameObject(a_other), NeedFrameRate(a_other.NeedFrameRate) {}
};

}  // namespace vesko
