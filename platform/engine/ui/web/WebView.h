#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Task.h"
#include "platform/engine/ui/DevicePicture.h"
#include "platform/engine/ui/EventHandlers.h"
#include "platform/engine/ui/PaintedGraphic.h"
#include "platform/engine/ui/Sprite.h"
#include "platform/engine/ui/web/WebAddress.h"

namespace litehtml {
class document;
}

namespace vesko::engine {

template <class T>
class KindBuilder;
class WebDocumentContainer;

// What a page fetch answered.
struct WebPageReply {
    bool ok = false;    // a body came with a status below 400
    long status = 0;    // the HTTP status, 0 when there was no answer
    std::string body;   // the body as UTF-8
    std::string error;  // why it failed
    bool cut = false;   // the body was longer than the limit and ends there
};
// Fetches an http(s) address off the main thread, at most a_nLimitBytes of body.
using WebPageFetcher = std::function<Task<WebPageReply>(std::string a_strUrl, size_t a_nLimitBytes)>;
// What a picture may cost the page: the pixels its budget has left. The source compares them with the size
// the picture's header declares and answers none, without decoding it, for a larger one.
// A JPEG may be decoded scaled down towards fitWidth (the page's width): the sprite's size stays the
// picture's own, its pixels are what was decoded.
struct WebPictureLimit {
    int64_t maxPixels = 0;
    int fitWidth = 0;
};
// A picture by http(s) address; none when it cannot be had.
using WebImageSource = std::function<Task<SpriteHandle>(std::string a_strUrl, WebPictureLimit a_limit)>;

// What lies under a point of the page, for tests.
struct WebElementInfo {
    std::string tag;  // empty: nothing
    std::string id;
    std::string text;
};

// A web page drawn into the scene like any graphic (captures and frame read-backs include it): HTML and CSS
// laid out by litehtml on WebDocumentContainer, without scripts. The view covers its rectangle less its
// margins (screen pixels); the margins stay see-through and let touches through. It keeps its own history,
// scrolls vertically by drag and wheel, lays the page out again when its width changes and draws once more
// when a picture arrives. Pages, style sheets and pictures come through the two class-wide hooks the
// framework sets (fetching runs on workers there); a large page is parsed on a worker (its fonts made again
// on the main thread afterwards); layout and drawing run on the main thread, as Pango wants. Only http and
// https are ever fetched or followed (ResolveWebAddress); anything else raises the error event and logs a
// line.
//
// The page events get one text each: started and loaded the page's address, error the reason, HTTP error
// the status, message the text a page script sent (never, as no script runs).
class WebView : public PaintedGraphic,
                public BeginDragHandler,
                public DragHandler,
                public ScrollHandler,
                public PointerClickHandler {
public:
    using PageCallback = std::function<void(const std::string& a_strText)>;
    static constexpr float kWheelStep = 60;
    // Pictures of a page asked for at a time; the rest wait their turn.
    static constexpr int kPicturesAtOnce = 4;

    static void SetPageFetcher(WebPageFetcher a_fetcher);
    static void SetImageSource(WebImageSource a_source);
    // The text language of the application ("ko" or "en"), for the pages' language rules.
    static void SetLanguageSource(std::function<std::string()> a_source);
    static bool HasPageFetcher();

    WebView();
    WebView(const WebView& a_other);
    ~WebView() override;
    WebView& operator=(const WebView&) = delete;

    void Init(PageCallback a_onMessage, PageCallback a_onError, PageCallback a_onHttpError,
              PageCallback a_onLoaded, PageCallback a_onStarted);
    void SetVisibility(bool a_bVisible);
    bool IsVisible() const { return m_bVisible; }
    void SetMargins(int a_nLeft, int a_nTop, int a_nRight, int a_nBottom);
    RectOffset margins() const { return m_margins; }
    void LoadUrl(const std::string& a_strUrl);
    void LoadHtml(const std::string& a_strHtml, const std::string& a_strBaseUrl);
    // 0 to 100 for the page being loaded; 100 once it is shown.
    int GetProgress() const { return m_nProgress; }
    bool CanGoBack() const { return m_nHistoryIndex > 0; }
    void GoBack();

    // For tests and captures.
    const std::string& url() const;
    const std::string& html() const { return m_strHtml; }
    const std::string& caption() const;
    bool loading() const { return m_bLoading; }
    // A page is being made on a worker.
    bool parsing() const { return m_nParsing > 0; }
    size_t historySize() const { return m_history.size(); }
    int layoutWidth() const { return m_nLayoutWidth; }
    int contentHeight() const { return m_nContentHeight; }
    int viewHeight() const { return m_nViewHeight; }
    float scrollY() const { return m_fScrollY; }
    int redrawCount() const { return m_nRedraws; }
    // The pixels of the page's pictures as kept now, and the size one is kept at (0 x 0: none).
    int64_t keptPicturePixels() const;
    std::pair<int, int> keptPictureSize(const std::string& a_strUrl) const;
    // The page's box on the screen (y up), inside the margins.
    Rect PageBoxOnScreen() const;
    // Clicks the first link whose text is that (as a user would, through the page's own click handling);
    // false when there is none.
    bool ClickLinkWithText(const std::string& a_strText);
    WebElementInfo ElementAt(Vec2 a_screen) const;
    // Lays the page out now when its width changed (the frame does this before drawing).
    void UpdateLayout();

    void Paint(cairo_t* a_cr, Rect a_rect, Color a_color) const override;
    bool IsRaycastLocationValid(Vec2 a_screen) const override;
    void Update() override;
    void OnBeginDrag(PointerEventData& a_data) override;
    void OnDrag(PointerEventData& a_data) override;
    void OnScroll(PointerEventData& a_data) override;
    void OnPointerClick(PointerEventData& a_data) override;

    static void DescribeKind(KindBuilder<WebView>& a_b);

private:
    struct Entry {
        std::string url;   // a fetched page; empty for an HTML text
        std::string html;  // the text of an HTML entry
        std::string base;
        std::string fragment;
    };
    struct Life {
        WebView* view = nullptr;
    };
    struct Parse;
    // A page's pictures waiting to be asked for, and how many are being fetched.
    struct PictureQueue {
        std::deque<std::string> waiting;
        int asked = 0;
    };

    void Navigate(Entry a_entry, bool a_bAddToHistory);
    static Task<void> LoadAsync(std::shared_ptr<Life> a_life, uint64_t a_nGeneration, Entry a_entry);
    static void AskPictures(const std::shared_ptr<Life>& a_life, uint64_t a_nGeneration,
                            const std::shared_ptr<PictureQueue>& a_queue);
    static Task<void> ImageAsync(std::shared_ptr<Life> a_life, uint64_t a_nGeneration,
                                 std::shared_ptr<PictureQueue> a_queue, std::string a_strUrl);
    bool Current(uint64_t a_nGeneration) const { return m_nGeneration == a_nGeneration; }
    // Makes the page from its text with the style sheets the container holds. A large page is made and laid
    // out for the view's box on a worker, which holds the container meanwhile (the view shows nothing then,
    // as while a page is fetched); what the container reported while making it is passed on afterwards, in
    // its order.
    static Task<void> MakeDocumentAsync(std::shared_ptr<Life> a_life, uint64_t a_nGeneration,
                                        std::string a_strHtml);
    void MakeDocument(const std::string& a_strHtml);
    void TakeDocument(const std::string& a_strHtml, std::unique_ptr<WebDocumentContainer> a_container,
                      std::shared_ptr<litehtml::document> a_doc, int a_nLaidOutWidth = 0,
                      int a_nLaidOutHeight = 0);
    void FinishLoad(const Entry& a_entry);
    void FailLoad(bool a_bHttp, const std::string& a_strText);
    void Refuse(const std::string& a_strWhat, const std::string& a_strRef, const WebTarget& a_target);
    void FollowLink(const std::string& a_strRef, const WebTarget& a_target);
    bool ScrollToFragment(const std::string& a_strId);
    void ScrollTo(float a_fY);
    void Click(int a_nX, int a_nY);
    // Something shown changed: drawn again at the next render. Only a change of what the page shows (not a
    // scroll) draws its tiles again.
    void MarkDirty(bool a_bContent = true);
    // Draws the page's visible part into the picture's context, from tiles of the page drawn on demand.
    void DrawPage(cairo_t* a_cr, double a_fX, double a_fY, double a_fW, double a_fH) const;
    void FreeTiles() const;
    // The widget's rectangle on the screen (y up): left, bottom, right, top.
    Rect ScreenRect() const;

    PageCallback m_onMessage, m_onError, m_onHttpError, m_onLoaded, m_onStarted;
    bool m_bVisible = true;
    RectOffset m_margins{};
    std::shared_ptr<Life> m_life;
    uint64_t m_nGeneration = 0;
    bool m_bLoading = false;
    int m_nParsing = 0;
    int m_nProgress = 0;
    std::vector<Entry> m_history;
    int m_nHistoryIndex = -1;
    std::string m_strHtml;
    std::set<std::string> m_refused;  // per page: one line and one event for each refused address
    std::unique_ptr<WebDocumentContainer> m_container;
    std::shared_ptr<litehtml::document> m_doc;  // made on m_container, released before it
    std::vector<std::pair<std::string, WebTarget>> m_pendingClicks;  // as written, resolved
    bool m_bRelayout = false;
    int m_nLayoutWidth = 0;
    int m_nViewHeight = 0;
    int m_nContentHeight = 0;
    float m_fScrollY = 0;
    float m_fWorldWidth = 0;

    // Strips of the laid-out page at device scale, kTileHeight page pixels high, so that a scroll copies what
    // was drawn and draws only the strips that come into view: litehtml walks the whole document for any
    // draw.
    struct Tile {
        int top = 0;  // page pixels
        cairo_surface_t* surface = nullptr;
    };
    static constexpr int kTileHeight = 1024;
    mutable std::vector<Tile> m_tiles;
    mutable double m_fTileScale = 0;
    mutable bool m_bTilesStale = true;

    mutable bool m_bDirty = true;
    mutable int m_nRedraws = 0;
    mutable DevicePicture m_picture;
};

}  // namespace vesko::engine
