#pragma once

#include <string>

#include "framework/ui/screens/StockScreen.h"

namespace vesko {

// The message screen that the navigation's PushMessageView pushes. So far it only takes its arguments: the
// title, the message, the address behind it, whether the back key may step back in a page's history, and
// the safe-area margins of its root view.
class ViewPushMessage : public StockPageScreen {
public:
    std::string m_strMessage;

    ViewPushMessage() = default;
    ViewPushMessage(const ViewPushMessage& a_other) : StockPageScreen(a_other) {}

protected:
    void ReadBag(const HParams& a_params) override;
};

}  // namespace vesko
