/*
 * Answers the device's model and name, each from an override when one is set and from the system
 * otherwise. The overrides share one process-wide struct, reached only through Read and Write,
 * which hold its mutex. System text is trimmed, while an override comes back exactly as it was
 * set.
 */
#include "platform/phone/DeviceInfo.h"

#include <unistd.h>

#include <array>
#include <fstream>
#include <mutex>

namespace vesko::phone {

namespace {

struct Overrides {
    std::mutex mutex;
    std::optional<std::string> model;
    std::optional<std::string> name;
};

Overrides& overrides() {
    static Overrides o;
    return o;
}

// Returns a copy, so the caller can use the text after the lock is released.
std::optional<std::string> Read(std::optional<std::string> Overrides::*a_member) {
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    return o.*a_member;
}

void Write(std::optional<std::string> Overrides::*a_member, std::optional<std::string> a_value) {
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    o.*a_member = std::move(a_value);
}

std::string Trim(std::string a_text) {
    const char* blank = " \t\r\n";
    const auto first = a_text.find_first_not_of(blank);
    if (first == std::string::npos) return "";
    // A non-blank character exists here, so last is valid: for " ab " first is 1 and last is 2,
    // which keeps two characters.
    const auto last = a_text.find_last_not_of(blank);
    return a_text.substr(first, last - first + 1);
}

}  // namespace

std::string DeviceInfo::ModelFromFile(const std::filesystem::path& a_file) {
    std::ifstream in(a_file);
    std::string line;
    if (!in || !std::getline(in, line)) return UNKNOWN_MODEL;
    line = Trim(std::move(line));
    return line.empty() ? std::string(UNKNOWN_MODEL) : line;
}

std::string DeviceInfo::DeviceModel() {
    // An override of "" still counts as set; only nullopt falls through to the file.
    if (auto value = Read(&Overrides::model)) return *value;
    return ModelFromFile("/sys/class/dmi/id/product_name");
}

void DeviceInfo::SetDeviceModelOverride(std::optional<std::string> a_value) {
    Write(&Overrides::model, std::move(a_value));
}

std::string DeviceInfo::DeviceName() {
    if (auto value = Read(&Overrides::name)) return *value;
    // Zero-filled and passed one byte short, so the text stays terminated even when a long name is
    // cut off.
    std::array<char, 256> host{};
    if (::gethostname(host.data(), host.size() - 1) != 0) return "";
    return Trim(host.data());
}

void DeviceInfo::SetDeviceNameOverride(std::optional<std::string> a_value) {
    Write(&Overrides::name, std::move(a_value));
}

void DeviceInfo::ResetOverrides() {
    SetDeviceModelOverride(std::nullopt);
    SetDeviceNameOverride(std::nullopt);
}

}  // namespace vesko::phone
