/*
 * Fetches web pages for the web view on a worker thread and connects the view to the application's
 * pages, pictures and language. FetchWebPageAsync starts the worker and waits on a flag; the
 * worker runs Fetch, whose transfer hands its data to WriteCapped piece by piece. Fetch then sorts
 * the outcome into a transfer error, an error status or a page text. InstallWebViewHooks registers
 * the fetcher and the other two sources.
 */
#include "framework/core/resources/WebPageFetch.h"

#include <atomic>
#include <memory>

#include "framework/core/dispatch/CallGuarded.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/net/CurlEasy.h"
#include "framework/core/net/HttpTransfer.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/text/Language.h"

namespace vesko {

namespace {

// What WriteCapped and Fetch share during one transfer. The body never grows beyond limit, which
// keeps the subtraction in WriteCapped from wrapping.
struct Capped {
    std::string body;
    size_t limit = 0;
    bool cut = false;
};

// Example: with limit 1000 and 900 bytes held, a piece of 200 leaves room for 100; those are kept,
// cut is set and the transfer stops. A body of exactly 1000 bytes is not cut.
size_t WriteCapped(char* a_data, size_t a_size, size_t a_count, void* a_user) {
    auto* capped = static_cast<Capped*>(a_user);
    const size_t n = a_size * a_count;
    const size_t room = capped->limit - capped->body.size();
    if (n > room) {
        capped->body.append(a_data, room);
        capped->cut = true;
        return 0;  // ends the transfer; the part kept is the page
    }
    capped->body.append(a_data, n);
    return n;
}

// Blocks until the transfer ends, so it belongs on a worker. ok is set only at the very end; each
// earlier return fills error instead.
engine::WebPageReply Fetch(const std::string& a_strUrl, size_t a_nLimitBytes) {
    engine::WebPageReply reply;
    char error[CURL_ERROR_SIZE];
    http::EasyHandle handle = http::MakeEasy(http::Purpose::Download, error);
    if (!handle) {
        reply.error = "no transfer could be made";
        return reply;
    }
    CURL* h = handle.get();
    Capped capped;
    capped.limit = a_nLimitBytes;
    http::SetAddress(h, a_strUrl);
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, kWebViewUserAgent);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteCapped);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &capped);
    // The status of an error reply is wanted, so errors are not failed by the transfer itself.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 0L);
    const CURLcode code = curl_easy_perform(h);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
    // Returning less than was offered makes curl report a write error. Only together with cut is
    // that our own stop at the limit and not a failure.
    const bool cutOnly = code == CURLE_WRITE_ERROR && capped.cut;
    if (code != CURLE_OK && !cutOnly) {
        reply.error = error[0] ? std::string(error) : std::string(curl_easy_strerror(code));
        return reply;
    }
    // Tested after the cut case, so an error page longer than the limit is still reported by its
    // status. Its body is dropped.
    if (reply.status >= 400) {
        reply.error = "status " + std::to_string(reply.status);
        return reply;
    }
    http::Outcome outcome;
    outcome.ok = true;
    outcome.body = std::move(capped.body);
    char* type = nullptr;
    // curl owns this string and it is gone with the handle, so it is copied; it is null when the
    // reply names no type.
    if (curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) outcome.contentType = type;
    std::optional<std::string> text = http::BodyAsText(outcome);
    // Without a converted text the raw bytes are passed on, and the reply still counts as a page.
    reply.body = text ? std::move(*text) : std::move(outcome.body);
    reply.cut = capped.cut;
    reply.ok = true;
    return reply;
}

}  // namespace

engine::Task<engine::WebPageReply> FetchWebPageAsync(std::string a_strUrl, size_t a_nLimitBytes) {
    // Held by both the worker and the waiting coroutine, so it stays valid whichever of them ends
    // first.
    struct Pending {
        std::atomic<bool> done{false};
        engine::WebPageReply reply;
    };
    auto pending = std::make_shared<Pending>();
    HProcManager::RunInThread([pending, url = a_strUrl, a_nLimitBytes] {
        // A failed call never reaches the assignment, so only the error text is added to an
        // untouched reply.
        if (!detail::CallGuarded("web page request", [&] { pending->reply = Fetch(url, a_nLimitBytes); }))
            pending->reply.error = "the request failed";
        // Set last and after a failure too, as the coroutine waits for it. The release order makes
        // the finished reply visible to a thread that reads the flag with acquire order.
        pending->done.store(true, std::memory_order_release);
    });
    co_await engine::WaitFlag(pending->done);
    co_return std::move(pending->reply);
}

void InstallWebViewHooks() {
    engine::WebView::SetPageFetcher(&FetchWebPageAsync);
    engine::WebView::SetImageSource(
        // Through the disk cache only: the memory cache would hold each picture whole long after the page
        // keeps it at its shown size.
        [](std::string a_strUrl, engine::WebPictureLimit a_limit) {
            return HResLoader::LoadSpriteNotKeptAsync(std::move(a_strUrl), a_limit.maxPixels,
                                                      a_limit.fitWidth);
        });
    // Asked anew at each call, so a later change of language is seen without installing again.
    engine::WebView::SetLanguageSource([] { return Language::current(); });
}

}  // namespace vesko
