#pragma once

#include <string>

#include "framework/core/HKeyValueDataNode.h"

namespace vesko {

class HGameObject;
class HScrollRect;

// The road of the ready-made list screens and popups to their rows. The list lives in the application's
// server cache under kCacheName, one child per entry keyed by its "DataNo", for the whole run: a list that
// is cached already shows at once; an empty one is asked of the server (the configured "API_URL") behind
// the loading popup. Main thread only.
class ServerCacheList {
public:
    static constexpr const char* kCacheName = "cacheName";

    // Fills the list with one row per cached entry, or asks the server first. The owner is the script that
    // shows the list: once it is destroyed, a late reply still fills the cache but leaves the screen alone.
    static void Init(HGameObject& a_owner, HScrollRect* a_list);
    // The cached entry at the row's index; none outside the list.
    static HKeyValueDataNode::Ptr EntryAt(int a_nIndex);
    // Reads a server reply: on "rc" 1 the cache is emptied and refilled from the reply's "listItem"
    // elements. Answers the "rc" (0 when missing or empty).
    static int ReadReply(const std::string& a_strReply);
    // The text key of the alert that answers a result code other than 1.
    static const char* AlertKey(int a_nRc);
};

}  // namespace vesko
