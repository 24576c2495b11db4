/*
 * Drives a web view inside a screen. InitWebView routes the page events to virtual handlers,
 * follows the container's active and inactive events, and starts a task that sets the margins once
 * the canvas is ready. The handlers keep m_bLoading, which Update reads to move the progress bar,
 * and m_bFirstPageLoaded, which decides whether becoming active may show the page. Two static
 * helpers deal with addresses meant for the system browser.
 */
#include "framework/ui/screens/StockWebScreen.h"

#include <cmath>

#include "framework/core/resources/WebPageFetch.h"
#include "framework/ui/popups/ClosePopup.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SystemOpener.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/web/WebAddress.h"
#include "platform/engine/ui/web/WebView.h"

namespace vesko {

namespace {

// The search resumes where the text was cut, so it ends after one pass. The part must not be
// empty: find would match at the same place forever.
void RemoveEvery(std::string& a_text, const std::string& a_part) {
    for (size_t at = a_text.find(a_part); at != std::string::npos; at = a_text.find(a_part, at))
        a_text.erase(at, a_part.size());
}

// A missing marker or rect counts as height 0, so a template without a top bar adds nothing to the
// margin.
float HeightOf(HDicMark* a_mark) {
    engine::RectTransform* rt = a_mark ? engine::RectTransform::Of(a_mark->object()) : nullptr;
    return rt ? rt->rect().height : 0;
}

}  // namespace

std::optional<std::string> StockWebScreen::BrowserAddress(const std::string& a_strUrl) {
    if (a_strUrl.find("&LOAD=BROWSER") == std::string::npos &&
        a_strUrl.find("?LOAD=BROWSER") == std::string::npos)
        return std::nullopt;
    // For example "page?a=1&LOAD=BROWSER" comes back as "page?a=1".
    std::string clean = a_strUrl;
    RemoveEvery(clean, "&LOAD=BROWSER");
    RemoveEvery(clean, "?LOAD=BROWSER");
    return clean;
}

bool StockWebScreen::OpenInBrowser(const std::string& a_strUrl) {
    // Resolved against an empty base, so the address has to be complete by itself. The result only
    // decides whether to go on; the browser gets the string as it was passed in.
    const engine::WebTarget target = engine::ResolveWebAddress("", a_strUrl);
    if (target.kind != engine::WebTarget::Kind::Fetch) {
        engine::Log::Warning("Only http and https addresses go to the browser: " +
                             engine::WebAddressForLog(a_strUrl));
        return false;
    }
    return engine::OpenURL(a_strUrl);
}

void StockWebScreen::InitWebView() {
    InstallWebViewHooks();
    if (engine::Image* bar = ProgressBar.Get()) {
        bar->SetFillAmount(0);
        bar->object().SetActive(false);
    }
    // The callbacks below can fire after the screen has gone, so they hold a handle and look the
    // screen up on each call instead of keeping a bare pointer.
    engine::Ref<StockWebScreen> self(this);
    // Turns a member function into a text callback. The call goes through the member pointer and
    // stays virtual, so a derived screen's override of a page event is the one that runs.
    auto route = [self](void (StockWebScreen::*a_fn)(const std::string&)) {
        return [self, a_fn](const std::string& a_strText) {
            if (StockWebScreen* s = self.Get()) (s->*a_fn)(a_strText);
        };
    };
    if (engine::WebView* web = WebView.Get()) {
        web->Init(route(&StockWebScreen::OnPageMessage), route(&StockWebScreen::OnPageError),
                  route(&StockWebScreen::OnPageHttpError), route(&StockWebScreen::OnPageLoaded),
                  route(&StockWebScreen::OnPageStarted));
        // Stays hidden until ShowLoadedPage or OnActive shows it, so no blank view covers the
        // screen while the first page loads.
        web->SetVisibility(false);
    }
    if (HView* view = ViewComponent.Get()) {
        // The two ids are kept because OnDestroy needs them to take the listeners off again.
        m_nActiveListener = view->OnViewActiveListener.AddListener([self] {
            if (StockWebScreen* s = self.Get()) s->OnActive();
        });
        m_nInactiveListener = view->OnViewInactiveListener.AddListener([self] {
            if (StockWebScreen* s = self.Get()) s->OnInactive();
        });
        view->OnViewWillClose.AddListener([self] {
            if (StockWebScreen* s = self.Get()) s->OnInactive();
        });
    }
    StartFrameTask(SetMarginsOnceCanvasIsReady());
}

engine::FrameTask StockWebScreen::SetMarginsOnceCanvasIsReady() {
    // A missing view also ends the wait, otherwise the task would poll without end.
    co_await engine::Until{[this] {
        const HView* view = ViewComponent.Get();
        return !view || view->IsCanvasInit();
    }};
    engine::WebView* web = WebView.Get();
    const engine::Engine* e = engine::Engine::current();
    if (!web || !e) co_return;
    const float layout = HeightOf(DicMarks["Layout"]);
    const float screen = static_cast<float>(e->screen().height);
    float top = m_fMarginTop, bottom = m_fMarginBottom;
    if (layout > 0) {
        // Converts the bar's height from layout units to screen pixels. With a layout 1280 high, a
        // bar of 128 and a screen of 1920 pixels, 128 / 1280 * 1920 adds 192 to the top margin.
        // The check above keeps a layout of height 0 out of the division.
        top += HeightOf(DicMarks["TopBar"]) / layout * screen;
        bottom += BottomExtra(layout, screen);
    }
    web->SetMargins(0, static_cast<int>(std::trunc(top)), 0, static_cast<int>(std::trunc(bottom)));
}

void StockWebScreen::LoadUrl(const std::string& a_strUrl) {
    if (engine::WebView* web = WebView.Get()) web->LoadUrl(a_strUrl);
}

void StockWebScreen::Close() { CloseView(ViewComponent.Get()); }

void StockWebScreen::SetTitleText(const std::string& a_strTitle) {
    if (engine::Text* title = Texts["TextTitle"]) title->SetText(a_strTitle);
}

void StockWebScreen::OnPageStarted(const std::string&) {
    if (UseProgressBar) {
        if (engine::Image* bar = ProgressBar.Get()) {
            bar->SetFillAmount(0);
            bar->object().SetActive(true);
        }
    }
    // Set even when the bar is switched off, so the flag tells the loading state independently of
    // the display.
    m_bLoading = true;
}

void StockWebScreen::OnPageLoaded(const std::string&) {
    if (engine::Image* bar = ProgressBar.Get()) bar->object().SetActive(false);
    m_bLoading = false;
    ShowLoadedPage();
}

void StockWebScreen::OnPageError(const std::string&) {
    if (engine::Image* bar = ProgressBar.Get()) bar->object().SetActive(false);
    m_bLoading = false;
}

// The qualified name bypasses virtual dispatch: an HTTP error does not run a derived screen's
// override of OnPageError.
void StockWebScreen::OnPageHttpError(const std::string& a_strText) { StockWebScreen::OnPageError(a_strText); }

void StockWebScreen::ShowLoadedPage() {
    // Recorded even if the screen is inactive at this moment; the page then stays hidden and
    // OnActive shows it later. A screen without a view counts as active.
    m_bFirstPageLoaded = true;
    const HView* view = ViewComponent.Get();
    if (engine::WebView* web = WebView.Get(); web && (!view || view->IsActive())) web->SetVisibility(true);
}

void StockWebScreen::OnActive() {
    if (engine::WebView* web = WebView.Get(); web && m_bFirstPageLoaded) web->SetVisibility(true);
}

void StockWebScreen::OnInactive() {
    if (engine::WebView* web = WebView.Get()) web->SetVisibility(false);
}

void StockWebScreen::Update() {
    if (!UseProgressBar || !m_bLoading) return;
    engine::WebView* web = WebView.Get();
    engine::Image* bar = ProgressBar.Get();
    // Progress comes in percent, so 45 fills the bar to 0.45. A progress of 0 leaves the fill that
    // OnPageStarted set.
    if (web && bar && web->GetProgress() > 0)
        bar->SetFillAmount(static_cast<float>(web->GetProgress()) / 100.f);
}

bool StockWebScreen::OnBtnEscape() {
    engine::WebView* web = WebView.Get();
    if (m_bWebPageBack && web && web->CanGoBack())
        web->GoBack();
    else
        Close();
    // False because the key has been dealt with here, by a step back or by Close; the navigation
    // must not pop the screen as well.
    return false;
}

void StockWebScreen::OnDestroy() {
    if (HView* view = ViewComponent.Get()) {
        view->OnViewActiveListener.RemoveListener(m_nActiveListener);
        view->OnViewInactiveListener.RemoveListener(m_nInactiveListener);
    }
    StockPageScreen::OnDestroy();
}

}  // namespace vesko
