#pragma once

#include "platform/engine/ui/Sprite.h"

namespace vesko::phone {

// A still of a chart (its picture read from the screen) reduced to a_nWidth x a_nHeight as the renderer
// reduces a picture drawn that much smaller, so that a capture drawing it pixel for pixel puts down what it
// would put down from the whole still, without reducing it in its frame. Any thread; the same nominal size
// and pivot as the still. None when the still has no pixels, the size is empty, or some reduced pixel is not
// opaque (its straight value would not come back exactly from the premultiplied one).
engine::SpriteHandle ReducedChartStill(const engine::Sprite& a_still, int a_nWidth, int a_nHeight);

}  // namespace vesko::phone
