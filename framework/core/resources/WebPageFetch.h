#pragma once

#include <cstddef>
#include <string>

#include "platform/engine/Task.h"
#include "platform/engine/ui/web/WebView.h"

namespace vesko {

// The user agent the web view's requests carry.
inline constexpr const char* kWebViewUserAgent = "VeskoWebView/1.0";

// Fetches a page or a style sheet for the web view with a plain GET on a worker: the application's transfer
// settings (http and https only, redirects within them, certificate checks, proxy exemptions), our user
// agent, and at most a_nLimitBytes of decoded body: a longer body is cut there and marked. The body is
// converted to UTF-8 from the character set its reply names. Starts and completes on the main thread.
engine::Task<engine::WebPageReply> FetchWebPageAsync(std::string a_strUrl, size_t a_nLimitBytes);

// Sets the web view's page fetcher (FetchWebPageAsync), its image source (HResLoader::LoadSpriteAsync with
// the caches on: memory, disk, one transfer per address) and its language (the text language). Idempotent.
void InstallWebViewHooks();

}  // namespace vesko
