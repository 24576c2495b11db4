#pragma once

#include <string>

#include "framework/ui/screens/StockScreen.h"

namespace vesko {

// The web screen that the navigation's PushWebView pushes. So far it only takes its arguments: the address
// or the page text to show, the title, whether the back key may step back in the page's history, whether an
// ad shows, and the safe-area margins of its root view.
class ViewWeb : public StockPageScreen {
public:
    std::string m_strLoadHtml;
    bool m_bShowAd = false;

    ViewWeb() = default;
    ViewWeb(const ViewWeb& a_other) : StockPageScreen(a_other) {}

protected:
    void ReadBag(const HParams& a_params) override;
};

}  // namespace vesko
