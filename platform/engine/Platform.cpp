/*
 * Answers what network, language and operating system the host has. Each getter first looks for an
 * override and asks the system only when none is set, so a stored value hides the real one until
 * it is cleared. The overrides live in one process-wide store behind a mutex, while the system
 * queries run outside that lock. Both language getters share the same locale parsing, and the
 * network rule takes a plain list so that it can run on made-up interfaces.
 */
#include "platform/engine/Platform.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/utsname.h>

#include <algorithm>
#include <mutex>
#include <string_view>

#include "platform/engine/Log.h"

namespace vesko::engine {

namespace {

// One mutex guards all four values. An empty optional means that the system is asked.
struct Overrides {
    std::mutex mutex;
    std::optional<NetworkReachability> reachability;
    std::optional<SystemLanguage> language;
    std::optional<std::string> operatingSystem;
    std::optional<std::string> languageCode;
};

// Built on first call, so it can be used even while other static objects are being initialised.
Overrides& overrides() {
    static Overrides o;
    return o;
}

// Returns a copy taken under the lock, so the caller can use it while another thread writes.
template <typename T>
std::optional<T> Read(std::optional<T> Overrides::*a_member) {
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    return o.*a_member;
}

// Writing nullopt removes the override.
template <typename T>
void Write(std::optional<T> Overrides::*a_member, std::optional<T> a_value) {
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    o.*a_member = std::move(a_value);
}

std::string_view MessagesLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = ::getenv(name);
        // A variable that is set but empty is passed over: with LC_ALL="" and LANG="ko_KR.UTF-8"
        // the result is the value of LANG. The view points into the environment, so it must be
        // used before the variable changes.
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

// Cuts at the first separator, or takes the whole text if there is none: "ko_KR.UTF-8" gives "ko",
// while "C.UTF-8" leaves "C", which is too short and gives "".
std::string LanguageOfLocale(std::string_view a_locale) {
    const auto end = a_locale.find_first_of("_.@-");
    const std::string_view language = a_locale.substr(0, end);
    const bool letters = std::all_of(language.begin(), language.end(),
                                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
    // "C" and "POSIX" name no language.
    if (!letters || language.size() < 2 || language.size() > 3) return {};
    std::string code(language);
    // Setting bit 0x20 lowers an ASCII letter ('K' 0x4B becomes 'k' 0x6B) whatever the C locale;
    // it is right only because the check above let nothing but letters through.
    for (char& c : code) c = static_cast<char>(c | 0x20);
    return code;
}

SystemLanguage SystemLanguageOf(std::string_view a_languageCode) {
    if (a_languageCode == "ko") return SystemLanguage::Korean;
    if (a_languageCode == "en") return SystemLanguage::English;
    return SystemLanguage::Other;
}

}  // namespace

NetworkReachability Platform::ReachabilityOf(const std::vector<NetworkInterfaceAddress>& a_addresses) {
    const bool connected =
        std::any_of(a_addresses.begin(), a_addresses.end(), [](const NetworkInterfaceAddress& a) {
            const bool usable = (a.flags & IFF_UP) && (a.flags & IFF_RUNNING) && !(a.flags & IFF_LOOPBACK);
            return usable && (a.family == AF_INET || a.family == AF_INET6);
        });
    return connected ? NetworkReachability::ViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

NetworkReachability Platform::InternetReachability() {
    if (auto o = Read(&Overrides::reachability)) return *o;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        Log::Warning("Platform: cannot list the network interfaces");
        return NetworkReachability::NotReachable;
    }
    std::vector<NetworkInterfaceAddress> addresses;
    for (const ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
        // An entry may carry no address; family 0 then fails the IP test in ReachabilityOf. The
        // name is copied, so the list can be freed before the rule runs.
        addresses.push_back(
            {it->ifa_name ? it->ifa_name : "", it->ifa_flags, it->ifa_addr ? it->ifa_addr->sa_family : 0});
    }
    ::freeifaddrs(list);
    return ReachabilityOf(addresses);
}

void Platform::SetInternetReachabilityOverride(std::optional<NetworkReachability> a_value) {
    Write(&Overrides::reachability, a_value);
}

// Independent of the language code override: setting that to "ko" does not change this answer.
SystemLanguage Platform::GetSystemLanguage() {
    if (auto o = Read(&Overrides::language)) return *o;
    return SystemLanguageOf(LanguageOfLocale(MessagesLocale()));
}

void Platform::SetSystemLanguageOverride(std::optional<SystemLanguage> a_value) {
    Write(&Overrides::language, a_value);
}

std::string Platform::OperatingSystem() {
    if (auto o = Read(&Overrides::operatingSystem)) return *o;
    utsname name{};
    if (::uname(&name) != 0) {
        Log::Warning("Platform: uname failed");
        return {};
    }
    return std::string(name.sysname) + " " + name.release + " " + name.machine;
}

void Platform::SetOperatingSystemOverride(std::optional<std::string> a_value) {
    Write(&Overrides::operatingSystem, std::move(a_value));
}

std::string Platform::LanguageCode() {
    // An override is returned as given, without the lower-casing or length check a locale goes
    // through.
    if (auto o = Read(&Overrides::languageCode)) return *o;
    return LanguageOfLocale(MessagesLocale());
}

void Platform::SetLanguageCodeOverride(std::optional<std::string> a_value) {
    Write(&Overrides::languageCode, std::move(a_value));
}

// Clears all four under a single lock. Write takes the same non-recursive mutex, so calling it
// from here would deadlock.
void Platform::ResetOverrides() {
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    o.reachability.reset();
    o.language.reset();
    o.operatingSystem.reset();
    o.languageCode.reset();
}

}  // namespace vesko::engine
