/*
 * Registers the ChartText marker with the engine's component registry.
 */
#include "features/home/chart/ChartText.h"

#include "platform/engine/Registry.h"

namespace vesko {

VESKO_COMPONENT(ChartText);

}  // namespace vesko
