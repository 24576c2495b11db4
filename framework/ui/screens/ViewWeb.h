#pragma once

#include <string>

#include "framework/ui/screens/StockWebScreen.h"
#include "platform/engine/UIEvent.h"

namespace vesko {

// The web screen that the navigation's PushWebView pushes: an address ("LoadUrl", which wins) or an HTML text
// ("LoadHtml") in the web view under the title bar, above the banner area when "ShowAd" is set. Its five page
// events are for the template to wire; the code never does.
class ViewWeb : public StockWebScreen {
public:
    using StringCallback = engine::UIEvent<std::string>;
    StringCallback onJavaScript;
    StringCallback onError;
    StringCallback onHttpError;
    StringCallback onLoaded;
    StringCallback onStarted;

    std::string m_strLoadHtml;
    bool m_bShowAd = true;

    ViewWeb() = default;
    ViewWeb(const ViewWeb& a_other)
        : StockWebScreen(a_other),
          onJavaScript(a_other.onJavaScript),
          onError(a_other.onError),
          onHttpError(a_other.onHttpError),
          onLoaded(a_other.onLoaded),
          onStarted(a_other.onStarted) {}

    void SetTitle(const std::string& a_strTitle) { SetTitleText(a_strTitle); }
    void LoadHtml(const std::string& a_strHtml, const std::string& a_strBaseUrl);

protected:
    void ReadBag(const HParams& a_params) override;
    void OnPageStarted(const std::string& a_strUrl) override;
    void OnPageLoaded(const std::string& a_strUrl) override;
    void OnPageError(const std::string& a_strText) override;
    void OnPageHttpError(const std::string& a_strText) override;
    void OnPageMessage(const std::string& a_strText) override { onJavaScript.Invoke(a_strText); }
    float BottomExtra(float a_fLayoutHeight, float a_fScreenHeight) const override;
};

}  // namespace vesko
