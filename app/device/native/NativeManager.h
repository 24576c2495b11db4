#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HValue.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Task.h"
#include "platform/phone/native/NativeSide.h"

namespace vesko {

// What the bridge tells the advertising component about the outside network's banner. The ad manager
// registers itself when it is created; with none registered both entries do nothing.
class ExtAdBannerListener {
public:
    virtual ~ExtAdBannerListener() = default;
    virtual void DisableExtBanner() = 0;
    virtual void OnExtBannerVisible() = 0;
};

// Where the bridge keeps its reminder rows: the signed-in user's diary (md_alarm) unless a test installs
// another. Each answers, on the main thread, whether the change was stored.
class AlarmRowStore {
public:
    virtual ~AlarmRowStore() = default;
    virtual engine::Task<bool> InsertAsync(HKeyValueData a_row) = 0;
    virtual engine::Task<bool> DeleteAsync(int64_t a_nAlarmID) = 0;
};

// The application's single road to its Android side: a static facade whose operations write one request and
// call the side's function of the same name. Requests that expect an answer carry a callback id; the side
// answers by messages to the engine object "NativeManager", which carries the one component of this class.
// Off Android, or with CallExternFunc false, nothing is sent and the bridge answers each such request itself
// through the same road as a real answer. Everything is called on the main thread.
class NativeManager : public engine::Component, public phone::NativeMessageTarget {
public:
    using TextCallback = std::function<void(std::string)>;
    using ValueCallback = std::function<void(HValue)>;
    using IntCallback = std::function<void(int)>;
    using BoolCallback = std::function<void(bool)>;
    using DateCallback = std::function<void(bool a_bOk, DateTime a_date)>;
    using DataCallback = std::function<void(HKeyValueData)>;

    static constexpr const char* NATIVE_CLASS = "com.tavro.vesko.VeskoNativeCall";

    // Master switch: when false no native call is made (and the bridge answers itself).
    static inline bool CallExternFunc = true;
    // Last keyboard height reported by the side, in pixels.
    static inline int _keyboardHeight = 0;

    // The component, created once on the object "NativeManager" that survives scene loads; Init also starts
    // caching the status-bar height.
    static NativeManager* Init();
    static NativeManager* share();
    // The component while it exists.
    static NativeManager* instance() { return m_instance.Get(); }

    // Hands the text (or no argument) to the side's function of that name; sends nothing off Android or
    // with CallExternFunc false. True when it was sent.
    static bool CallNative(const std::string& a_strFuncName, const std::string& a_strJsonParams);
    static bool CallNative(const std::string& a_strFuncName);

    // The side's small key/value store.
    static engine::Task<std::string> GetNativeAppDataAsync(std::string a_strKey);
    static void GetNativeAppData(const std::string& a_strKey, ValueCallback a_cb);
    static void SetNativeAppData(const std::string& a_strKey, const std::string& a_strValue);
    static void SetNativeAppData(const std::string& a_strKey, const char* a_strValue) {
        SetNativeAppData(a_strKey, std::string(a_strValue));
    }
    static void SetNativeAppData(const std::string& a_strKey, bool a_bValue);
    static void SetNativeAppData(const std::string& a_strKey, int a_nValue);
    static void SetNativeAppData(const std::string& a_strKey, float a_fValue);
    static void SetNativeAppData(const std::string& a_strKey, double a_dValue);
    static void SetNativeAppData(const std::string& a_strKey, DateTime a_value);

    // Cached getters: a useful answer ("" and 0 are not) is kept for the whole run.
    static engine::Task<std::string> GetLocaleAsync();
    static void GetLocale(TextCallback a_cb);
    static int GetSDKInt() { return m_sdkInt; }
    static engine::Task<int> GetSDKIntAsync();
    static void GetSDKInt(IntCallback a_cb);
    static int GetStatusBarHeight() { return m_statusBarHeightCur; }
    static engine::Task<int> GetStatusBarHeightAsync();
    static void GetStatusBarHeight(IntCallback a_cb);
    // There is no player view to measure here: 0.
    static int GetKeyboardHeight();

    static void SubscribeTopic(const std::string& a_strTopic);
    static void UnsubscribeTopic(const std::string& a_strTopic);
    // Sent only when the switch differs from the one sent last, or when forced.
    static void SetPushYn(bool a_bOn, const std::string& a_strToken, bool a_bForceUpdate);
    static void UpdateAppWidgets();

    static void GetBatterySaveMode(TextCallback a_cb);
    static void RequestBatterySaveMode();
    static void GetSystemAlertWindowSetting(TextCallback a_cb);
    static void OpenSystemAlertWindowSetting();
    static void OpenNFCSetting();
    static engine::Task<bool> IsBLEEnableAsync();
    static void IsBLEEnable(BoolCallback a_cb);
    static void RequestBLEEnable();
    static void RunRingtonePicker(const std::string& a_strSelectedUrl, TextCallback a_cb,
                                  const std::string& a_strPikerText);
    static void StartIntent(const std::string& a_strIntentName, const std::string& a_strIntentData);

