/*
 * Shows one clinic row as a detail page and leads on to the clinic map or to outside directions.
 * The constructor picks the page's parts, OnInitView writes the texts and keeps the number to
 * dial, and the button handlers read the same row again when tapped. Without a row they do
 * nothing.
 */
#include "features/maps/respiratory/ViewRespHospitalInfo.h"

#include <utility>

#include "features/maps/respiratory/RespClinicRow.h"
#include "framework/core/data/HParams.h"
#include "framework/core/text/Config.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Registry.h"

namespace vesko {

ViewRespHospitalInfo::ViewRespHospitalInfo() {
    m_parts.favorites = false;
    m_parts.reportAndDirections = false;
    m_parts.directions = true;
}

bool ViewRespHospitalInfo::HasPosition() const {
    return m_dataItem && resp::Position(*m_dataItem).has_value();
}

void ViewRespHospitalInfo::OnInitView() {
    if (!m_dataItem) return;
    const HKeyValueDataNode& row = *m_dataItem;
    // All of it is the server's row: shown as typed.
    SetPlainText("TextHospitalName", resp::Field(row, "name"));
    SetPlainText("TextHours", resp::HoursText(row));
    SetPlainText("TextAddress", resp::Field(row, "address"));
    SetPlainText("TextNum", resp::Field(row, "phone"));
    // The page shows the whole phone text while the call button gets only its first number:
    // "555-0100~2" is shown in full and dialled as "555-0100".
    m_strTelNumCur = resp::DialNumber(row);
}

void ViewRespHospitalInfo::OnBtnShowMap() {
    Navigation* nav = Navigation::current();
    if (!nav || !m_dataItem) return;
    // The map is popped before it is pushed again, so that going from map to detail and back does
    // not pile up maps.
    nav->PopView(kRespMapView, true);
    HParams params;
    // A clinic without a position gives 0 for both, which the map does not take as a start.
    params.SetDouble("Lat", resp::Latitude(*m_dataItem))
        .SetDouble("Lng", resp::Longitude(*m_dataItem))
        .SetObject("DataItem", m_dataItem);
    nav->PushView(kRespMapView, std::move(params));
}

void ViewRespHospitalInfo::OnBtnFindLoad() {
    if (!m_dataItem) return;
    const std::string base = Config::GetString(kDirectionsSetting);
    // With an empty base the link would begin at "/link/to/" and lead nowhere, so an empty text is
    // passed on instead.
    OpenSetting(kDirectionsSetting, base.empty() ? "" : resp::DirectionsLink(base, *m_dataItem));
}

VESKO_COMPONENT(ViewRespHospitalInfo, .Base<HDicObject>()
                                          .Field("ViewComponent", &ViewRespHospitalInfo::ViewComponent)
                                          .Method("OnBtnBack", &ViewRespHospitalInfo::OnBtnBack));

}  // namespace vesko
