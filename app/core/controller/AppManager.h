#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/AppHooks.h"
#include "framework/core/dispatch/HGameObject.h"
#include "framework/core/dispatch/HRunnable.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Task.h"

namespace vesko::engine {
class CanvasScaler;
class RectTransform;
class Texture2D;
}  // namespace vesko::engine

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
    // A start notice the parent must read first (the renewed settings store's): the first-run permission
    // popup waits until the notice's object is gone, so that it never covers it.
    void HoldFirstRunPopupBehind(engine::Object* a_notice) { m_firstRunNotice.Reset(a_notice); }

    // Nothing to do here; the map screens call it when the application resumes.
    void UpdateScreenMode() {}

    // The server announced maintenance, or gave no answer, while a cached launch reply exists: offline mode
    // then stays on across resumes.
    bool CheckingServer = false;
    // The maintenance notice the main screen shows while CheckingServer holds.
    std::string CheckingServerData;

    bool IsServerDataInitStarted() const { return m_bServerDataInit; }

    // --- Location (AppManagerLocation.cpp) ---
    // Asks for the location permissions and, when granted, takes a first fix (up to 20 waits of 1 s) and
    // then refreshes the position every 7 s. While the first fix or the refresh runs only the permission is
    // asked again.
    void UpdateLocation();
    // Stops the location service, the first fix and the refresh.
    void stopGPS();
    bool IsUpdatingLocation() const { return m_bUpdatingLocation; }
    static constexpr int kFirstFixWaits = 20;
    static constexpr double kLocationRefreshSeconds = 7.0;

    float LocationLatitude = 0;
    float LocationLongitude = 0;
    // A first fix was taken in this process; stays set.
    bool LocationUpdated = false;

    // Where the finders and maps measure and ask from without a fix.
    static constexpr float kDefaultLatitude = 37.529808f;
    static constexpr float kDefaultLongitude = 126.96474f;
    struct Position {
        float latitude = 0;
        float longitude = 0;
    };
    // The controller's fix once LocationUpdated, else the default. The default is never stored as the
    // application's position, so a diary row written without a fix carries none.
    static Position PositionOrDefault();

    // --- Review and consent prompts, scene change (AppManagerPrompts.cpp) ---
    enum class REVIEW_POPUP_TYPE { NORMAL = 0, QUIT = 1 };
    // Counts the request and shows the store-review prompt when the counting and back-off rules allow it
    // (always when forced); true when a popup was shown.
    bool PushReviewPopup(REVIEW_POPUP_TYPE a_type, bool a_bForce);
    // Asks the marketing-consent question when it is due (or forced) and the network is usable; the
    // callback, when given, tells whether an answer was recorded.
    void CheckAdAgree(HRunnable::FuncT<bool> a_cbChangeSuccess, bool a_bCheckForce);
    // Pops every view and popup and loads the scene behind the loading popup.
    void LoadScene(std::string a_strSceneName);

    // --- Captures and pickers (AppManagerCapture.cpp) ---
    using Texture = std::shared_ptr<engine::Texture2D>;
    using TextureCallback = HRunnable::FuncT<Texture>;
    using PathCallback = HRunnable::FuncT<std::string>;
    // The local path of the picked or recorded file, none when nothing was picked.
    using GalleryCallback = std::function<void(std::optional<std::string> a_strPath)>;
    using CameraCallback = std::function<void(std::optional<std::string> a_strPath)>;

    // The screen pixels under the element after this frame is drawn, scale x size in pixels (RGBA); none
    // when the area cannot be read (logged) or the controller goes away first.
    engine::Task<Texture> CaptureRectTransformAsync(engine::RectTransform* a_rt,
                                                    engine::CanvasScaler* a_scaler);
    void CaptureRectTransform(TextureCallback a_cb, engine::RectTransform* a_rt,
                              engine::CanvasScaler* a_scaler);
    // The whole screen after this frame (RGB), shrunk to fit the limits when one is smaller (0: none).
    void CaptureScreenAndLoadTexture(TextureCallback a_cb, float a_fResizeWidth, float a_fResizeHeight);
    // The same saved as PNG by the framework's capture naming ("capture_" + now, with "_1" ... when taken)
    // in the data folder's ".Capture", or in a_strSavePath; the callback gets the path, "" on failure.
    void CaptureScreenAndSaveToStorage(PathCallback a_cb, float a_fResizeWidth, float a_fResizeHeight,
                                       std::string a_strSavePath);
    // The whole screen into the album, shrunk by SaveTextureToAlbum's rule; a task the caller starts.
    engine::FrameTask CaptureScreenAndSaveToAlbum(float a_fResizeWidth, float a_fResizeHeight);
    // Saves into the album named by the text of "APP_NAME"; an empty name is now as yyyyMMdd_HHmmss.jpg.
    // No completion is reported.
    void SaveTextureToAlbum(Texture a_texture, std::string a_strFileName, float a_fResizeWidth,
                            float a_fResizeHeight);
    // a_nMaxSize is not used: the gallery hands the file as it is.
    void PickPhotoFromAlbum(GalleryCallback a_cb, int a_nMaxSize);
    void PickVideoFromAlbum(GalleryCallback a_cb);
    void TakePicture(CameraCallback a_cb, int a_nMaxSize);
    void RecordVideo(CameraCallback a_cb);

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

    engine::FrameTask OnUpdateLocation();
    engine::FrameTask OnFirstFix();
    engine::FrameTask OnUpdateGps();
    void TakeFix(bool a_bFirst);
    engine::FrameTask OnCheckAdAgree(HRunnable::FuncT<bool> a_cb, bool a_bCheckForce);
    engine::FrameTask OnAdAgreeAnswer(bool a_bAgree, HRunnable::FuncT<bool> a_cb);
    void OnReviewAnswer(bool a_bYes);
    static void ShowAlert(const std::string& a_strMessage);
    // The alert of a server's stop message; any answer closes the application.
    static void ShowAlertThenFinish(const std::string& a_strMessage);

    static inline engine::Ref<AppManager> s_current;
    static inline bool s_bIsFirstLaunch = false;
    static inline bool s_bIsFirstLaunchChecked = false;

    bool m_bServerDataInit = false;
    bool m_bCheckingPermission = false;
    engine::Ref<engine::Object> m_firstRunNotice;
    // Lost while a permission dialog (or anything else) holds the input.
    bool m_bHasFocus = true;
    // This instance found another controller at creation and went away.
    bool m_bDuplicate = false;
    std::shared_ptr<AppHooks> m_previousAppHooks;
    std::shared_ptr<UiHooks> m_previousUiHooks;
    bool m_bHooksInstalled = false;

    bool m_bUpdatingLocation = false;
    engine::FrameTaskHandle m_firstFix;
    // The refresh loop, so that it can be stopped.
    engine::FrameTaskHandle _updateGps;
};

}  // namespace vesko
