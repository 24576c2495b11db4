/*
 * Keeps application settings in plain in-memory maps, one per value type, which a test can fill or
 * inspect directly. The accessors all build their map key through FullKey, so a test that touches
 * a map must use the same form. ScopedAppHooks swaps such an object in and later restores what was
 * there.
 */
#include "tests/support/FakeAppHooks.h"

#include "platform/engine/FrameTask.h"

namespace vesko::test {

// Key "volume" in category "sound" becomes "sound/volume".
std::string FakeAppHooks::FullKey(const std::string& a_strKey, const std::string& a_strCategory) {
    return a_strCategory.empty() ? a_strKey : a_strCategory + "/" + a_strKey;
}

int32_t FakeAppHooks::GetInt(const std::string& a_strKey, int32_t a_nDefaultValue,
                             const std::string& a_strCategory) {
    // A missing key returns the default without storing it, so reading leaves the map unchanged.
    auto it = ints.find(FullKey(a_strKey, a_strCategory));
    return it == ints.end() ? a_nDefaultValue : it->second;
}

void FakeAppHooks::SetInt(const std::string& a_strKey, int32_t a_nValue, const std::string& a_strCategory) {
    ints[FullKey(a_strKey, a_strCategory)] = a_nValue;
}

float FakeAppHooks::GetFloat(const std::string& a_strKey, float a_fDefaultValue,
                             const std::string& a_strCategory) {
    auto it = floats.find(FullKey(a_strKey, a_strCategory));
    return it == floats.end() ? a_fDefaultValue : it->second;
}

std::string FakeAppHooks::GetString(const std::string& a_strKey, const std::string& a_strDefaultValue,
                                    const std::string& a_strCategory) {
    auto it = strings.find(FullKey(a_strKey, a_strCategory));
    return it == strings.end() ? a_strDefaultValue : it->second;
}

void FakeAppHooks::SetString(const std::string& a_strKey, const std::string& a_strValue,
                             const std::string& a_strCategory) {
    strings[FullKey(a_strKey, a_strCategory)] = a_strValue;
}

// The first entry creates the list; later ones are appended in order, duplicates included.
void FakeAppHooks::AddPlayerPrefList(const std::string& a_strListName, const std::string& a_strData) {
    lists[a_strListName].push_back(a_strData);
}

engine::Task<std::string> FakeAppHooks::GetLocaleAsync() {
    // Counted before any wait, so a test can see that a request has arrived while it is still
    // held.
    ++localeRequests;
    while (holdLocale) co_await engine::NextFrame{};
    // Read after the wait, so a locale set during the hold is the one returned.
    co_return locale;
}

ScopedAppHooks::ScopedAppHooks()
    : m_fake(std::make_shared<FakeAppHooks>()), m_previous(AppHooks::Install(m_fake)) {}

// Nested scopes must end in reverse order, or an older set of hooks is put back too early.
ScopedAppHooks::~ScopedAppHooks() { AppHooks::Install(m_previous); }

}  // namespace vesko::test
