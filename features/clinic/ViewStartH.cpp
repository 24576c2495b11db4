/*
 * Registers ViewStartH as a component whose base is ViewStart.
 */
#include "features/clinic/ViewStartH.h"

#include "platform/engine/Registry.h"

namespace vesko {

VESKO_COMPONENT(ViewStartH, .Base<ViewStart>());

}  // namespace vesko
