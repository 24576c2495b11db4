/*
 * Fills the message screen from its bag in one pass: an address meant for the system browser ends
 * the screen at once, otherwise the buttons, the texts and last the web view are set up.
 */
#include "framework/ui/screens/ViewPushMessage.h"

#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/web/WebView.h"

namespace vesko {

void ViewPushMessage::ReadBag(const HParams& a_params) {
    StockWebScreen::ReadBag(a_params);
    m_strMessage = a_params.GetString("Message").value_or("");
    // Decided before any button is wired or the web view is set up, so a screen that just forwards
    // to the browser closes without doing either.
    if (const auto browser = BrowserAddress(m_strLoadUrl)) {
        OpenInBrowser(*browser);
        Close();
        return;
    }
    // The listeners keep a Ref and resolve it at each click, so a click that comes after the
    // screen is gone does nothing.
    engine::Ref<ViewPushMessage> self(this);
    if (engine::Button* back = Buttons["BtnBack"])
        back->onClick().AddListener([self] {
            if (ViewPushMessage* s = self.Get()) s->Close();
        });
    if (engine::Button* link = Buttons["BtnLink"])
        link->onClick().AddListener([self] {
            if (ViewPushMessage* s = self.Get()) s->OnBtnLink();
        });
    if (!m_strTitle.empty()) SetTitleText(m_strTitle);
    SetMessage(m_strMessage);

    InitWebView();
    // Without an address the web view is still initialised, but no page is asked for.
    if (!m_strLoadUrl.empty()) LoadUrl(m_strLoadUrl);
}

void ViewPushMessage::SetMessage(const std::string& a_strMessage) {
    if (engine::Text* text = Texts["TextMessage"]) text->SetText(a_strMessage);
}

void ViewPushMessage::OnBtnBack() {
    if (engine::WebView* web = WebView.Get(); web && web->CanGoBack()) web->GoBack();
}

void ViewPushMessage::OnBtnLink() {
    if (!m_strLoadUrl.empty()) OpenInBrowser(m_strLoadUrl);
}

VESKO_COMPONENT(ViewPushMessage, .Base<StockScreen>()
                                     .Field("WebView", &ViewPushMessage::WebView)
                                     .Field("ProgressBar", &ViewPushMessage::ProgressBar)
                                     .Field("UseProgressBar", &ViewPushMessage::UseProgressBar)
                                     .Method("Close", &ViewPushMessage::Close)
                                     .Method("OnBtnLink", &ViewPushMessage::OnBtnLink));

}  // namespace vesko
