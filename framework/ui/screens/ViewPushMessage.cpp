#include "framework/ui/screens/ViewPushMessage.h"

#include "platform/engine/Registry.h"

namespace vesko {

void ViewPushMessage::ReadBag(const HParams& a_params) {
    StockPageScreen::ReadBag(a_params);
    m_strMessage = a_params.GetString("Message").value_or("");
}

VESKO_COMPONENT(ViewPushMessage, .Base<StockScreen>());

}  // namespace vesko
