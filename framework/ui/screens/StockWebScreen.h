#pragma once

#include <optional>
#include <string>

#include "framework/ui/screens/StockScreen.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"

namespace vesko {

namespace engine {
class Image;
class WebView;
}  // namespace engine

// What the web and message screens share around their web view: its page events, the progress bar, the
// margins that keep the page below the title bar, the view shown only while the screen is active (and once a
// first page has loaded), the back key stepping back in the page's history, and the marker "LOAD=BROWSER"
// that sends an address to the system browser instead.
class StockWebScreen : public StockPageScreen {
public:
    // Set in the template.
    engine::Ref<engine::WebView> WebView;
    engine::Ref<engine::Image> ProgressBar;
    bool UseProgressBar = true;

    bool m_bLoading = false;

    // The address without its browser marker when it carries one ("&LOAD=BROWSER" or "?LOAD=BROWSER"):
    // every "&LOAD=BROWSER" is removed, then every "?LOAD=BROWSER". None when there is no marker.
    static std::optional<std::string> BrowserAddress(const std::string& a_strUrl);
    // Hands an http or https address to the system browser; anything else is refused with a log line.
    static bool OpenInBrowser(const std::string& a_strUrl);

    bool OnBtnEscape() override;
    void Update() override;
    void OnDestroy() override;
    // Loads the address and shows the view once it has loaded.
    void LoadUrl(const std::string& a_strUrl);
    // Closes the screen.
    void Close();

protected:
    StockWebScreen() = default;
    StockWebScreen(const StockWebScreen& a_other)
        : StockPageScreen(a_other),
          WebView(a_other.WebView),
          ProgressBar(a_other.ProgressBar),
          UseProgressBar(a_other.UseProgressBar) {}

    // Hides the bar at 0, initialises the view with the page events and hides it, and starts the margin task.
    void InitWebView();
    // The page's events; the web screen raises its own events on top.
    virtual void OnPageStarted(const std::string& a_strUrl);
    virtual void OnPageLoaded(const std::string& a_strUrl);
    virtual void OnPageError(const std::string& a_strText);
    virtual void OnPageHttpError(const std::string& a_strText);
    virtual void OnPageMessage(const std::string&) {}
    // The banner area's share of the bottom margin: none here.
    virtual float BottomExtra(float /*a_fLayoutHeight*/, float /*a_fScreenHeight*/) const { return 0; }
    void ShowLoadedPage();
    void SetTitleText(const std::string& a_strTitle);

private:
    engine::FrameTask SetMarginsOnceCanvasIsReady();
    void OnActive();
    void OnInactive();

    bool m_bFirstPageLoaded = false;
    int m_nActiveListener = 0;
    int m_nInactiveListener = 0;
};

}  // namespace vesko
