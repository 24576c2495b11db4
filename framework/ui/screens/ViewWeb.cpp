/*
 * Sets up the web screen from its bag and passes the page's progress on to the template's events.
 * ReadBag prepares the buttons, the title, the banner and the web view, then picks between the
 * system browser, an address and an HTML text. Later each page hook runs the stock screen's
 * handling first and raises its event after it.
 */
#include "framework/ui/screens/ViewWeb.h"

#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/web/WebView.h"

namespace vesko {

void ViewWeb::ReadBag(const HParams& a_params) {
    // The base call comes first: m_strLoadUrl and m_strTitle are used below but not set here.
    StockWebScreen::ReadBag(a_params);
    m_strLoadHtml = a_params.GetString("LoadHtml").value_or("");
    if (engine::Button* back = Buttons["BtnBack"]) {
        engine::Ref<ViewWeb> self(this);
        back->onClick().AddListener([self] {
            if (ViewWeb* s = self.Get()) s->Close();
        });
    }
    SetTitleText(m_strTitle);
    // Set before the web view is initialised, because BottomExtra reads the flag and its default
    // is true.
    m_bShowAd = a_params.GetBool("ShowAd");
    if (HDicMark* ad = DicMarks["AdBannerArea"]) ad->object().SetActive(m_bShowAd);

    InitWebView();
    if (const auto browser = BrowserAddress(m_strLoadUrl)) {
        OpenInBrowser(*browser);
        Close();
        return;
    }
    if (!m_strLoadUrl.empty())
        LoadUrl(m_strLoadUrl);
    else
        LoadHtml(m_strLoadHtml, "");
}

void ViewWeb::LoadHtml(const std::string& a_strHtml, const std::string& a_strBaseUrl) {
    if (engine::WebView* web = WebView.Get()) web->LoadHtml(a_strHtml, a_strBaseUrl);
}

float ViewWeb::BottomExtra(float a_fLayoutHeight, float a_fScreenHeight) const {
    if (!m_bShowAd) return 0;
    HDicMark* ad = const_cast<ViewWeb*>(this)->DicMarks["AdBannerArea"];
    engine::RectTransform* rt = ad ? engine::RectTransform::Of(ad->object()) : nullptr;
    // Converts the banner's height from layout units to screen units: a banner of 100 in a layout
    // 1280 high gives 200 on a screen 2560 high.
    return rt ? rt->rect().height / a_fLayoutHeight * a_fScreenHeight : 0;
}

void ViewWeb::OnPageStarted(const std::string& a_strUrl) {
    StockWebScreen::OnPageStarted(a_strUrl);
    onStarted.Invoke(a_strUrl);
}

void ViewWeb::OnPageLoaded(const std::string& a_strUrl) {
    StockWebScreen::OnPageLoaded(a_strUrl);
    onLoaded.Invoke(a_strUrl);
}

void ViewWeb::OnPageError(const std::string& a_strText) {
    StockWebScreen::OnPageError(a_strText);
    onError.Invoke(a_strText);
}

void ViewWeb::OnPageHttpError(const std::string& a_strText) {
    // An HTTP error gets the stock handling of a page error. The qualified call bypasses the
    // override above, so onError stays silent and onHttpError is the one raised.
    StockWebScreen::OnPageError(a_strText);
    onHttpError.Invoke(a_strText);
}

VESKO_COMPONENT(ViewWeb, .Base<StockScreen>()
                             .Field("WebView", &ViewWeb::WebView)
                             .Field("ProgressBar", &ViewWeb::ProgressBar)
                             .Field("UseProgressBar", &ViewWeb::UseProgressBar)
                             .Field("onJavaScript", &ViewWeb::onJavaScript)
                             .Field("onError", &ViewWeb::onError)
                             .Field("onHttpError", &ViewWeb::onHttpError)
                             .Field("onLoaded", &ViewWeb::onLoaded)
                             .Field("onStarted", &ViewWeb::onStarted)
                             .Method("Close", &ViewWeb::Close));

}  // namespace vesko
