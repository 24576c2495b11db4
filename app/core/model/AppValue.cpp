/*
 * Turns the launch reply into a tree of text leaves, then refreshes the typed copies from that
 * tree, so the copies follow the server only once FromDataString has run. Both update checks read
 * the copied version texts, pass one shared gate and compare them with the configured running
 * version.
 */
#include "app/core/model/AppValue.h"

#include <array>
#include <optional>

#include "app/core/settings/DataManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/text/Config.h"

namespace vesko {

namespace {

std::optional<std::array<int, 3>> VersionParts(const std::string& a_strVersion) {
    std::array<int, 3> parts{};
    size_t start = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const size_t dot = a_strVersion.find('.', start);
        const bool last = i + 1 == parts.size();
        if (last != (dot == std::string::npos)) return std::nullopt;  // fewer or more than three parts
        parts[i] = HString::ToAtoi(a_strVersion.substr(start, last ? std::string::npos : dot - start), 0);
        start = dot + 1;
    }
    return parts;
}

}  // namespace

void AppValue::FromDataString(const std::string& a_strData) {
    const std::string content = HString::ParsingXml(a_strData, "AppValues").Str();
    if (content.empty()) {
        Clear();
    } else if (!SetXmlString(content)) {
        return;  // logged by the reader; the values and their copies stay as they were
    }
    // After Clear these lookups find nothing, so the version texts turn empty while MemberFloat
    // hands the timings back unchanged.
    const HKeyValueDataNode* latest = FindChild("APP_LATEST_VER");
    const HKeyValueDataNode* force = FindChild("FORCE_UPDATE_VER");
    AppLatestVer = latest ? latest->Value() : "";
    ForceUpdateVer = force ? force->Value() : "";
    BannerTimer = MemberFloat("BANNER_TIMER", BannerTimer);
    SyncMinutes = MemberFloat("SYNC_MINUTES", SyncMinutes);
    NewBadgeHours = MemberFloat("NEW_BADGE_HOURS", NewBadgeHours);
}

// The fallback is the current value, not the initial one, so a timing received earlier outlives a
// reply that omits it. With SyncMinutes at 5, a sent 0 keeps 5.
float AppValue::MemberFloat(const char* a_szKey, float a_fCurrent) const {
    const HKeyValueDataNode* member = FindChild(a_szKey);
    const float value = member ? member->ValueFloat() : 0.f;
    return value > 0 ? value : a_fCurrent;
}

std::string AppValue::AppCurVer() {
    DataManager::shared();
    return Config::GetString(DataManager::bIsIOS() ? "APP_VER_IOS" : "APP_VER");
}

int AppValue::CompareVersions(const std::string& a_strA, const std::string& a_strB) {
    const auto a = VersionParts(a_strA);
    const auto b = VersionParts(a_strB);
    if (!a || !b) return 0;
    // Parts compare as numbers from the left and the first difference decides: 1.10.0 is above
    // 1.9.5 because 10 > 9.
    for (size_t i = 0; i < a->size(); ++i) {
        if ((*a)[i] != (*b)[i]) return (*a)[i] > (*b)[i] ? 1 : -1;
    }
    return 0;
}

bool AppValue::VersionTestApplies(const std::string& a_strServerVer) {
    DataManager::shared();
    return !a_strServerVer.empty() && DataManager::nSystemType() != 30;
}

bool AppValue::IsNewVerAvailable() const {
    return VersionTestApplies(AppLatestVer) && CompareVersions(AppLatestVer, AppCurVer()) > 0;
}

// Strictly below, so running exactly the minimum forces nothing; a malformed text compares as 0
// and forces nothing either.
bool AppValue::NeedForceUpdate() const {
    return VersionTestApplies(ForceUpdateVer) && CompareVersions(AppCurVer(), ForceUpdateVer) < 0;
}

}  // namespace vesko
