#pragma once

#include <optional>
#include <string>

#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HKeyValueDataDic.h"
#include "framework/ui/widgets/HDicObject.h"
#include "platform/engine/Task.h"

namespace vesko {

// A base for content screens: fetches a category of contents from the server ("GetCategoryData" at the
// configured "API_URL"), optionally narrowed by a search keyword, and keeps every answer for the whole run
// in a cache that all its instances share, under category + "/" + keyword. One request per instance at a
// time: a second one while the first runs is refused rather than queued. Main thread only.
class ViewContentsBase : public HDicObject {
public:
    // The answers by cache name.
    static inline HKeyValueDataDic m_dicContents;
    bool m_bRequestingContents = false;

    ViewContentsBase() = default;
    // A copy has no request running.
    ViewContentsBase(const ViewContentsBase& a_other) : HDicObject(a_other) {}

    static std::string CacheName(const std::string& a_strCategory, const std::string& a_strSearchKeyword) {
        return a_strCategory + "/" + a_strSearchKeyword;
    }

    // The entries of the category's "list" under the keys "0", "1" and up; the cached tree when allowed and
    // held. An empty tree when the server answers anything but "rc" 1 (with the stock error alert when
    // asked). None for an empty category, while this instance is requesting already, and when it is destroyed
    // before the reply.
    engine::Task<std::optional<HKeyValueData>> GetContentsAsync(std::string a_strCategory,
                                                                std::string a_strSearchKeyword,
                                                                bool a_bUseCache = true,
                                                                bool a_bShowAlert = true);
};

}  // namespace vesko
