#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vesko::phone {

// What the phone tells about the device itself: its model and the name its user gave it. On a desktop the
// model is the machine's product name and the name its host name. Each answer can be overridden (tests, the
// NFC guide's model tables); readable from any thread.
class DeviceInfo {
public:
    // The model text ("Unknown device" when the system has none).
    static std::string DeviceModel();
    static void SetDeviceModelOverride(std::optional<std::string> a_value);

    // The device's name ("" when the system has none).
    static std::string DeviceName();
    static void SetDeviceNameOverride(std::optional<std::string> a_value);

    static void ResetOverrides();

    // The model as written in a product-name file (first line, trimmed); the fixed text when the file is
    // missing, unreadable or blank.
    static std::string ModelFromFile(const std::filesystem::path& a_file);

    static constexpr const char* UNKNOWN_MODEL = "Unknown device";
};

}  // namespace vesko::phone
