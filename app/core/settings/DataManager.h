#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/data/DateTime.h"
#include "platform/engine/Task.h"

namespace vesko {

namespace engine {
class AudioClip;
}

// The one gateway to the engine's stored settings: typed values under the full key (mode prefix, then
// category + "/" when given, then the key), flags stored as 1 or 0, date-times as text, encrypted texts for
// credentials, JSON lists; and the platform identity, app version, device number, push token and switch,
// and the device-info JSON that several server calls send. One instance (shared()), all state static.
// Main thread only; without an engine or a usable data folder reads answer their defaults and writes are
// dropped. Every write is on disk when it returns, and answers whether it was stored.
class DataManager {
public:
    static inline std::atomic<bool> DEBUG_MODE{false};
    // The design size of the screen templates.
    static inline float fOriginScreenWidth = 1080;
    static inline float fOriginScreenHeight = 1920;

    // The instance; the first call sets the platform identity (CheckOS).
    static DataManager& shared();

    // Whether the stored settings are open (a full disk can keep them shut).
    static bool IsStoreOpen();

    static std::string GetString(const std::string& a_strKey, const std::string& a_strDefaultValue = "",
                                 const std::string& a_strCategory = "");
    static bool SetString(const std::string& a_strKey, const std::string& a_strValue,
                          const std::string& a_strCategory = "");
    static int32_t GetInt(const std::string& a_strKey, int32_t a_nDefaultValue = 0,
                          const std::string& a_strCategory = "");
    static bool SetInt(const std::string& a_strKey, int32_t a_nValue, const std::string& a_strCategory = "");
    // -1 (and a key that is absent or holds no integer) reads as the default; any other integer as != 0.
    static bool GetBool(const std::string& a_strKey, bool a_bDefaultValue = false,
                        const std::string& a_strCategory = "");
    static bool SetBool(const std::string& a_strKey, bool a_bValue, const std::string& a_strCategory = "");
    static float GetFloat(const std::string& a_strKey, float a_fDefaultValue = 0,
                          const std::string& a_strCategory = "");
    static bool SetFloat(const std::string& a_strKey, float a_fValue, const std::string& a_strCategory = "");
    // The default for an absent, empty or unreadable text and for the minimum date-time.
    static DateTime GetDateTime(const std::string& a_strKey, DateTime a_dateDefaultValue,
                                const std::string& a_strCategory = "");
    static bool SetDateTime(const std::string& a_strKey, DateTime a_dateTime,
                            const std::string& a_strCategory = "");

    // Credentials and login replies, keyed with the configuration's "ENCRYPT_SECRET_KEY" (or the build's
    // fallback key text). Without any key text nothing is stored and reads answer "".
    static bool SetEncryptedString(const std::string& a_strKey, const std::string& a_strValue,
                                   const std::string& a_strCategory = "");
    // "" for an empty stored text and for one that does not decrypt (logged, left as it is).
    static std::string GetDecryptedString(const std::string& a_strKey,
                                          const std::string& a_strDefaultValue = "",
                                          const std::string& a_strCategory = "");

    // Removes the bare key (never a category form).
    static void DeleteKey(const std::string& a_strKey);
    // Appends one text to the JSON list of that name (category "PlayerPrefList"). A stored text that is no
    // JSON list is logged and left as it is.
    static void AddPlayerPrefList(const std::string& a_strListName, const std::string& a_strData);

    static std::string GetAppVer();
    // The device-info JSON: every value a string, members in the servers' order; "PushTopic" only with a
    // push component. Completes once the device locale is known.
    static engine::Task<std::string> GetDeviceInfoAsync();

    static int32_t GetDeviceNo();
    static void SetDeviceNo(int32_t a_nDeviceNo);
    static std::string GetPushToken();
    static void SetPushToken(const std::string& a_strKey);
    static bool GetPushYn();
    // Stores a changed switch and queues a push-topic refresh for the next dispatcher pass when the push
    // component exists; an unchanged switch writes nothing.
    static void SetPushYn(bool a_bOn);

    // The packaged "Sounds/button", loaded on the first call that finds none kept; none while it is missing.
    static std::shared_ptr<engine::AudioClip> GetDefaultButtonSound();

    // The platform identity: nSystemType modulo 1000 names the platform (10 Android, 30 Windows); on
    // Android the thousands give the language type.
    static int32_t nSystemType() { return s_nSystemType; }
    static bool bIsAndroid() { return s_bIsAndroid; }
    static bool bIsIOS() { return s_bIsIOS; }
    static bool bIsWindows() { return s_bIsWindows; }
    static bool bIsWebPlayer() { return s_bIsWebPlayer; }
    static void CheckOS();

    // The full key of a stored value.
    static std::string FullKey(const std::string& a_strKey, const std::string& a_strCategory);
    static constexpr const char* PLAYER_PREF_LIST = "PlayerPrefList";

    // Forgets the instance, the platform identity, the key text and the sound (tests start each case anew).
    static void ResetForTests();

private:
    DataManager() = default;
    static const std::string& EnsureKey();

    static inline bool s_bCreated = false;
    static inline std::shared_ptr<engine::AudioClip> audioButtonSound;
    static inline int32_t s_nSystemType = 0;
    static inline bool s_bIsAndroid = false;
    static inline bool s_bIsIOS = false;
    static inline bool s_bIsWindows = false;
    static inline bool s_bIsWebPlayer = false;
    static inline std::string AES256_KEY;
};

}  // namespace vesko
