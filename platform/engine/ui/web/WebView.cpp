/*
 * Loads a page from an address or from given HTML, has litehtml lay it out and paints the scrolled
 * part from cached tiles. Navigate gives each load a new generation; LoadAsync fetches the page,
 * builds the document, builds it again if style sheets arrive, and ends in FinishLoad. Coroutines
 * share a Life whose view pointer the destructor clears, and after a wait they check it and the
 * generation before they use the view. UpdateLayout renders when the box or a picture changes, and
 * MarkDirty makes Paint redraw. The document points to its container, so it is released first.
 */
#include "platform/engine/ui/web/WebView.h"

#include <cairo.h>
#include <litehtml/litehtml.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/EventData.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/web/WebDocumentContainer.h"
#include "platform/engine/ui/web/WebHtml.h"

namespace vesko::engine {

namespace {

// One fetcher for all views, empty until set. Like the two sources below it is a local static, so
// it exists whenever it is first asked for, whatever the order of static initialisation.
WebPageFetcher& Fetcher() {
    static WebPageFetcher fetcher;
    return fetcher;
}
WebImageSource& ImageSource() {
    static WebImageSource source;
    return source;
}
std::function<std::string()>& LanguageSource() {
    static std::function<std::string()> source;
    return source;
}

// Callbacks are optional, and calling an empty std::function would throw.
void Call(const WebView::PageCallback& a_cb, const std::string& a_strText) {
    if (a_cb) a_cb(a_strText);
}

// Elements of the page in document order, without recursion.
template <class Fn>
litehtml::element::ptr FindElement(const litehtml::element::ptr& a_root, Fn a_match) {
    if (!a_root) return nullptr;
    std::vector<litehtml::element::ptr> stack{a_root};
    while (!stack.empty()) {
        litehtml::element::ptr el = stack.back();
        stack.pop_back();
        if (a_match(el)) return el;
        // Pushed from last to first, so the first child is looked at next and the first match in
        // document order wins.
        for (size_t i = el->get_children_count(); i-- > 0;)
            stack.push_back(el->get_child(static_cast<int>(i)));
    }
    return nullptr;
}

std::string TextOf(const litehtml::element::ptr& a_el) {
    litehtml::tstring text;
    a_el->get_text(text);
    return text;
}

std::string Trimmed(const std::string& a_text) {
    const size_t first = a_text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    // A character that is not blank was found above, so the search from the end finds one too. For
    // " a b " first is 1 and the last is 3, which gives the three characters "a b".
    return a_text.substr(first, a_text.find_last_not_of(" \t\r\n") + 1 - first);
}

// Smaller pages are made where they are shown: they take a few milliseconds, less than the frame a worker
// costs.
constexpr size_t kWorkerParseBytes = size_t{32} << 10;

}  // namespace

void WebView::SetPageFetcher(WebPageFetcher a_fetcher) { Fetcher() = std::move(a_fetcher); }
void WebView::SetImageSource(WebImageSource a_source) { ImageSource() = std::move(a_source); }
void WebView::SetLanguageSource(std::function<std::string()> a_source) {
    LanguageSource() = std::move(a_source);
}
bool WebView::HasPageFetcher() { return static_cast<bool>(Fetcher()); }

// Life is the link that running coroutines keep to this view; it can outlive the view.
WebView::WebView() : m_life(std::make_shared<Life>()) {
    m_life->view = this;
    SetColor(Color::White());
}

// Takes over the base and the margins; the copy starts without page, history or callbacks. It
// needs a Life of its own, or destroying one view would cut off the loads of the other.
WebView::WebView(const WebView& a_other)
    : PaintedGraphic(a_other), m_margins(a_other.m_margins), m_life(std::make_shared<Life>()) {
    m_life->view = this;
}

WebView::~WebView() {
    // Cleared first, so a coroutine that resumes later finds no view and stops.
    m_life->view = nullptr;
    FreeTiles();
    m_doc.reset();
}

// Tiles hold plain Cairo pointers, so clearing the vector alone would leak their surfaces. Const
// because painting calls it.
void WebView::FreeTiles() const {
    for (Tile& t : m_tiles) cairo_surface_destroy(t.surface);
    m_tiles.clear();
}

const std::string& WebView::url() const {
    static const std::string kNone;
    // The result is a reference, so without a page it needs a string that stays alive. Pages given
    // as HTML have an empty address in the history.
    return m_nHistoryIndex >= 0 ? m_history[static_cast<size_t>(m_nHistoryIndex)].url : kNone;
}

const std::string& WebView::caption() const {
    static const std::string kNone;
    return m_container ? m_container->caption() : kNone;
}

// While a worker has the container this gives 0, as it does before the first page; caption and
// keptPictureSize fall back in the same way.
int64_t WebView::keptPicturePixels() const { return m_container ? m_container->keptPicturePixels() : 0; }

std::pair<int, int> WebView::keptPictureSize(const std::string& a_strUrl) const {
    return m_container ? m_container->keptPictureSize(a_strUrl) : std::pair<int, int>{0, 0};
}

void WebView::Init(PageCallback a_onMessage, PageCallback a_onError, PageCallback a_onHttpError,
                   PageCallback a_onLoaded, PageCallback a_onStarted) {
    m_onMessage = std::move(a_onMessage);
    m_onError = std::move(a_onError);
    m_onHttpError = std::move(a_onHttpError);
    m_onLoaded = std::move(a_onLoaded);
    m_onStarted = std::move(a_onStarted);
}

void WebView::SetVisibility(bool a_bVisible) {
    if (m_bVisible == a_bVisible) return;
    m_bVisible = a_bVisible;
    MarkDirty();
}

void WebView::SetMargins(int a_nLeft, int a_nTop, int a_nRight, int a_nBottom) {
    // The stored order is left, right, top, bottom, unlike the parameters: 1, 2, 3, 4 is stored as
    // 1, 3, 2, 4. Negative margins count as 0.
    m_margins = {std::max(0, a_nLeft), std::max(0, a_nRight), std::max(0, a_nTop), std::max(0, a_nBottom)};
    UpdateLayout();
    MarkDirty();
}

// Content means that the page's own pixels changed and the tiles must be drawn again. Scrolling
// passes false, which recomposes the picture from the tiles it has.
void WebView::MarkDirty(bool a_bContent) {
    m_bDirty = true;
    if (a_bContent) m_bTilesStale = true;
    SetVerticesDirty();
}

// ---- Loading ----

void WebView::LoadUrl(const std::string& a_strUrl) {
    const WebTarget target = ResolveWebAddress("", a_strUrl);
    // A bare fragment moves within the page shown and adds no history entry. Without a document
    // there is nothing to scroll, and it goes on to be refused.
    if (target.kind == WebTarget::Kind::Fragment && m_doc) {
        ScrollToFragment(target.fragment);
        return;
    }
    if (target.kind != WebTarget::Kind::Fetch) {
        Refuse("page", a_strUrl, target);
        return;
    }
    Navigate({target.url, "", "", target.fragment}, true);
}

void WebView::LoadHtml(const std::string& a_strHtml, const std::string& a_strBaseUrl) {
    // The empty address tells LoadAsync to skip the fetch; the base address then serves as the
    // page's address.
    Navigate({"", a_strHtml, a_strBaseUrl, ""}, true);
}

void WebView::GoBack() {
    if (!CanGoBack()) return;
    // The index moves and the entries stay. Navigate gets false, since adding would cut the
    // history behind the new index.
    --m_nHistoryIndex;
    Navigate(m_history[static_cast<size_t>(m_nHistoryIndex)], false);
}

void WebView::Navigate(Entry a_entry, bool a_bAddToHistory) {
    if (a_bAddToHistory) {
        // Entries after the current one are dropped before the new one is added: at index 1 of 4
        // the history shrinks to 2, grows to 3, and the index becomes 2.
        m_history.resize(static_cast<size_t>(m_nHistoryIndex + 1));
        m_history.push_back(a_entry);
        m_nHistoryIndex = static_cast<int>(m_history.size()) - 1;
    }
    // Makes Current fail for every load still running, so their late results are discarded. There
    // is no other cancelling.
    ++m_nGeneration;
    m_bLoading = true;
    m_nProgress = 0;
    Call(m_onStarted, a_entry.url);
    Spawn(LoadAsync(m_life, m_nGeneration, std::move(a_entry)));
}

// Parameters are taken by value because the coroutine outlives its caller; references would dangle
// after the first wait.
Task<void> WebView::LoadAsync(std::shared_ptr<Life> a_life, uint64_t a_nGeneration, Entry a_entry) {
    // The view while it lives and this load is still the latest, otherwise null. Ask again after
    // each co_await: a pointer from before the wait may be stale.
    auto self = [&]() -> WebView* {
        WebView* v = a_life->view;
        return v && v->Current(a_nGeneration) ? v : nullptr;
    };
    std::string html = a_entry.html;
    if (!a_entry.url.empty()) {
        if (!Fetcher()) {
            self()->FailLoad(false, "no page fetcher");
            co_return;
        }
        self()->m_nProgress = 10;
        WebPageReply reply = co_await Fetcher()(a_entry.url, kMaxWebPageBytes);
        WebView* v = self();
        if (!v) co_return;
        if (!reply.ok) {
            Log::Warning("WebView: the page did not load (" +
                         (reply.error.empty() ? "status " + std::to_string(reply.status) : reply.error) +
                         "): " + WebAddressForLog(a_entry.url));
            // A status of 400 or more goes to the HTTP callback as its number, such as "404";
            // other failures go to the error callback with the fetcher's text. The document shown
            // before is still in place at this point.
            v->FailLoad(reply.status >= 400,
                        reply.status >= 400 ? std::to_string(reply.status) : reply.error);
            co_return;
        }
        // A page that was cut is still shown, while a style sheet that was cut is left out below.
        if (reply.cut)
            Log::Warning("WebView: the page is larger than " + std::to_string(kMaxWebPageBytes) +
                         " bytes and was cut: " + WebAddressForLog(a_entry.url));
        html = std::move(reply.body);
        v->m_nProgress = 50;
    }
    {
        WebView* v = self();
        if (!v) co_return;
        // The old document goes before the container it points to is replaced. The refusals are
        // forgotten too, so the new page reports its own.
        v->m_doc.reset();
        v->m_container = std::make_unique<WebDocumentContainer>();
        v->m_refused.clear();
        WebDocumentContainer::Hooks hooks;
        WebView* view = v;
        // Pictures arrive long after this call, so the hook holds Life and the generation, not the
        // view. The queue belongs to this one load and is shared by all copies of the hook.
        hooks.requestImage = [a_life, a_nGeneration,
                              queue = std::make_shared<PictureQueue>()](const std::string& a_strUrl) {
            if (!ImageSource()) return;
            queue->waiting.push_back(a_strUrl);
            AskPictures(a_life, a_nGeneration, queue);
        };
        // This hook and the next use the plain view pointer: the container that calls them is
        // owned by the view, and recording hooks take their place while a worker has it.
        hooks.refused = [view](const std::string& a_strWhat, const std::string& a_strRef,
                               const WebTarget& a_t) { view->Refuse(a_strWhat, a_strRef, a_t); };
        // Only stored here; Click follows the links once litehtml's handlers have returned.
        hooks.anchorClick = [view](const std::string& a_strRef, const WebTarget& a_t) {
            view->m_pendingClicks.emplace_back(a_strRef, a_t);
        };
        v->m_container->SetHooks(std::move(hooks));
        // Relative references in a page given as HTML are resolved against its base address.
        v->m_container->SetPageUrl(a_entry.url.empty() ? a_entry.base : a_entry.url);
        v->m_container->SetLanguage(LanguageSource() ? LanguageSource()() : std::string("en"));
    }
    // The text is copied in, because a second pass may need it once the style sheets are there.
    co_await MakeDocumentAsync(a_life, a_nGeneration, html);
    if (!self()) co_return;
    // Style sheets the page names, fetched once, then the page made again with them.
    std::vector<std::string> sheets = self()->m_container->missingStyleSheets();
    if (!sheets.empty() && Fetcher()) {
        bool any = false;
        for (const std::string& sheet : sheets) {
            WebPageReply reply = co_await Fetcher()(sheet, kMaxWebStyleSheetBytes);
            WebView* v = self();
            if (!v) co_return;
            if (!reply.ok) {
                Log::Warning("WebView: a style sheet did not load: " + WebAddressForLog(sheet));
            } else if (reply.cut) {
                Log::Warning("WebView: a style sheet is larger than " +
                             std::to_string(kMaxWebStyleSheetBytes) +
                             " bytes and is left out: " + WebAddressForLog(sheet));
            } else {
                v->m_container->SetStyleSheet(sheet, std::move(reply.body));
                any = true;
            }
        }
        WebView* v = self();
        if (!v) co_return;
        v->m_container->ClearMissingStyleSheets();
        // If no sheet arrived, the first document is already the final one and the second parse is
        // saved.
        if (any) {
            co_await MakeDocumentAsync(a_life, a_nGeneration, html);
            if (!self()) co_return;
        }
    }
    if (WebView* v = self()) v->FinishLoad(a_entry);
}

// A page parsed on a worker: the container is the worker's alone until it is done.
struct WebView::Parse {
    // The worker's own copy of the text, so it needs nothing from the view.
    std::string html;
    std::unique_ptr<WebDocumentContainer> container;
    PreparedHtml prepared;
    std::shared_ptr<litehtml::document> doc;  // released before the container
    // What the container reported meanwhile, for the view's own hooks afterwards.
    std::vector<std::function<void(const WebDocumentContainer::Hooks&)>> reports;
    // The page box it is laid out for there, as the frame would lay it out; 0 wide: not laid out.
    int width = 0, height = 0;
    // Stays 0 when there is no engine, and the worker then sets no device size.
    int deviceWidth = 0, deviceHeight = 0;
    // The worker's last write; once it reads true, the other fields may be used by the waiting
    // side.
    std::atomic<bool> done{false};
    std::thread thread;

