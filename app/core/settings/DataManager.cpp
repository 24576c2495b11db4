/*
 * Turns each typed read or write into a call on the current engine's settings, which are looked up
 * anew every time, so no pointer to them is kept here. Flags travel as integers, date-times and
 * encrypted texts as strings, and these all meet in FullKey, which decides where a value lives.
 * The platform type and flags are plain static state that reads as 0 and false until shared() or
 * CheckOS() has run, so shared() has to come before GetAppVer() or GetDeviceInfoAsync(). The
 * device-info JSON is put together from these same getters.
 */
#include "app/core/settings/DataManager.h"

#include "app/core/hooks/DeviceHooks.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HString.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/ui/UiHooks.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Settings.h"
#include "platform/engine/media/AudioClip.h"
#include "platform/phone/DeviceInfo.h"

#ifndef VESKO_SETTINGS_FALLBACK_KEY
#define VESKO_SETTINGS_FALLBACK_KEY ""
#endif

namespace vesko {

namespace {

// Answers null when no engine is current, so each caller checks the pointer before use and falls
// back to its default or to false.
engine::Settings* Store() {
    engine::Engine* engine = engine::Engine::current();
    return engine ? engine->settings() : nullptr;
}

void Trace(const std::string& a_strLine) {
    if (DataManager::DEBUG_MODE) engine::Log::Info(a_strLine);
}

}  // namespace

DataManager& DataManager::shared() {
    static DataManager s_instance;
    // The flag is kept apart from the static instance because that is constructed only once per
    // process. ResetForTests clears the flag, so the next call detects the platform again.
    if (!s_bCreated) {
        s_bCreated = true;
        CheckOS();
    }
    return s_instance;
}

void DataManager::CheckOS() {
    s_bIsAndroid = s_bIsIOS = s_bIsWindows = s_bIsWebPlayer = false;
    s_nSystemType = 0;
    // The qualifier picks the free function that takes the system's name. Unqualified, the call
    // would find this member, which takes no argument.
    const PlatformFlags flags = vesko::CheckOS(engine::Platform::OperatingSystem());
    if (flags.bIsWindows) {
        s_nSystemType = 30;
        s_bIsWindows = true;
        return;
    }
    s_bIsAndroid = flags.bIsAndroid;
    // With language type 2 this gives 2010, and 2010 % 1000 is still 10. The language is read only
    // here, so a later language change shows in the type only after another CheckOS().
    s_nSystemType = 10 + 1000 * Language::LANGUAGE_TYPE();
}

// Key "k" with category "c" becomes the mode prefix plus "c/k"; an empty category adds no slash.
// The bare key "c/k" gives the same full key, so a slash inside a key can meet a category's value.
// Changing this form would make values already stored unreachable.
std::string DataManager::FullKey(const std::string& a_strKey, const std::string& a_strCategory) {
    return Config::APP_MODE_PREFIX() + (a_strCategory.empty() ? "" : a_strCategory + "/") + a_strKey;
}

bool DataManager::IsStoreOpen() { return Store() != nullptr; }

std::string DataManager::GetString(const std::string& a_strKey, const std::string& a_strDefaultValue,
                                   const std::string& a_strCategory) {
    engine::Settings* store = Store();
    return store ? store->GetString(FullKey(a_strKey, a_strCategory), a_strDefaultValue) : a_strDefaultValue;
}

bool DataManager::SetString(const std::string& a_strKey, const std::string& a_strValue,
                            const std::string& a_strCategory) {
    engine::Settings* store = Store();
    // Without a store the && stops before the write and the answer is false, so the caller can
    // tell that nothing was kept.
    return store && store->SetString(FullKey(a_strKey, a_strCategory), a_strValue);
}

int32_t DataManager::GetInt(const std::string& a_strKey, int32_t a_nDefaultValue,
                            const std::string& a_strCategory) {
    engine::Settings* store = Store();
    return store ? store->GetInt(FullKey(a_strKey, a_strCategory), a_nDefaultValue) : a_nDefaultValue;
}

bool DataManager::SetInt(const std::string& a_strKey, int32_t a_nValue, const std::string& a_strCategory) {
    engine::Settings* store = Store();
    return store && store->SetInt(FullKey(a_strKey, a_strCategory), a_nValue);
}

bool DataManager::GetBool(const std::string& a_strKey, bool a_bDefaultValue,
                          const std::string& a_strCategory) {
    engine::Settings* store = Store();
    if (!store) return a_bDefaultValue;
    const std::string key = FullKey(a_strKey, a_strCategory);
    // With -1 as the default, an absent key, a stored -1 and a value of another kind all look
    // alike here. The second read with -2 tells the last one apart: a stored -1 comes back as -1
    // again, while a value that is no integer gives -2 and is logged.
    const int32_t value = store->GetInt(key, -1);
    if (value != -1) return value != 0;
    // A stored -1 stands for an absent flag; a key holding another kind is a damaged flag.
    if (store->HasKey(key) && store->GetInt(key, -2) == -2)
        engine::Log::Error("DataManager.GetBool: the stored value of " + key + " is not a flag");
    return a_bDefaultValue;
}

bool DataManager::SetBool(const std::string& a_strKey, bool a_bValue, const std::string& a_strCategory) {
    return SetInt(a_strKey, a_bValue ? 1 : 0, a_strCategory);
}

float DataManager::GetFloat(const std::string& a_strKey, float a_fDefaultValue,
                            const std::string& a_strCategory) {
    engine::Settings* store = Store();
    return store ? store->GetFloat(FullKey(a_strKey, a_strCategory), a_fDefaultValue) : a_fDefaultValue;
}

bool DataManager::SetFloat(const std::string& a_strKey, float a_fValue, const std::string& a_strCategory) {
    engine::Settings* store = Store();
    return store && store->SetFloat(FullKey(a_strKey, a_strCategory), a_fValue);
}

DateTime DataManager::GetDateTime(const std::string& a_strKey, DateTime a_dateDefaultValue,
                                  const std::string& a_strCategory) {
    const std::string text = GetString(a_strKey, "", a_strCategory);
    // Leaving before the parser keeps a date-time that was never stored from being logged as
    // unreadable.
    if (text.empty()) return a_dateDefaultValue;
    // An unreadable text is logged by the parser and reads as the minimum.
    const DateTime value = HString::ToAtoDateTime(text);
    return value == DateTime::MinValue() ? a_dateDefaultValue : value;
}

bool DataManager::SetDateTime(const std::string& a_strKey, DateTime a_dateTime,
                              const std::string& a_strCategory) {
    return SetString(a_strKey, HString::ToDateTimeToA(a_dateTime), a_strCategory);
}

const std::string& DataManager::EnsureKey() {
    // The first key text found is kept, so a later change of the configuration has no effect until
    // ResetForTests. While both sources are empty nothing is kept, and the next call asks the
    // configuration again.
    if (AES256_KEY.empty()) {
        AES256_KEY = Config::GetString("ENCRYPT_SECRET_KEY");
        if (AES256_KEY.empty()) AES256_KEY = VESKO_SETTINGS_FALLBACK_KEY;
    }
    return AES256_KEY;
}

bool DataManager::SetEncryptedString(const std::string& a_strKey, const std::string& a_strValue,
                                     const std::string& a_strCategory) {
    const std::string& key = EnsureKey();
    // Leaving before SetString means the plain value is not written in place of the cipher text,
    // and an earlier stored text stays as it was.
    if (key.empty()) {
        engine::Log::Error("DataManager.SetEncryptedString: no key text is set; " + a_strKey +
                           " is not stored");
        return false;
    }
    const std::string cipher = HString::EncryptAES256(a_strValue, key);
    // An encryption failure is logged by the cipher; an empty text would read back as a stored "".
    if (cipher.empty()) return false;
    return SetString(a_strKey, cipher, a_strCategory);
}

std::string DataManager::GetDecryptedString(const std::string& a_strKey, const std::string& a_strDefaultValue,
                                            const std::string& a_strCategory) {
    const std::string& key = EnsureKey();
    const std::string text = GetString(a_strKey, a_strDefaultValue, a_strCategory);
    // This comes before the key check, so an empty text gives "" without an error about a missing
    // key.
    if (text.empty()) return "";
    if (key.empty()) {
        engine::Log::Error("DataManager.GetDecryptedString: no key text is set; " + a_strKey +
                           " reads as empty");
        return "";
    }
    return HString::DecryptAES256(text, key);
}

void DataManager::DeleteKey(const std::string& a_strKey) {
    // This prefix plus the key is what FullKey builds for an empty category, so it reaches values
    // written without one.
    if (engine::Settings* store = Store()) store->DeleteKey(Config::APP_MODE_PREFIX() + a_strKey);
}

// Reads the whole stored list, copies it, appends one entry and writes the whole text back.
// Duplicates are not looked for: ["a","b"] plus "b" is stored as ["a","b","b"].
void DataManager::AddPlayerPrefList(const std::string& a_strListName, const std::string& a_strData) {
    const std::string stored = GetString(a_strListName, "", PLAYER_PREF_LIST);
    auto list = HKeyValueDataNode::Create();
    list->SetType(HKeyValueNodeType::Array);
    if (!stored.empty()) {
        HKeyValueDataNode::Ptr parsed = HKeyValueDataNode::CreateFromJsonString(stored);
        // A count of 0 alone does not prove an empty list, so only the exact texts [] and "" pass
        // as one. Returning here keeps a damaged text from being overwritten by a list that holds
        // just the new entry.
        if (!parsed || (parsed->Count() == 0 && stored != "[]" && stored != "\"\"")) {
            engine::Log::Error("DataManager.AddPlayerPrefList: the stored " + a_strListName +
                               " is not a JSON list; it is left as it is");
            return;
        }
        for (int i = 0; i < parsed->Count(); ++i)
            list->AddChild(HKeyValueDataNode::Create("", (*parsed)[i]->Value()));
    }
    list->AddChild(HKeyValueDataNode::Create("", a_strData));
    const std::string text = list->ToJsonString();
    SetString(a_strListName, text, PLAYER_PREF_LIST);
    Trace("AddPlayerPrefList => " + text);
}

std::string DataManager::GetAppVer() {
    // The modulo removes the language part: 2010 gives 10 and takes "APP_VER", while 2020 would
    // give 20 and take "APP_VER_IOS".
    return Config::GetString(s_nSystemType % 1000 == 20 ? "APP_VER_IOS" : "APP_VER");
}

engine::Task<std::string> DataManager::GetDeviceInfoAsync() {
    // The local shared pointer keeps the hooks alive while this task is suspended at the awaits
    // below.
    std::shared_ptr<DeviceHooks> device = DeviceHooks::Get();
    const std::string country = co_await device->GetLocaleAsync();
    // The values are read after the locale has arrived, so a device number or push token stored
    // during that wait is included.
    HKeyValueData info;
    info["DeviceNo"].SetValue(HString::ToItoa(GetDeviceNo()));
    info["Type"].SetValue(HString::ToItoa(s_nSystemType));
    info["AppVer"].SetValue(GetAppVer());
    info["Country"].SetValue(country);
    info["Language"].SetValue(Language::GetString("LANGUAGE_CODE"));
    info["DeviceModel"].SetValue(phone::DeviceInfo::DeviceModel());
    info["DeviceName"].SetValue(phone::DeviceInfo::DeviceName());
    info["OperatingSystem"].SetValue(engine::Platform::OperatingSystem());
    info["PushYn"].SetValue(GetPushYn() ? "Y" : "N");
    info["PushToken"].SetValue(GetPushToken());
    if (device->HasPushComponent()) {
        // The topics are set up only when no text is there yet; if there is still none afterwards,
        // "PushTopic" is sent as an empty text.
        if (!device->PushTopicText()) co_await device->InitTopicsAsync(false);
        info["PushTopic"].SetValue(device->PushTopicText().value_or(""));
    }
    co_return info.ToKeyValueDataNode()->ToJsonString();
}

int32_t DataManager::GetDeviceNo() { return GetInt("DEVICE_NO", 0); }

void DataManager::SetDeviceNo(int32_t a_nDeviceNo) { SetInt("DEVICE_NO", a_nDeviceNo); }

std::string DataManager::GetPushToken() { return GetString("PUSH_TOKEN", ""); }

void DataManager::SetPushToken(const std::string& a_strKey) { SetString("PUSH_TOKEN", a_strKey); }

bool DataManager::GetPushYn() { return GetBool("PUSH_YN", true); }

void DataManager::SetPushYn(bool a_bOn) {
    // The comparison includes the default of true: with nothing stored, switching on returns here
    // without writing, while switching off stores 0 and goes on to the refresh.
    if (a_bOn == GetPushYn()) return;
    SetBool("PUSH_YN", a_bOn);
    if (!DeviceHooks::Get()->HasPushComponent()) return;
    // The hooks are fetched again inside the lambda, so the refresh uses those in place when it
    // runs, not those seen by the check above.
    HProcManager::RunOnMainThread([] {
        // The refresh's answer is not needed; a failure ends only this task.
        engine::Spawn(DeviceHooks::Get()->InitTopicsAsync(true), std::function<void(bool)>([](bool) {}));
    });
}

std::shared_ptr<engine::AudioClip> DataManager::GetDefaultButtonSound() {
    if (!audioButtonSound) audioButtonSound = engine::AudioClip::Load("Sounds/button");
    return audioButtonSound;
}

// The stored values and DEBUG_MODE are not touched, so a test that changes them has to restore
// them itself.
void DataManager::ResetForTests() {
    s_bCreated = false;
    audioButtonSound.reset();
    AES256_KEY.clear();
    s_nSystemType = 0;
    s_bIsAndroid = s_bIsIOS = s_bIsWindows = s_bIsWebPlayer = false;
}

}  // namespace vesko