    // Reminder requests take effect one after another in call order, rows and native calls alike.
    static void SetAlarm(const DateTime& a_dateTime, int a_nAlarmID, int a_nAlarmType, int64_t a_nBabyID,
                         const std::string& a_strMessage, bool a_bIsNoti, bool a_bSoundOn);
    static void CancelAlarm(int a_nAlarmID);
    // Completes once every reminder request made so far has finished.
    static engine::Task<void> WaitAlarmQueueAsync();
    static size_t PendingAlarmRequests();

    // True when the request was sent.
    static bool FinishApp();
    static void OpenDatePicker(DateTime a_dateDefault, DateCallback a_cb);
    static void OpenDatePicker(DateTime a_dateDefault, DateTime a_dateMax, DateCallback a_cb);
    static void OpenTimePicker(DateTime a_dateDefault, DateCallback a_cb);
    static void ShowToast(const std::string& a_strMessage, int a_nDuration);

    static void ShowExtAdBanner(const std::string& a_strApiKey, const std::string& a_strAppId,
                                const std::string& a_strPackageName, int a_nTimer);
    static void HideExtAdBanner();
    static void ShowExtFad(const std::string& a_strApiKey, const std::string& a_strAppId,
                           const std::string& a_strPackageName, const std::string& a_strImeID,
                           double a_dImeBid);
    static void ShowExtEndAd(const std::string& a_strApiKey, const std::string& a_strAppId,
                             const std::string& a_strPackageName, const std::string& a_strImeID,
                             double a_dImeBid, DataCallback a_cb);

    // None puts the diary back.
    static void SetAlarmRowStore(std::shared_ptr<AlarmRowStore> a_store);

    // The ad manager registers itself here (none: the banner entries do nothing).
    static void SetExtAdBannerListener(std::weak_ptr<ExtAdBannerListener> a_listener);

    // Decoding of a picker answer over its default: (rc is 1, result).
    static std::pair<bool, DateTime> DecodeDatePicker(const std::string& a_strValue, DateTime a_dateDefault);
    static std::pair<bool, DateTime> DecodeTimePicker(const std::string& a_strValue, DateTime a_dateDefault);

    // Incoming messages from the side.
    void OnNativeResponse(const std::string& a_jsonParam) override;
    void OnEventResponse(const std::string& a_strParam) override;
    void OnExtBannerHandler(const std::string& a_jsonParam) override;
    void OnExtEndAdHandler(const std::string& a_jsonParam) override;

    void OnDestroy() override;

    // Forgets every static (callbacks, caches, ids, queue) so that each test starts from a fresh process.
    static void ResetForTests();
    static int lastCallbackID() { return _CallbackID; }
    static bool IsRequestingExtAdBanner() { return m_bRequestingExtAdBanner; }

private:
    struct AlarmRequest;

    // Starts a request that expects an answer: the routing keys (with "key" before "cbid" when given), a
    // new id, and the kept callback.
    static void RequestInt(const char* a_szFunc, IntCallback a_cb);
    static engine::Task<int> CachedIntAsync(const char* a_szFunc, int& a_nCache);
    static HKeyValueData BeginRequest(TextCallback a_cb,
                                      const std::optional<std::string>& a_key = std::nullopt);
    // Sends the request; when nothing was sent, answers it with a_selfAnswer through OnNativeResponse.
    static void SendRequest(const std::string& a_strFuncName, HKeyValueData& a_request,
                            const std::string& a_selfAnswer);
    static void DeliverResponse(const std::string& a_jsonParam);
    static engine::Task<void> OnInit();
    static void QueueAlarmRequest(std::shared_ptr<AlarmRequest> a_request);
    static engine::Task<void> RunAlarmQueue();
    // Each answers whether the request finished (false: a row change failed, nothing sent).
    static engine::Task<bool> RunSetAlarm(std::shared_ptr<AlarmRequest> a_request);
    static engine::Task<bool> RunCancelAlarm(int a_nAlarmID);
    static std::shared_ptr<AlarmRowStore> AlarmRows();
    static std::shared_ptr<ExtAdBannerListener> Listener();

    static inline engine::Ref<NativeManager> m_instance;
    static inline engine::Ref<engine::Object> m_container;
    static inline int _CallbackID = 0;
    // An entry stays after its answer, so a second answer with the same id runs it again.
    static inline std::map<int, TextCallback> _DicCallbacks;
    // The caches are never cleared: a locale change while the application runs is not seen.
    static inline std::string m_localeCur;
    static inline int m_sdkInt = 0;
    static inline int m_statusBarHeightCur = 0;
    static inline bool m_bRequestingExtAdBanner = false;
    // Kept after it runs: one end ad may report more than one status.
    static inline DataCallback m_cbShowExtEndAd;
    static inline std::weak_ptr<ExtAdBannerListener> m_extAdListener;
    static inline std::shared_ptr<AlarmRowStore> m_alarmRows;
    static inline std::deque<std::shared_ptr<AlarmRequest>> m_alarmQueue;
    static inline bool m_bAlarmQueueRunning = false;
};
VESKO_COMPONENT(NativeManager);

// Reads the launch intent of the application.
struct NativeData {
    struct Android {
        // The integer extra a_strName of the intent that started the application, a_defaultValue when it is
        // missing.
        static int GetIntentIntExtra(const std::string& a_strName, int a_defaultValue);
    };
};

}  // namespace vesko