    // The worker writes into this object through a plain pointer, so it must end first; destroying
    // a std::thread that is still joinable would also end the program.
    ~Parse() {
        if (thread.joinable()) thread.join();
        doc.reset();
    }
};

Task<void> WebView::MakeDocumentAsync(std::shared_ptr<Life> a_life, uint64_t a_nGeneration,
                                      std::string a_strHtml) {
    WebView* v = a_life->view;
    if (!v || !v->Current(a_nGeneration) || !v->m_container) co_return;
    // Below 32768 bytes the document is made right here and no wait takes place.
    if (a_strHtml.size() < kWorkerParseBytes) {
        v->MakeDocument(a_strHtml);
        co_return;
    }
    auto parse = std::make_shared<Parse>();
    parse->html = std::move(a_strHtml);
    // The document is released while its container is still there. From here until TakeDocument
    // the view has neither, which is why the other methods test both for null.
    v->m_doc.reset();
    parse->container = std::move(v->m_container);
    // The view's hooks belong to the main thread, so the worker gets hooks that only note each
    // report, with copies of its arguments. No link can be clicked during a parse, so anchorClick
    // stays empty.
    WebDocumentContainer::Hooks recording;
    Parse* p = parse.get();
    recording.requestImage = [p](const std::string& a_strUrl) {
        p->reports.push_back([a_strUrl](const WebDocumentContainer::Hooks& a_h) {
            if (a_h.requestImage) a_h.requestImage(a_strUrl);
        });
    };
    recording.refused = [p](const std::string& a_strWhat, const std::string& a_strRef, const WebTarget& a_t) {
        p->reports.push_back([a_strWhat, a_strRef, a_t](const WebDocumentContainer::Hooks& a_h) {
            if (a_h.refused) a_h.refused(a_strWhat, a_strRef, a_t);
        });
    };
    const WebDocumentContainer::Hooks hooks = parse->container->SwapHooks(std::move(recording));
    // Counted per parse and not per page: a second load can start its own parse while this one
    // still runs.
    ++v->m_nParsing;
    // Measured before the thread starts, as the worker must not touch the view.
    const Rect box = v->PageBoxOnScreen();
    parse->width = static_cast<int>(box.width);
    parse->height = static_cast<int>(box.height);
    if (const Engine* e = Engine::current()) {
        parse->deviceWidth = e->screen().width;
        parse->deviceHeight = e->screen().height;
    }
    litehtml::context* context = &WebMasterContext();  // made here, read there
    parse->thread = std::thread([p, context] {
        p->prepared = PrepareHtml(p->html);
        p->doc = litehtml::document::createFromString(p->prepared.html.c_str(), p->container.get(), context);
        // An empty box gets no layout. The width of 0 set below tells TakeDocument that it has to
        // lay the page out itself.
        if (p->doc && p->width > 0) {
            p->container->SetClientSize(p->width, p->height);
            if (p->deviceWidth > 0) p->container->SetDeviceSize(p->deviceWidth, p->deviceHeight);
            p->doc->media_changed();
            p->doc->render(p->width);
        } else {
            p->width = 0;
        }
        // Must stay last: the waiting coroutine takes the document and the container as soon as it
        // sees this.
        p->done = true;
    });
    co_await WaitFlag(parse->done);
    // The worker has nothing left to do after the flag, so this hardly waits.
    parse->thread.join();
    // The recording hooks point into the Parse, which ends with this coroutine, so they must not
    // stay in the container.
    parse->container->SwapHooks(hooks);
    parse->container->RemakeFonts();
    v = a_life->view;
    // Counted down before the generation is checked, or a load given up during its parse would
    // leave the count too high.
    if (v) --v->m_nParsing;
    if (!v || !v->Current(a_nGeneration)) co_return;  // another page was asked for meanwhile
    for (const std::string& note : parse->prepared.notes) Log::Warning("WebView: " + note);
    v->TakeDocument(parse->html, std::move(parse->container), std::move(parse->doc), parse->width,
                    parse->height);
    // Replayed after TakeDocument, because asking for a picture reads the budget from the view's
    // container, which is back only now.
    for (const auto& report : parse->reports) report(hooks);
}

void WebView::MakeDocument(const std::string& a_strHtml) {
    PreparedHtml prepared = PrepareHtml(a_strHtml);
    for (const std::string& note : prepared.notes) Log::Warning("WebView: " + note);
    // litehtml is about to use the same container for the new document, so the old one goes first.
    m_doc.reset();
    std::shared_ptr<litehtml::document> doc =
        litehtml::document::createFromString(prepared.html.c_str(), m_container.get(), &WebMasterContext());
    TakeDocument(a_strHtml, std::move(m_container), std::move(doc));
}

// Both ways of making a document end here. The text kept is the one given, not the prepared one.
void WebView::TakeDocument(const std::string& a_strHtml, std::unique_ptr<WebDocumentContainer> a_container,
                           std::shared_ptr<litehtml::document> a_doc, int a_nLaidOutWidth,
                           int a_nLaidOutHeight) {
    m_strHtml = a_strHtml;
    m_container = std::move(a_container);
    m_doc = std::move(a_doc);
    // No real layout has width 0, so UpdateLayout does not take the unchanged-size exit for a box
    // of any width.
    m_nLayoutWidth = 0;
    const Rect box = PageBoxOnScreen();
    // The view may have been resized during the parse; then the worker's layout no longer fits and
    // UpdateLayout renders again. Sizes are compared as whole pixels, the way the worker got them.
    if (m_doc && a_nLaidOutWidth > 0 && a_nLaidOutWidth == static_cast<int>(box.width) &&
        a_nLaidOutHeight == static_cast<int>(box.height)) {
        // Laid out on the worker for the box it still has.
        m_fWorldWidth = ScreenRect().width;
        m_bRelayout = false;
        m_nViewHeight = a_nLaidOutHeight;
        m_nLayoutWidth = a_nLaidOutWidth;
        m_nContentHeight = m_doc->height();
        ScrollTo(m_fScrollY);
        MarkDirty();
        return;
    }
    UpdateLayout();
}

void WebView::FinishLoad(const Entry& a_entry) {
    m_bLoading = false;
    m_nProgress = 100;
    // The offset of the previous page must not carry over. A fragment that names no element leaves
    // the page at its top.
    m_fScrollY = 0;
    if (a_entry.fragment.empty() || !ScrollToFragment(a_entry.fragment)) ScrollTo(0);
    MarkDirty();
    // Called last, so the callback sees the finished state and may start another load.
    Call(m_onLoaded, a_entry.url);
}

void WebView::FailLoad(bool a_bHttp, const std::string& a_strText) {
    m_bLoading = false;
    m_nProgress = 0;
    Call(a_bHttp ? m_onHttpError : m_onError, a_strText);
}

// A few at a time, so that each is asked for with the budget the ones before it left, and the pictures of
// a page are never all downloaded and decoded at once.
void WebView::AskPictures(const std::shared_ptr<Life>& a_life, uint64_t a_nGeneration,
                          const std::shared_ptr<PictureQueue>& a_queue) {
    // Runs when a picture is asked for and again when one is done, so a free place is filled at
    // once. It stops when kPicturesAtOnce are under way or none waits.
    while (a_queue->asked < kPicturesAtOnce && !a_queue->waiting.empty()) {
        WebView* v = a_life->view;
        if (!v || !v->Current(a_nGeneration) || !ImageSource()) {
            // The page is gone, so what still waits is dropped without asking for it.
            a_queue->waiting.clear();
            return;
        }
        std::string url = std::move(a_queue->waiting.front());
        a_queue->waiting.pop_front();
        ++a_queue->asked;
        Spawn(ImageAsync(a_life, a_nGeneration, a_queue, std::move(url)));
    }
}

Task<void> WebView::ImageAsync(std::shared_ptr<Life> a_life, uint64_t a_nGeneration,
                               std::shared_ptr<PictureQueue> a_queue, std::string a_strUrl) {
    // Read at the start of each request, so the limit reflects the pictures already kept.
    WebPictureLimit limit;
    if (WebView* v = a_life->view; v && v->m_container) {
        limit.maxPixels = v->m_container->picturePixelsLeft();
        limit.fitWidth = static_cast<int>(std::ceil(v->PageBoxOnScreen().width));
    }
    SpriteHandle sprite = co_await ImageSource()(a_strUrl, limit);
    // The place is given back before the view is checked, so the count stays right when the page
    // has gone.
    --a_queue->asked;
    WebView* v = a_life->view;
    if (v && v->Current(a_nGeneration) && v->m_container) {
        // A picture that failed is handed over as well, with null pixels and size 0.
        v->m_container->SetImage(a_strUrl, sprite ? sprite->pixels : nullptr, sprite ? sprite->width : 0,
                                 sprite ? sprite->height : 0);
        // A picture changes the boxes around it: the next frame lays the page out again and draws it, once
        // for all the pictures that came by then.
        v->m_bRelayout = true;
    }
    AskPictures(a_life, a_nGeneration, a_queue);
}

void WebView::Refuse(const std::string& a_strWhat, const std::string& a_strRef, const WebTarget& a_target) {
    // Reports each pair of kind and reference once per page, however often layout asks for it
    // again; LoadAsync empties the set.
    if (!m_refused.insert(a_strWhat + " " + a_strRef).second) return;
    Log::Warning("WebView: " + a_strWhat + " refused (" + a_target.reason +
                 "): " + WebAddressForLog(a_strRef));
    Call(m_onError, a_strRef);
}

// ---- Links and scrolling ----

void WebView::FollowLink(const std::string& a_strRef, const WebTarget& a_target) {
    // A fragment moves within the page, while a fetch becomes a new history entry and drops the
    // entries after the current one.
    switch (a_target.kind) {
        case WebTarget::Kind::Fragment:
            ScrollToFragment(a_target.fragment);
            break;
        case WebTarget::Kind::Fetch:
            Navigate({a_target.url, "", "", a_target.fragment}, true);
            break;
        case WebTarget::Kind::Refused:
            Refuse("link", a_strRef, a_target);
            break;
    }
}

// Matches id or name, and the first element in document order wins. False means that nothing was
// scrolled, which FinishLoad uses to fall back to the top.
bool WebView::ScrollToFragment(const std::string& a_strId) {
    if (!m_doc || a_strId.empty()) return false;
    const litehtml::element::ptr el = FindElement(m_doc->root(), [&](const litehtml::element::ptr& e) {
        const char* id = e->get_attr("id");
        const char* name = e->get_attr("name");
        return (id && a_strId == id) || (name && a_strId == name);
    });
    if (!el) return false;
    ScrollTo(static_cast<float>(el->get_placement().y));
    return true;
}

void WebView::ScrollTo(float a_fY) {
    // Content of 1000 in a view of 600 scrolls up to 400; shorter content does not scroll at all.
    // A value that is not finite counts as 0, since clamp would let NaN through.
    const float most = static_cast<float>(std::max(0, m_nContentHeight - m_nViewHeight));
    const float y = std::clamp(std::isfinite(a_fY) ? a_fY : 0.f, 0.f, most);
    if (y == m_fScrollY) return;
    m_fScrollY = y;
    MarkDirty(false);
}

void WebView::OnBeginDrag(PointerEventData&) {}

void WebView::OnDrag(PointerEventData& a_data) {
    if (!m_bVisible || !m_doc) return;
    // Screen pixels are page pixels; a finger moving up (y up) shows what lies further down.
    ScrollTo(m_fScrollY + a_data.delta.y);
}

void WebView::OnScroll(PointerEventData& a_data) {
    if (!m_bVisible || !m_doc) return;
    // The sign is opposite to the drag: a positive wheel delta moves towards the top of the page.
    ScrollTo(m_fScrollY - a_data.scrollDelta.y * kWheelStep);
}

void WebView::OnPointerClick(PointerEventData& a_data) {
    if (!m_bVisible || !m_doc) return;
    const Rect box = PageBoxOnScreen();
    // Screen y grows upwards and page y downwards, so the distance is taken from the box's top
    // edge. With the top at 600, a click at 580 and a scroll of 300, the page y is 20 + 300 = 320.
    Click(static_cast<int>(a_data.position.x - box.x),
          static_cast<int>(box.yMax() - a_data.position.y + m_fScrollY));
}

void WebView::Click(int a_nX, int a_nY) {
    if (!m_doc) return;
    litehtml::position::vector boxes;
    // litehtml wants the point in the page and in the window: page y 320 at scroll 300 is window y
    // 20. Hover, press and release then follow in the order of a real click.
    const int clientY = a_nY - static_cast<int>(m_fScrollY);
    m_doc->on_mouse_over(a_nX, a_nY, a_nX, clientY, boxes);
    m_doc->on_lbutton_down(a_nX, a_nY, a_nX, clientY, boxes);
    m_doc->on_lbutton_up(a_nX, a_nY, a_nX, clientY, boxes);
    // A followed link replaces the document, which must not happen inside its own handler.
    std::vector<std::pair<std::string, WebTarget>> clicks;
    // Swapped out first, so the list is empty before any link is followed and a new click starts
    // afresh.
    clicks.swap(m_pendingClicks);
    for (const auto& [ref, target] : clicks) FollowLink(ref, target);
    // litehtml lists the boxes whose look changed, through hover styles for instance; an empty
    // list needs no redraw.
    if (!boxes.empty()) MarkDirty();
}

// Goes through Click like a pointer would, so it tests the same path. The text must match in full
// once the blanks around it are trimmed.
bool WebView::ClickLinkWithText(const std::string& a_strText) {
    if (!m_doc) return false;
    const litehtml::element::ptr el = FindElement(m_doc->root(), [&](const litehtml::element::ptr& e) {
        const char* tag = e->get_tagName();
        return tag && std::string(tag) == "a" && e->get_attr("href") && Trimmed(TextOf(e)) == a_strText;
    });
    if (!el) return false;
    // An inline link has no box of its own; its first word has one.
    litehtml::position p = el->get_placement();
    // The first element without children, in document order; for a link without children that is
    // the link itself.
    const litehtml::element::ptr word =
        FindElement(el, [](const litehtml::element::ptr& e) { return e->get_children_count() == 0; });
    if (word) p = word->get_placement();
    // Aims at the middle of the box, at least one pixel in: a word 40 wide is hit 20 from its left
    // edge.
    Click(p.x + std::max(1, p.width / 2), p.y + std::max(1, p.height / 2));
    return true;
}

WebElementInfo WebView::ElementAt(Vec2 a_screen) const {
    WebElementInfo info;
    if (!m_doc || !m_doc->root()) return info;
    const Rect box = PageBoxOnScreen();
    // The same conversion as in OnPointerClick, without a click; missing attributes come back as
    // empty strings.
    const int x = static_cast<int>(a_screen.x - box.x);
    const int clientY = static_cast<int>(box.yMax() - a_screen.y);
    litehtml::element::ptr el =
        m_doc->root()->get_element_by_point(x, clientY + static_cast<int>(m_fScrollY), x, clientY);
    if (!el) return info;
    info.tag = el->get_tagName() ? el->get_tagName() : "";
    info.id = el->get_attr("id") ? el->get_attr("id") : "";
    info.text = Trimmed(TextOf(el));
    return info;
}

// ---- Layout and drawing ----

Rect WebView::ScreenRect() const {
    Vec3 c[4];
    rectTransform().GetWorldCorners(c);
    // Corner 0 is the lower left and corner 2 the upper right one, so the rectangle starts at the
    // bottom.
    return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

Rect WebView::PageBoxOnScreen() const {
    const Rect r = ScreenRect();
    // Margins larger than the view give an empty box, not a negative one.
    const float w = std::max(0.f, r.width - static_cast<float>(m_margins.horizontal()));
    const float h = std::max(0.f, r.height - static_cast<float>(m_margins.vertical()));
    // Offset by the bottom margin, because y grows upwards here; Paint uses the top margin, as
    // Cairo counts downwards.
    return {r.x + static_cast<float>(m_margins.left), r.y + static_cast<float>(m_margins.bottom), w, h};
}

void WebView::Update() { UpdateLayout(); }

void WebView::UpdateLayout() {
    const Rect screen = ScreenRect();
    const Rect box = PageBoxOnScreen();
    m_fWorldWidth = screen.width;
    const int width = static_cast<int>(box.width);
    const int height = static_cast<int>(box.height);
    // Also the state during a parse on a worker; the height is noted and TakeDocument does the
    // layout later.
    if (!m_doc || !m_container) {
        m_nViewHeight = height;
        return;
    }
    // Update calls this each time, so an unchanged box must cost nothing. m_bRelayout gets past it
    // when a picture has come and the size is the same.
    if (width == m_nLayoutWidth && height == m_nViewHeight && !m_bRelayout) return;
    m_bRelayout = false;
    m_nViewHeight = height;
    m_container->SetClientSize(width, height);
    if (const Engine* e = Engine::current())
        m_container->SetDeviceSize(e->screen().width, e->screen().height);
    if (width > 0) {
        // Media queries depend on the sizes just set, so they are evaluated before the page is
        // rendered.
        m_doc->media_changed();
        m_doc->render(width);
    }
    m_nLayoutWidth = width;
    m_nContentHeight = width > 0 ? m_doc->height() : 0;
    // Setting the same offset again clamps it, in case the page has become shorter.
    ScrollTo(m_fScrollY);
    MarkDirty();
}

bool WebView::IsRaycastLocationValid(Vec2 a_screen) const {
    // Points in the margins do not belong to the page and are left to what lies behind.
    return m_bVisible && PageBoxOnScreen().Contains(a_screen);
}

void WebView::Paint(cairo_t* a_cr, Rect a_rect, Color) const {
    if (!m_bVisible || m_fWorldWidth <= 0) return;
    const auto scale = DevicePicture::DeviceScale(a_cr);
    if (!scale) return;
    // The finished picture is kept between frames; without a change it is only copied to the
    // target below.
    if (m_bDirty || m_picture.Stale(*scale, a_rect)) {
        cairo_t* pc = m_picture.Begin(*scale, a_rect);
        if (!pc) return;
        // Picture pixels per unit of the view: a picture 600 wide for a view 300 wide gives 2, and
        // a margin of 10 takes 20 pixels.
        const double s = m_picture.width() / static_cast<double>(m_fWorldWidth);
        const double x = m_margins.left * s, y = m_margins.top * s;
        const double w = m_picture.width() - m_margins.horizontal() * s;
        const double h = m_picture.height() - m_margins.vertical() * s;
        if (w > 0 && h > 0) {
            cairo_rectangle(pc, x, y, w, h);
            cairo_clip(pc);
            // The view is opaque: a page without a background of its own shows on white.
            cairo_set_source_rgb(pc, 1, 1, 1);
            cairo_paint(pc);
            if (m_doc && m_nLayoutWidth > 0) DrawPage(pc, x, y, w, h);
        }
        cairo_destroy(pc);
        // Cleared only after drawing; if Begin gives nothing, the flag stays and the next Paint
        // tries again.
        m_bDirty = false;
        ++m_nRedraws;
    }
    m_picture.Blit(a_cr, a_rect, 1.f);
}

void WebView::DrawPage(cairo_t* a_cr, double a_fX, double a_fY, double a_fW, double a_fH) const {
    // Picture pixels per layout pixel; it also takes up the fraction lost when the layout width
    // was cut to an integer.
    const double k = a_fW / m_nLayoutWidth;
    // Pictures that came since the last drawing are kept at the size this drawing shows them at.
    m_container->SetPictureScale(k);
    m_container->FitPictures(*m_doc);
    // Tiles are drawn at a fixed scale, so another scale makes them all useless even when the page
    // is unchanged.
    if (m_bTilesStale || k != m_fTileScale) {
        FreeTiles();
        m_fTileScale = k;
        m_bTilesStale = false;
    }
    // At a scroll of one and a half tile heights with a view one tile high, first is 1 and last is
    // 2, so both tiles in part view are covered.
    const int first = static_cast<int>(m_fScrollY) / kTileHeight;
    const int last = static_cast<int>(m_fScrollY + a_fH / k) / kTileHeight;
    // Tiles far from the view are dropped; the ones beside it stay for the way back.
    std::erase_if(m_tiles, [&](const Tile& a_t) {
        // One tile is kept on either side of the visible range. The surface is released here
        // because erasing a Tile does not do it.
        const int index = a_t.top / kTileHeight;
        const bool far = index < first - 1 || index > last + 1;
        if (far) cairo_surface_destroy(a_t.surface);
        return far;
    });
    // Rounded up, so a fraction of a pixel at the right or lower edge still has room.
    const int tileW = static_cast<int>(std::ceil(m_nLayoutWidth * k));
    const int tileH = static_cast<int>(std::ceil(kTileHeight * k));
    for (int index = first; index <= last; ++index) {
        const int top = index * kTileHeight;
        // Nothing lies below the content, but the first tile is drawn even for an empty page.
        if (top >= m_nContentHeight && index > first) break;
        auto it =
            std::find_if(m_tiles.begin(), m_tiles.end(), [&](const Tile& a_t) { return a_t.top == top; });
        if (it == m_tiles.end()) {
            Tile tile{top, cairo_image_surface_create(CAIRO_FORMAT_ARGB32, tileW, tileH)};
            cairo_t* tc = cairo_create(tile.surface);
            cairo_set_source_rgb(tc, 1, 1, 1);
            cairo_paint(tc);
            cairo_scale(tc, k, k);
            // The page is drawn shifted up by top, so that the tile's first line lands at 0, and
            // litehtml can skip what falls outside the clip. Both are in layout pixels, as the
            // scale is already set.
            const litehtml::position clip(0, 0, m_nLayoutWidth, kTileHeight);
            m_doc->draw(reinterpret_cast<litehtml::uint_ptr>(tc), 0, -top, &clip);
            cairo_destroy(tc);
            m_tiles.push_back(tile);
            // Adding a tile may move the vector's storage, so the iterator is taken again.
            it = m_tiles.end() - 1;
        }
        // The first tile usually starts above the box: top 0 at scroll 100 and scale 2 is placed
        // 200 pixels higher, and the clip set in Paint hides that part.
        cairo_set_source_surface(a_cr, it->surface, a_fX, a_fY + (top - m_fScrollY) * k);
        cairo_paint(a_cr);
    }
}

void WebView::DescribeKind(KindBuilder<WebView>& a_b) { a_b.Base<Graphic>(); }

VESKO_COMPONENT(WebView);

}  // namespace vesko::engine
