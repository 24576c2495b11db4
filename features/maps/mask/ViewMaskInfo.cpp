/*
 * Narrows HospitalDetail solely through m_parts, filled in the constructor so that the settings
 * stand before any later call reads them; no method is overridden.
 */
#include "features/maps/mask/ViewMaskInfo.h"

#include "platform/engine/Registry.h"

namespace vesko {

ViewMaskInfo::ViewMaskInfo() {
    m_parts.favorites = false;
    m_parts.reportAndDirections = false;
    m_parts.hours = &hospital::MeridiemHours;
}

VESKO_COMPONENT(ViewMaskInfo, .Base<HDicObject>()
                                  .Field("ViewComponent", &ViewMaskInfo::ViewComponent)
                                  .Method("OnBtnBack", &ViewMaskInfo::OnBtnBack));

}  // namespace vesko
