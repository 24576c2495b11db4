/*
 * Fills named data sets from ranked lists of sources. LoadAll walks the configuration and hands
 * each name and source to the caller's loader, while Load resolves one source text, fetches its
 * tree and stores it. An empty answer from the loader is what makes LoadAll move on to the next
 * source.
 */
#include "app/core/model/JsonDataSets.h"

#include <utility>
#include <vector>

#include "framework/core/data/HString.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "platform/engine/Log.h"
#include "platform/engine/Url.h"

namespace vesko {

namespace {

bool Contains(const std::string& a_strText, const char* a_szPart) {
    return a_strText.find(a_szPart) != std::string::npos;
}

}  // namespace

// The loader is taken by value, so the coroutine itself owns it across the awaits below.
engine::Task<void> JsonDataSets::LoadAll(LoadOne a_load) {
    const HKeyValueDataNode::Ptr node = Config::GetNode("LOAD_JSON_DATA");
    if (!node) co_return;
    // Copied first: the loads below resume across frames, and the configuration is only read.
    std::vector<std::pair<std::string, std::vector<std::string>>> sets;
    for (int i = 0; i < node->Count(); ++i) {
        const HKeyValueDataNode::Ptr set = (*node)[i];
        if (!set) continue;
        std::vector<std::string> sources;
        for (int j = 0; j < set->Count(); ++j)
            if (const HKeyValueDataNode::Ptr source = (*set)[j]) sources.push_back(source->Value());
        sets.emplace_back(set->Key(), std::move(sources));
    }
    for (const auto& [name, sources] : sets) {
        for (const std::string& source : sources) {
            // Built beforehand: g++ 12 may destroy the temporaries of a co_await expression twice.
            auto load = a_load(name, source);
            // Each load finishes before the next begins, so a fallback is tried only after the
            // source before it failed. The break ends this set alone; the next set still runs.
            if (co_await load) break;
        }
    }
}

engine::Task<std::optional<HKeyValueData>> JsonDataSets::Load(HKeyValueDataDic& a_data,
                                                              const HKeyValueData& a_appValue,
                                                              std::string a_strName, std::string a_strUrl,
                                                              bool a_bLog) {
    // A working copy: a_strUrl keeps its markers and placeholder for the log lines.
    std::string path = a_strUrl;
    HString::ReplaceAll(path, "[cc]", Language::LANGUAGE_PREFIX());
    std::optional<HKeyValueData> data;
    // The marker is matched anywhere in the text, not only at its start, and "Res:" is tested
    // before the other forms.
    if (Contains(path, "Res:")) {
        HString::ReplaceAll(path, "Res:", "");
        data = HKeyValueData::LoadJsonStringFromResource(path);
    } else if (Contains(path, "AppValue:")) {
        HString::ReplaceAll(path, "AppValue:", "");
        const HKeyValueDataNode* value = a_appValue.FindChild(path);
        std::string url = value ? value->Value() : "";
        // The address held by the app value may carry the placeholder as well, so it is replaced a
        // second time. An absent or empty value leaves data unset and counts as a failed source.
        HString::ReplaceAll(url, "[cc]", Language::LANGUAGE_PREFIX());
        if (!url.empty()) {
            auto download = HKeyValueData::LoadJsonStringFromUrlAsync(url);
            data = co_await download;
        }
    } else if (engine::IsWebAddress(path)) {
        auto download = HKeyValueData::LoadJsonStringFromUrlAsync(path);
        data = co_await download;
    }
    // An empty tree is what an empty or broken document reads as; the next source may do better.
    if (data && data->Count() == 0) data.reset();
    // A text that fits none of the three forms ends here too. Returning before the Set below keeps
    // whatever an earlier load stored under the name.
    if (!data) {
        if (a_bLog) engine::Log::Info("Load Data Failed [" + a_strName + " / " + a_strUrl + "]");
        co_return std::nullopt;
    }
    a_data.Set(a_strName, *data);
    if (a_bLog) {
        engine::Log::Info("Load Data Success [" + a_strName + " / " + a_strUrl + "] => " +
                          std::to_string(data->Count()));
    }
    co_return data;
}

}  // namespace vesko
