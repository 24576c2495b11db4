#pragma once

#include <optional>
#include <string>

#include "framework/core/HKeyValueData.h"
#include "platform/engine/Task.h"

namespace vesko {

// The JSON document at an address through the disk cache: the cache file of the address (version 0) when it
// exists, else a download into it. None when the document cannot be had or is empty; an empty tree when it
// does not parse. A cached file that cannot be read, is empty or does not parse is deleted, so that the next
// call downloads it again; a good cached document is never refreshed (data sets are versioned by address).
// Reading and downloading run on workers; the tree is built on the main thread, where the awaitable
// completes.
engine::Task<std::optional<HKeyValueData>> LoadJsonStringFromUrlAsync(std::string a_strUrl);

}  // namespace vesko
