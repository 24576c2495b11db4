/*
 * Runs the clinic edition's start, from creating the controller to releasing the screens that wait
 * for the launch data. Awake builds the model, installs the hooks and brings up the services;
 * Start then runs a frame task that settles the weight unit and asks the server for the launch
 * data. The reply, or an empty text when offline, passes through a one-time gate into a second
 * task, which applies the stored app values, stops on a server error message or else sets the flag
 * and loads the data sets. Captures and scene changes are handed to ControllerTasks.
 */
#include "app/clinic/AppManagerH.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "app/clinic/ApiManagerH.h"
#include "app/clinic/AppDataH.h"
#include "app/clinic/UiHooksH.h"
#include "app/core/controller/AppHooksImpl.h"
#include "app/core/hooks/DeviceHooks.h"
#include "app/core/logs/LogManager.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Arrays.h"
#include "framework/core/text/Colors.h"
#include "framework/core/text/Language.h"
#include "framework/ui/FrameworkUiDebug.h"
#include "framework/ui/UiHooks.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"

namespace vesko {

namespace {

constexpr const char* kLatestLaunchReply = "LATEST_RESPONSE_APPLAUNCH";
constexpr const char* kWeightUnitSet = "WEIGHT_UNIT_SET";
constexpr const char* kTestSwitches[] = {"USE_TEST_LOGIN", "SHOW_FRAMERATE", "DELETE_PLAYER_PREF_ALL",
                                         "RESET_AUTO_LOGIN", "SCREEN_CAPTURE_MODE"};

std::string Lower(std::string a_str) {
    std::transform(a_str.begin(), a_str.end(), a_str.begin(),
                   [](unsigned char a_c) { return static_cast<char>(std::tolower(a_c)); });
    return a_str;
}

// rfind from position 0 can match only at the start, so the text is not searched any further.
bool IsErrorText(const std::string& a_strText) { return a_strText.rfind("Error :", 0) == 0; }

// A reply worth keeping for the next start: one that carries app values (the clinic's launch function
// answers plain JSON, so an error text or a reply without them would wipe the last good values).
bool CarriesAppValues(const std::string& a_strReply) {
    return !a_strReply.empty() && !IsErrorText(a_strReply) &&
           a_strReply.find("<AppValues") != std::string::npos;
}

}  // namespace

void AppManagerH::Awake() {
    HGameObject::Awake();
    if (AppManagerH* running = current(); running && running != this) {
        // A reloaded start scene brings a second controller; the first one keeps running.
        m_bDuplicate = true;
        // The flag set above keeps Start, OnApplicationPause and LoadScene from doing anything on
        // this object, should they still be called before it is gone.
        engine::Object::Destroy(&object());
        return;
    }
    m_appData = &AppDataH::current();  // builds the model and loads the stored options
    s_current.Reset(this);
    // Moved to the top of the tree first, so that the object kept across scene loads does not hang
    // under one that belongs to the scene.
    if (object().parent()) object().SetParent(nullptr, false);
    if (engine::Engine::isPlaying()) engine::Object::DontDestroyOnLoad(&object());
    TEST_PARAMS = HKeyValueData();
    for (const char* name : kTestSwitches) TEST_PARAMS.SetChild(name, "N");
    // Install hands back the hooks that were in place; they are kept so that OnDestroy can restore
    // them.
    m_previousAppHooks = AppHooks::Install(std::make_shared<AppHooksImpl>());
    m_previousUiHooks = UiHooks::Install(std::make_shared<UiHooksH>());
    m_bHooksInstalled = true;

    LogManager::Init();
    HProcManager::Init();
    DataManager::shared();
    Language::Init(false);
    Colors::Init();
    Arrays::Init();
    // Needs the model's options, hence after the model is built; it sets the debug switches of
    // this class, the settings store, the framework and the device together.
    SetAppDebugMode(m_appData->option.IsTestMode());
}

void AppManagerH::Start() {
    if (m_bDuplicate) return;
    StartFrameTask(OnInit());
    Init = true;
}

engine::FrameTask AppManagerH::OnInit() {
    // The local pointer keeps the hooks object alive while the locale request is awaited, even if
    // other hooks are installed meanwhile.
    const std::shared_ptr<DeviceHooks> device = DeviceHooks::Get();
    auto request = device->GetLocaleAsync();
    const std::string locale = co_await request;

    // Done once per stored settings: the mark is written whatever the locale, so "US" or "us" sets
    // the unit to 1 on the first run and later runs skip the whole step.
    if (!DataManager::GetBool(kWeightUnitSet, false)) {
        // The clinic's options read kilograms whatever this writes.
        if (Lower(locale) == "us") m_appData->option.SetUnitWeight(1);
        DataManager::SetBool(kWeightUnitSet, true);
    }

    if (HUtil::IsConnectedInternet()) {
        // The reply may come after the controller is gone. The reference then gives null and the
        // reply is dropped, where a captured this would dangle.
        engine::Ref<AppManagerH> self(this);
        ApiManagerH::current().Init([self](std::optional<HKeyValueData>, std::string a_strReply, std::any) {
            if (AppManagerH* app = self.Get()) app->OnLaunchResponse(std::move(a_strReply));
        });
    } else if (!m_bServerDataInit) {
        // Offline the same processing runs with an empty reply, so the stored app values are used
        // and the waiting screens are still released.
        StartServerDataInit("");
    }
}

void AppManagerH::OnLaunchResponse(std::string a_strReply) {
    if (DEBUG_MODE)
        engine::Log::Info("AppManagerH: launch reply of " + std::to_string(a_strReply.size()) + " bytes");
    // Only the first reply counts; a second would apply the values and start the loading again.
    if (m_bServerDataInit) return;
    StartServerDataInit(std::move(a_strReply));
}

void AppManagerH::StartServerDataInit(std::string a_strReply) {
    // Set before the task starts, because the task waits for frames and another reply could come
    // in between.
    m_bServerDataInit = true;
    StartFrameTask(OnServerDataInitProc(std::move(a_strReply)));
}

engine::FrameTask AppManagerH::OnServerDataInitProc(std::string a_strReply) {
    while (!Navigation::current()) co_await engine::NextFrame{};
    if (HString::ParsingXml(a_strReply, "response").Str().empty()) {
        // The launch call has stored a fresh reply with app values; without one these are the last good
        // launch's.
        const std::string stored = DataManager::GetString(kLatestLaunchReply, "");
        // AppLaunch stores a reply with "appData" before it calls back, so what is read here is
        // already the fresh one in that case. With nothing stored the app values stay as they are.
        if (!stored.empty()) m_appData->appValue.FromDataString(stored);
    }
    co_await engine::NextFrame{};

    const std::string errmsg = HString::ParsingXml(a_strReply, "errmsg").Str();
    // An error message ends the start: AppLaunchApiCalled stays false, so the screens waiting for
    // it do not go on, and the app finishes once the alert is answered.
    if (HUtil::IsConnectedInternet() && !errmsg.empty()) {
        // Looked up again because a frame has passed since the wait above; with no navigation to
        // show the alert, the app finishes at once.
        if (Navigation* nav = Navigation::current()) {
            nav->PushPopupAlert(
                errmsg, [](PopupAlert::ResultCode, const HParams&) { DeviceHooks::Get()->FinishApp(); }, "",
                Language::GetString("BTN_OK"));
        } else {
            DeviceHooks::Get()->FinishApp();
        }
        co_return;
    }
    if (CarriesAppValues(a_strReply)) DataManager::SetString(kLatestLaunchReply, a_strReply);
    // Set after the app values are applied, since whoever waits for it may read them straight
    // away.
    AppLaunchApiCalled = true;
    // Not awaited, so the data sets may still be loading when the flag is already true;
    // InitJsonDataEnd() tells when they are done.
    engine::Spawn(m_appData->InitJsonData());
}

void AppManagerH::OnApplicationPause(bool a_bPaused) {
    // Acts on the return to the foreground only, where it takes down a loading popup left open.
    if (a_bPaused || m_bDuplicate) return;
    if (Navigation* nav = Navigation::current()) nav->HidePopupLoading();
}

bool AppManagerH::IsFirstLaunch() {
    // A fresh installation reads 0, answers true and stores -1; the next process reads -1 and
    // answers false. The answer is kept in a static because a second read in the same process
    // would already find the -1.
    if (!s_bIsFirstLaunchChecked) {
        s_bIsFirstLaunchChecked = true;
        s_bIsFirstLaunch = DataManager::GetInt("IsFirstLaunch", 0) == 0;
        if (s_bIsFirstLaunch) DataManager::SetInt("IsFirstLaunch", -1);
    }
    return s_bIsFirstLaunch;
}

void AppManagerH::SetAppDebugMode(bool a_bDebug) {
    DEBUG_MODE = a_bDebug;
    DataManager::DEBUG_MODE = a_bDebug;
    SetFrameworkUiDebugMode(a_bDebug);
    DeviceHooks::Get()->SetDebugMode(a_bDebug);
}

// ---- captures and scenes ----

void AppManagerH::CaptureRectTransform(TextureCallback a_cb, engine::RectTransform* a_rt,
                                       engine::CanvasScaler* a_scaler) {
    StartFrameTask(ControllerTasks::CaptureRect(a_rt, a_scaler, std::move(a_cb)));
}

engine::Task<AppManagerH::Texture> AppManagerH::CaptureRectTransformAsync(engine::RectTransform* a_rt,
                                                                          engine::CanvasScaler* a_scaler) {
    // Passes this controller along, unlike the callback forms, which start their frame task on it
    // directly.
    return ControllerTasks::CaptureRectAsync(this, a_rt, a_scaler);
}

void AppManagerH::CaptureScreenAndLoadTexture(TextureCallback a_cb, float a_fResizeWidth,
                                              float a_fResizeHeight) {
    StartFrameTask(ControllerTasks::CaptureScreen(std::move(a_cb), a_fResizeWidth, a_fResizeHeight));
}

void AppManagerH::CaptureScreenAndSaveToStorage(PathCallback a_cb, float a_fResizeWidth,
                                                float a_fResizeHeight, std::string a_strSavePath) {
    StartFrameTask(ControllerTasks::CaptureScreenToStorage(std::move(a_cb), a_fResizeWidth, a_fResizeHeight,
                                                           std::move(a_strSavePath)));
}

void AppManagerH::LoadScene(std::string a_strSceneName) {
    if (m_bDuplicate) return;
    StartFrameTask(ControllerTasks::LoadScene(std::move(a_strSceneName), "AppManagerH"));
}

void AppManagerH::OnDestroy() {
    // A duplicate was never registered, so its end leaves the running controller and its hooks
    // alone.
    if (s_current.Get() == this) {
        s_current.Reset();
        // The saved hooks are moved out, so the flag is cleared to keep a second call from
        // installing empty ones.
        if (m_bHooksInstalled) {
            AppHooks::Install(std::move(m_previousAppHooks));
            UiHooks::Install(std::move(m_previousUiHooks));
            m_bHooksInstalled = false;
        }
    }
    HGameObject::OnDestroy();
}

void AppManagerH::ResetForTests() {
    s_current.Reset();
    Init = false;
    AppLaunchApiCalled = false;
    DEBUG_MODE = false;
    TEST_PARAMS = HKeyValueData();
    s_bIsFirstLaunch = false;
    s_bIsFirstLaunchChecked = false;
}

VESKO_COMPONENT(AppManagerH, .Base<HGameObject>());

}  // namespace vesko
