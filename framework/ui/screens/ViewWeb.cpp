#include "framework/ui/screens/ViewWeb.h"

#include "platform/engine/Registry.h"

namespace vesko {

void ViewWeb::ReadBag(const HParams& a_params) {
    StockPageScreen::ReadBag(a_params);
    m_strLoadHtml = a_params.GetString("LoadHtml").value_or("");
    m_bShowAd = a_params.GetBool("ShowAd");
}

VESKO_COMPONENT(ViewWeb, .Base<StockScreen>());

}  // namespace vesko
