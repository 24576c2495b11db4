/*
 * Lookups in the server-supplied data for the main screen's features. A missing node becomes an
 * empty string, an empty optional or a null pointer, so callers test the result instead of the
 * path to it. The one piece of state is the set of keys already warned about, kept per object.
 */
#include "features/home/MainServerData.h"

#include <cctype>

#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/text/Language.h"
#include "platform/engine/Log.h"

namespace vesko {

std::string MainServerData::AppValueText(std::string_view a_strKey) {
    const HKeyValueDataNode* node = AppData::current().appValue.FindChild(a_strKey);
    return node ? node->Value() : "";
}

std::string MainServerData::PlatformPrefix() {
    std::string language = Language::LANGUAGE_PREFIX();
    // Upper-cased to match the form of FallbackPrefix: "en" on iOS gives "I_EN_".
    for (char& c : language) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::string(DataManager::bIsIOS() ? "I" : "A") + "_" + language + "_";
}

std::string MainServerData::FallbackPrefix() {
    return std::string(DataManager::bIsIOS() ? "I" : "A") + "_EN_";
}

std::string MainServerData::Member(const HKeyValueDataNode& a_entry, std::string_view a_strKey) {
    const HKeyValueDataNode* node = a_entry.FindChild(a_strKey);
    return node ? node->Value() : "";
}

std::optional<double> MainServerData::Number(const HKeyValueDataNode& a_entry, std::string_view a_strKey) {
    const std::string text = Member(a_entry, a_strKey);
    // Missing and unreadable both end as no value; a caller that must tell them apart reads Member
    // first, as the location popup does for its interval.
    if (text.empty()) return std::nullopt;
    return HString::TryParseDouble(text, false);
}

HKeyValueDataNode::Ptr MainServerData::DataSetMember(std::string_view a_strSet, std::string_view a_strKey) {
    AppData& model = AppData::current();
    // Set and key are each checked before they are accessed, so either one missing gives null.
    if (!model.Data.ContainsKey(a_strSet)) return nullptr;
    HKeyValueData& set = model.Data[a_strSet];
    return set.ContainsKey(a_strKey) ? set.GetChild(a_strKey) : nullptr;
}

void MainServerData::WarnOnce(const std::string& a_strKey, const std::string& a_strMessage) {
    // insert reports false for a key already present, so later messages under that key are dropped
    // even when their text differs.
    if (!m_warned.insert(a_strKey).second) return;
    engine::Log::Warning(a_strMessage);
}

}  // namespace vesko
