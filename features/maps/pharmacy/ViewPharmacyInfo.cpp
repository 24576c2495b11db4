/*
 * Adapts the inherited hospital detail purely through the switches in m_parts, set once in the
 * constructor, and registers the view's field and back handler under the names the engine uses.
 */
#include "features/maps/pharmacy/ViewPharmacyInfo.h"

#include "platform/engine/Registry.h"

namespace vesko {

ViewPharmacyInfo::ViewPharmacyInfo() {
    m_parts.favorites = false;
    m_parts.reportAndDirections = false;
    m_parts.directions = true;
    m_parts.facilityFields = false;
    m_parts.hours = &hospital::ClockHours;
    m_parts.mapView = kMapView;
}

VESKO_COMPONENT(ViewPharmacyInfo, .Base<HDicObject>()
                                      .Field("ViewComponent", &ViewPharmacyInfo::ViewComponent)
                                      .Method("OnBtnBack", &ViewPharmacyInfo::OnBtnBack));

}  // namespace vesko
