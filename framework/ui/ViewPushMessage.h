#pragma once

#include <string>

#include "framework/ui/StockScreen.h"

namespace vesko {

// The message screen that the navigation's PushMessageView pushes. So far it only takes its arguments: the
// title, the message, the address behind it, whether the back key may step back in a page's history, and
// the safe-area margins of its root view.
class ViewPushMessage : public StockScreen {
public:
    std::string m_strTitle;
    std::string m_strMessage;
    std::string m_strLoadUrl;
    bool m_bWebPageBack = false;
    float m_fMarginTop = 0;
    float m_fMarginBottom = 0;

    ViewPushMessage() = default;
    ViewPushMessage(const ViewPushMessage& a_other) : StockScreen(a_other) {}

protected:
    void ReadBag(const HParams& a_params) override;
};

}  // namespace vesko
