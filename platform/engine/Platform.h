#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vesko::engine {

enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };
enum class SystemLanguage { Korean, English, Other };

// One address of a network interface as the system lists it (getifaddrs).
struct NetworkInterfaceAddress {
    std::string name;
    unsigned flags = 0;  // IFF_*
    int family = 0;      // AF_*; 0 when the entry has no address
};

// What the device tells about itself. Each answer can be overridden (tests, a host's command line);
// readable from any thread.
class Platform {
public:
    // Without an override: the local network when an interface other than the loopback is up and running
    // with an IP address, else not reachable. A desktop never answers the carrier network by itself.
    static NetworkReachability InternetReachability();
    static void SetInternetReachabilityOverride(std::optional<NetworkReachability> a_value);

    // From the first set of LC_ALL, LC_MESSAGES, LANG.
    static SystemLanguage GetSystemLanguage();
    static void SetSystemLanguageOverride(std::optional<SystemLanguage> a_value);

    // The kernel's name, release and machine, e.g. "Linux 6.1.0 x86_64".
    static std::string OperatingSystem();
    static void SetOperatingSystemOverride(std::optional<std::string> a_value);

    // The language part of the same locale in lower case ("ko", "en"); "" for the C locale or none.
    static std::string LanguageCode();
    static void SetLanguageCodeOverride(std::optional<std::string> a_value);

    static void ResetOverrides();

    // The rule behind InternetReachability, on a given interface list.
    static NetworkReachability ReachabilityOf(const std::vector<NetworkInterfaceAddress>& a_addresses);
};

}  // namespace vesko::engine
