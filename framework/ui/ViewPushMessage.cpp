/*
 * Copies the screen's arguments from its parameter bag into plain fields, reading an absent text
 * as an empty string, and has ReadMargins fill in the margins.
 */
#include "framework/ui/ViewPushMessage.h"

#include "platform/engine/Registry.h"

namespace vesko {

void ViewPushMessage::ReadBag(const HParams& a_params) {
    m_strTitle = a_params.GetString("Title").value_or("");
    m_strMessage = a_params.GetString("Message").value_or("");
    m_strLoadUrl = a_params.GetString("LoadUrl").value_or("");
    m_bWebPageBack = a_params.GetBool("WebPageBack");
    ReadMargins(m_fMarginTop, m_fMarginBottom);
}

VESKO_COMPONENT(ViewPushMessage, .Base<StockScreen>());

}  // namespace vesko
