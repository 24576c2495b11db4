#pragma once

#include "platform/engine/Component.h"

namespace vesko {

// A marker of the chart templates; it holds nothing and does nothing.
class ChartText : public engine::Component {};

}  // namespace vesko
