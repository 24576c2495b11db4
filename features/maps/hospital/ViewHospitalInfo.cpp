/*
 * Switches on the optional parts of the shared hospital detail in the constructor, has the hours
 * formatted by ClockHours, and registers the screen with its back button by name.
 */
#include "features/maps/hospital/ViewHospitalInfo.h"

#include "platform/engine/Registry.h"

namespace vesko {

ViewHospitalInfo::ViewHospitalInfo() {
    m_parts.favorites = true;
    m_parts.reportAndDirections = true;
    m_parts.directions = true;
    m_parts.hours = &hospital::ClockHours;
}

VESKO_COMPONENT(ViewHospitalInfo, .Base<HDicObject>()
                                      .Field("ViewComponent", &ViewHospitalInfo::ViewComponent)
                                      .Method("OnBtnBack", &ViewHospitalInfo::OnBtnBack));

}  // namespace vesko
