#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/AppHooks.h"
#include "framework/core/dispatch/HGameObject.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Task.h"

namespace vesko {

class UiHooks;

// The controller of the parents' edition: a component of the start scene that exists once and lives from
// start to quit. At creation it brings up the data model, the dispatcher, the settings store, the text tables
// and the native bridge and installs the application's hooks; its start task waits for the device locale,
// calls the server's launch function, falls back to the cached launch reply when the server is slow or
// absent, takes the launch data, starts loading the data sets and, on the first run, asks for the runtime
// permissions. It owns the flags the rest of the application waits for and the offline switch. Main thread
// only, except the offline flags, which any thread may read.
class AppManager : public HGameObject {
public:
    static inline std::atomic<bool> DEBUG_MODE{false};

    // The offline switch with its empty-reply counter, which the server call base counts and nobody resets.
    static inline OfflineFlags s_offlineFlags;
    static inline std::atomic<bool>& OFFLINE_MODE = s_offlineFlags.OFFLINE_MODE;
    static inline std::atomic<int32_t>& OFFLINE_MODE_FAIL_COUNT_CUR =
        s_offlineFlags.OFFLINE_MODE_FAIL_COUNT_CUR;
    static constexpr int32_t OFFLINE_MODE_FAIL_COUNT = OfflineFlags::OFFLINE_MODE_FAIL_COUNT;

    // Set once the start task has begun (at its first wait that is still pending).
    static inline bool Init = false;
    // Set once the launch data has been taken, from the server, the cache or none when offline.
    static inline bool AppLaunchApiCalled = false;

    static const std::vector<std::string> AndroidPermissionsDefault;
    static const std::vector<std::string> AndroidPermissionsLocation;

    // Seconds after the launch call at which the cached launch reply is used when none has come.
    static constexpr double kCacheFallbackSeconds = 1.0;

    AppManager() = default;
    // A copy (a template's instance) starts with none of the running state.
    AppManager(const AppManager& a_other) : HGameObject(a_other) {}

    static AppManager* current() { return s_current.Get(); }

    // First run after installation: computed at the first read in the process, which stores -1 under
    // "IsFirstLaunch"; later reads give the first answer.
    static bool IsFirstLaunch();
    // Switches the debug tracing of the controller, the settings store and the framework together.
    static void SetAppDebugMode(bool a_bDebug);

    // Asks for the permissions not yet granted, one after another, and answers whether all are granted at the
    // end; false at once while another check runs, and for an empty list. A refusal shows the toast
    // "PERMISSION_POPUP_ALERT" when asked to.
    engine::Task<bool> CheckPermission(std::vector<std::string> a_strPermissions, bool a_bShowPopup);
    bool IsCheckingPermission() const { return m_bCheckingPermission; }

    // Nothing to do here; the map screens call it when the application resumes.
    void UpdateScreenMode() {}

    // The server announced maintenance, or gave no answer, while a cached launch reply exists: offline mode
    // then stays on across resumes.
    bool CheckingServer = false;
    // The maintenance notice the main screen shows while CheckingServer holds.
    std::string CheckingServerData;

    bool IsServerDataInitStarted() const { return m_bServerDataInit; }

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool a_bPaused) override;
    void OnApplicationFocus(bool a_bFocused) override { m_bHasFocus = a_bFocused; }
    void OnDestroy() override;

    // Forgets the process-wide state (flags, the first-launch answer), so that each test starts as a new
    // process would. The live controller, if any, must be gone.
    static void ResetForTests();

private:
    engine::FrameTask OnInit();
    void OnLaunchResponse(std::string a_strReply);
    void OnCacheFallback();
    void StartServerDataInit(std::string a_strReply);
    engine::FrameTask OnServerDataInitProc(std::string a_strReply);
    engine::FrameTask RequestFirstRunPermissions();
    struct PermissionRequest;
    engine::FrameTask RequestPermissions(std::shared_ptr<PermissionRequest> a_request);
    static bool HasLaunchData(const std::string& a_strReply);
    static void ShowAlert(const std::string& a_strMessage);
    // The alert of a server's stop message; any answer closes the application.
    static void ShowAlertThenFinish(const std::string& a_strMessage);

    static inline engine::Ref<AppManager> s_current;
    static inline bool s_bIsFirstLaunch = false;
    static inline bool s_bIsFirstLaunchChecked = false;

    bool m_bServerDataInit = false;
    bool m_bCheckingPermission = false;
    // Lost while a permission dialog (or anything else) holds the input.
    bool m_bHasFocus = true;
    // This instance found another controller at creation and went away.
    bool m_bDuplicate = false;
    std::shared_ptr<AppHooks> m_previousAppHooks;
    std::shared_ptr<UiHooks> m_previousUiHooks;
    bool m_bHooksInstalled = false;
};

}  // namespace vesko
