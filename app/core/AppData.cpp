/*
 * Keeps the one data model of the process and fills its named data sets from configured sources.
 * The first current() builds the model, which also installs the context that hands new diary
 * records the selected child and the position. InitJsonData copies the "LOAD_JSON_DATA"
 * configuration and tries each set's sources in order through LoadJsonData, which stores what it
 * reads in Data under the set's name.
 */
#include "app/core/AppData.h"

#include <utility>
#include <vector>

#include "app/core/AppManager.h"
#include "app/core/DBFever.h"
#include "app/core/DiaryRecordContext.h"
#include "framework/core/data/HString.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/ui/UiHooks.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

std::unique_ptr<AppData>& instance() {
    static std::unique_ptr<AppData> s;
    return s;
}

// What a new diary record takes from the model: the selected child of the data caches and its weight, and
// the controller's position.
class AppDataRecordContext final : public DiaryRecordContext {
public:
    int64_t SelBabyID() override { return AppData::current().DataCache.SelBabyID(); }
    // Gives 0 both when no child is selected and when the child has no weight, so 0 means unknown
    // here.
    float SelBabyWeight() override {
        const HKeyValueDataNode::Ptr child = AppData::current().DataCache.SelBabyData();
        const HKeyValueDataNode* weight = child ? child->FindChild("weight") : nullptr;
        return weight ? HString::ToAtof(weight->Value()) : 0;
    }
    // The controller's last fix; none (0) before a controller exists.
    double LocationLatitude() override {
        const AppManager* app = AppManager::current();
        return app ? app->LocationLatitude : 0;
    }
    double LocationLongitude() override {
        const AppManager* app = AppManager::current();
        return app ? app->LocationLongitude : 0;
    }
    bool IsTestMode() override { return AppData::current().option.IsTestMode(); }
};

bool Contains(const std::string& a_strText, const char* a_szPart) {
    return a_strText.find(a_szPart) != std::string::npos;
}

}  // namespace

// The context holds no pointer to this model but calls current() each time, so it stays usable
// after a reset. Nothing in this constructor may call current(): the slot is filled only once it
// returns, and the call would build another model, without end.
AppData::AppData() : dbFever(std::make_shared<DBFever>()) {
    DiaryRecordContext::Install(std::make_shared<AppDataRecordContext>());
}

AppData& AppData::current() {
    auto& s = instance();
    if (!s) s.reset(new AppData());
    return *s;
}

// Null before the first current() and after a reset; unlike current() it builds nothing.
AppData* AppData::existing() { return instance().get(); }

void AppData::ResetForTests() { instance().reset(); }

engine::Task<void> AppData::InitJsonData() {
    if (m_bInitJsonData) co_return;
    // Set before the first wait, so a second call made during the loads returns at once instead of
    // loading twice. Its return therefore does not mean that the data is there; m_bInitJsonDataEnd
    // does mark the end, even when sources failed.
    m_bInitJsonData = true;
    const HKeyValueDataNode::Ptr node = Config::GetNode("LOAD_JSON_DATA");
    if (node) {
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
                // The first source that yields data ends the search, so later ones serve only as
                // fallbacks; a set whose sources all fail is passed over.
                if (co_await LoadJsonData(name, source)) break;
            }
        }
    }
    m_bInitJsonDataEnd = true;
}

engine::Task<std::optional<HKeyValueData>> AppData::LoadJsonData(std::string a_strName,
                                                                 std::string a_strUrl) {
    std::string path = a_strUrl;
    HString::ReplaceAll(path, "[cc]", Language::LANGUAGE_PREFIX());
    std::optional<HKeyValueData> data;
    // The marks are looked for anywhere in the text and in this order, so "Res:" wins over the
    // others. With the prefix "en", "Res:data/[cc]/list" loads the resource "data/en/list". A text
    // with no known mark counts as failed.
    if (Contains(path, "Res:")) {
        HString::ReplaceAll(path, "Res:", "");
        data = HKeyValueData::LoadJsonStringFromResource(path);
    } else if (Contains(path, "AppValue:")) {
        HString::ReplaceAll(path, "AppValue:", "");
        const HKeyValueDataNode* value = appValue.FindChild(path);
        std::string url = value ? value->Value() : "";
        // The address stored in appValue may carry its own "[cc]", which the replacement above has
        // not seen.
        HString::ReplaceAll(url, "[cc]", Language::LANGUAGE_PREFIX());
        if (!url.empty()) data = co_await HKeyValueData::LoadJsonStringFromUrlAsync(url);
    } else if (Contains(path, "http://") || Contains(path, "https://")) {
        data = co_await HKeyValueData::LoadJsonStringFromUrlAsync(path);
    }
    // An empty tree is what an empty or broken document reads as; the next source may do better.
    if (data && data->Count() == 0) data.reset();
    const bool debug = UiHooks::Get()->IsAppDebugMode();
    if (!data) {
        if (debug) engine::Log::Info("Load Data Failed [" + a_strName + " / " + a_strUrl + "]");
        co_return std::nullopt;
    }
    // Reached only with a non-empty tree, so a failed load leaves an earlier set of this name in
    // place.
    Data.Set(a_strName, *data);
    if (debug) {
        engine::Log::Info("Load Data Success [" + a_strName + " / " + a_strUrl + "] => " +
                          std::to_string(data->Count()));
    }
    co_return data;
}

}  // namespace vesko
