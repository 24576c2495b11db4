/*
 * Unpacks the bag into an address, inline HTML, a title and two flags, reading absent texts as
 * empty strings, then lets ReadMargins fill in the margins.
 */
#include "framework/ui/ViewWeb.h"

#include "platform/engine/Registry.h"

namespace vesko {

void ViewWeb::ReadBag(const HParams& a_params) {
    m_strLoadUrl = a_params.GetString("LoadUrl").value_or("");
    m_strLoadHtml = a_params.GetString("LoadHtml").value_or("");
    m_strTitle = a_params.GetString("Title").value_or("");
    m_bWebPageBack = a_params.GetBool("WebPageBack");
    m_bShowAd = a_params.GetBool("ShowAd");
    ReadMargins(m_fMarginTop, m_fMarginBottom);
}

VESKO_COMPONENT(ViewWeb, .Base<StockScreen>());

}  // namespace vesko
