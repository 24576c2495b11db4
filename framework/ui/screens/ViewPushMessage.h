#pragma once

#include <string>

#include "framework/ui/screens/StockWebScreen.h"

namespace vesko {

// The message screen that the navigation's PushMessageView pushes: a title (the template's when the bag's is
// empty), the message, a link button that opens the address in the system browser, and the linked page in
// the web view under the title bar once it has loaded.
class ViewPushMessage : public StockWebScreen {
public:
    std::string m_strMessage;

    ViewPushMessage() = default;
    ViewPushMessage(const ViewPushMessage& a_other) : StockWebScreen(a_other) {}

    void SetTitle(const std::string& a_strTitle) { SetTitleText(a_strTitle); }
    void SetMessage(const std::string& a_strMessage);
    // Goes back one page when the page has history; nothing otherwise.
    void OnBtnBack();
    void OnBtnLink();

protected:
    void ReadBag(const HParams& a_params) override;
};

}  // namespace vesko
