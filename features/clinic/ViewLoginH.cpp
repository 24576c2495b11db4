/*
 * Registers the clinic's login screen as a component based on ViewLogin.
 */
#include "features/clinic/ViewLoginH.h"

#include "platform/engine/Registry.h"

namespace vesko {

VESKO_COMPONENT(ViewLoginH, .Base<ViewLogin>());

}  // namespace vesko
