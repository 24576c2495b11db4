#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "app/core/controller/ControllerTasks.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/dispatch/HGameObject.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"

namespace vesko {

class AppDataH;
class AppHooks;
class UiHooks;

// The controller of the clinic edition: a component of the clinic start scene that exists once and lives
// from start to quit. At creation it builds the clinic model, turns the developer switches off, brings up the
// log keeper, dispatcher, settings store and text tables and installs the application's hooks; its start task
// waits for the locale, calls the clinic launch function (or goes on with nothing when offline), applies the
// last good launch reply's app values and starts loading the data sets. It owns the two flags the view
// loader and the clinic start screen wait for. Main thread only.
class AppManagerH : public HGameObject {
public:
    static inline std::atomic<bool> DEBUG_MODE{false};
    // Set once the start task has begun.
    static inline bool Init = false;
    // Set once the launch data (fresh, stored or none) have been applied.
    static inline bool AppLaunchApiCalled = false;
    // The developer switches; all of them are turned off when the controller is created.
    static inline HKeyValueData TEST_PARAMS;

    AppManagerH() = default;
    // A copy (a template's instance) starts with none of the running state.
    AppManagerH(const AppManagerH& a_other) : HGameObject(a_other) {}

    static AppManagerH* current() { return s_current.Get(); }

    // First run after installation: computed at the first read in the process, which stores -1 under
    // "IsFirstLaunch"; later reads give the first answer.
    static bool IsFirstLaunch();
    // Switches the debug tracing of the controller, the settings store and the framework together.
    static void SetAppDebugMode(bool a_bDebug);

    bool IsServerDataInitStarted() const { return m_bServerDataInit; }
    // The launch callback: the first reply (or none) starts the launch processing; later ones change nothing.
    void OnLaunchResponse(std::string a_strReply);

    using Texture = ControllerTasks::Texture;
    using TextureCallback = ControllerTasks::TextureCallback;
    using PathCallback = ControllerTasks::PathCallback;
    void CaptureRectTransform(TextureCallback a_cb, engine::RectTransform* a_rt,
                              engine::CanvasScaler* a_scaler);
    engine::Task<Texture> CaptureRectTransformAsync(engine::RectTransform* a_rt,
                                                    engine::CanvasScaler* a_scaler);
    void CaptureScreenAndLoadTexture(TextureCallback a_cb, float a_fResizeWidth, float a_fResizeHeight);
    void CaptureScreenAndSaveToStorage(PathCallback a_cb, float a_fResizeWidth, float a_fResizeHeight,
                                       std::string a_strSavePath);
    // Pops every view and popup and loads the scene behind the loading popup.
    void LoadScene(std::string a_strSceneName);

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool a_bPaused) override;
    void OnDestroy() override;

    // Forgets the process-wide state (flags, the first-launch answer), so that each test starts as a new
    // process would. The live controller, if any, must be gone.
    static void ResetForTests();

private:
    engine::FrameTask OnInit();
    void StartServerDataInit(std::string a_strReply);
    engine::FrameTask OnServerDataInitProc(std::string a_strReply);

    static inline engine::Ref<AppManagerH> s_current;
    static inline bool s_bIsFirstLaunch = false;
    static inline bool s_bIsFirstLaunchChecked = false;

    AppDataH* m_appData = nullptr;
    bool m_bServerDataInit = false;
    // This instance found another controller at creation and went away.
    bool m_bDuplicate = false;
    std::shared_ptr<AppHooks> m_previousAppHooks;
    std::shared_ptr<UiHooks> m_previousUiHooks;
    bool m_bHooksInstalled = false;
};

}  // namespace vesko
