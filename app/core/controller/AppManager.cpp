#include "app/core/controller/AppManager.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "app/core/controller/AppHooksImpl.h"
#include "app/core/controller/UiHooksImpl.h"
#include "app/core/hooks/DeviceHooks.h"
#include "app/core/logs/LogManager.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HParams.h"
#include "framework/core/data/HString.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Arrays.h"
#include "framework/core/text/Colors.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/PackagedText.h"
#include "framework/ui/FrameworkUiDebug.h"
#include "framework/ui/UiHooks.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Platform.h"
#include "platform/phone/location/Compass.h"
#include "platform/phone/permissions/Permissions.h"

namespace vesko {

namespace {

constexpr const char* kLatestLaunchReply = "LATEST_RESPONSE_APPLAUNCH";
// The launch reply a fresh install uses until its server has answered once.
constexpr const char* kLaunchDefaults = "Data/launch_defaults";
constexpr const char* kPermissionPopupShown = "PERMISSION_POPUP";
constexpr const char* kWeightUnitSet = "WEIGHT_UNIT_SET";

std::string Lower(std::string a_str) {
    std::transform(a_str.begin(), a_str.end(), a_str.begin(),
                   [](unsigned char a_c) { return static_cast<char>(std::tolower(a_c)); });
    return a_str;
}

bool HasCachedLaunchReply() { return !DataManager::GetString(kLatestLaunchReply, "").empty(); }

}  // namespace

const std::vector<std::string> AppManager::AndroidPermissionsDefault = {
    "android.permission.READ_EXTERNAL_STORAGE", "android.permission.WRITE_EXTERNAL_STORAGE",
    "android.permission.CAMERA"};
const std::vector<std::string> AppManager::AndroidPermissionsLocation = {
    "android.permission.ACCESS_COARSE_LOCATION", "android.permission.ACCESS_FINE_LOCATION"};

struct AppManager::PermissionRequest {
    std::vector<std::string> permissions;
    bool bShowPopup = false;
    bool bDone = false;
    bool bResult = false;
};

void AppManager::Awake() {
    HGameObject::Awake();
    if (AppManager* running = current(); running && running != this) {
        // A reloaded start scene brings a second controller; the first one keeps running.
        m_bDuplicate = true;
        engine::Object::Destroy(&object());
        return;
    }
    AppData::current();  // builds the model and loads the stored options
    s_current.Reset(this);
    // The model and the log keeper lie below the controller; they ask it through these.
    AppData::SetLocationSource([] {
        const AppManager* app = AppManager::current();
        return app ? AppData::LocationFix{app->LocationLatitude, app->LocationLongitude}
                   : AppData::LocationFix{};
    });
    LogManager::SetUploadGate(
        [] { return AppManager::current() != nullptr && AppManager::AppLaunchApiCalled; });
    // Only the controller's own object outlives the start scene, not the scene it came with.
    if (object().parent()) object().SetParent(nullptr, false);
    if (engine::Engine::isPlaying()) engine::Object::DontDestroyOnLoad(&object());
    m_previousAppHooks = AppHooks::Install(std::make_shared<AppHooksImpl>());
    m_previousUiHooks = UiHooks::Install(std::make_shared<UiHooksImpl>());
    m_bHooksInstalled = true;

    LogManager::Init();
    HProcManager::Init();
    DataManager::shared();
    Language::Init(false);
    Colors::Init();
    Arrays::Init();
    // Windowed, and the screen's sleep time-out stays the device's: a desktop host has nothing to change.
    DeviceHooks::Get()->InitNativeBridge();
    if (engine::Engine* eng = engine::Engine::current()) phone::Compass::Of(*eng).SetEnabled(true);
    SetAppDebugMode(AppData::current().option.IsTestMode());
}

void AppManager::Start() {
    if (m_bDuplicate) return;
    StartFrameTask(OnInit());  // runs up to its first wait that is still pending
    Init = true;
}

engine::FrameTask AppManager::OnInit() {
    // Held for the whole wait, so that hooks installed meanwhile do not pull the answering object away.
    const std::shared_ptr<DeviceHooks> device = DeviceHooks::Get();
    auto request = device->GetLocaleAsync();  // awaited as a named task: no temporary lives across the wait
    const std::string locale = co_await request;

    if (!DataManager::GetBool(kWeightUnitSet, false)) {
        // Written with the next save of the options.
        if (Lower(locale) == "us") AppData::current().option.SetUnitWeight(1);
        DataManager::SetBool(kWeightUnitSet, true);
    }

    if (HUtil::IsConnectedInternet()) {
        engine::Ref<AppManager> self(this);
        // The reply may come before Init returns (no address, offline meanwhile).
        ApiManager::current().Init([self](std::string a_strReply, std::any) {
            if (AppManager* app = self.Get()) app->OnLaunchResponse(std::move(a_strReply));
        });
        if (HasCachedLaunchReply())
            RunOnMainThread([this] { OnCacheFallback(); }, kCacheFallbackSeconds, 0, "none");
    } else if (!m_bServerDataInit) {
        StartServerDataInit("");
    }
}

void AppManager::OnCacheFallback() {
    if (m_bServerDataInit) return;
    StartServerDataInit("");
}

void AppManager::OnLaunchResponse(std::string a_strReply) {
    if (DEBUG_MODE) engine::Log::Info("AppManager: launch reply \"" + a_strReply.substr(0, 300) + "\"");
    if (m_bServerDataInit) return;
    HString::ReplaceAll(a_strReply, "\r\n", "");
    if (a_strReply.empty()) {
        if (HasCachedLaunchReply()) {
            // The cache fallback runs the init.
            CheckingServer = true;
            s_offlineFlags.SERVER_CHECKING = true;  // no reply switches it off meanwhile
            OFFLINE_MODE = true;
            CheckingServerData = Language::GetString("text_checking_server_02");
        } else {
            ShowAlert(Language::GetString("COMMON_ERROR_ALERT_ERROR"));
        }
        return;
    }
    // Outside text: a missing or unreadable flag reads 0.
    if (HString::ParsingXml(a_strReply, "IS_CHECKING_SERVER").ToAtoi(0) != 1) {
        StartServerDataInit(std::move(a_strReply));
        return;
    }
    CheckingServerData = HString::ParsingXml(a_strReply, "CHECKING_SERVER_DATA").Str();
    if (HasCachedLaunchReply()) {
        CheckingServer = true;
        s_offlineFlags.SERVER_CHECKING = true;
        OFFLINE_MODE = true;
    } else {
        ShowAlert(Language::GetString("CHECKING_SERVER"));
    }
}

void AppManager::StartServerDataInit(std::string a_strReply) {
    m_bServerDataInit = true;
    StartFrameTask(OnServerDataInitProc(std::move(a_strReply)));
}

bool AppManager::HasLaunchData(const std::string& a_strReply) {
    return !HString::ParsingXml(a_strReply, "response").Str().empty();
}

void AppManager::ShowAlert(const std::string& a_strMessage) {
    // The reply can come before the loader has made the view stack.
    HProcManager::WaitUntil([] { return Navigation::current() != nullptr; },
                            [a_strMessage] {
                                if (Navigation* nav = Navigation::current())
                                    nav->PushPopupAlert(a_strMessage, {}, "", "OK");
                            });
}

engine::FrameTask AppManager::OnServerDataInitProc(std::string a_strReply) {
    while (!Navigation::current()) co_await engine::NextFrame{};
    if (!HasLaunchData(a_strReply)) {
        const std::string cached = DataManager::GetString(kLatestLaunchReply, "");
        if (HasLaunchData(cached)) {
            AppData::current().appValue.FromDataString(cached);
        } else {
            if (!cached.empty())
                // Only a reply with launch data is ever stored; this one was damaged since. The next one
                // replaces it.
                engine::Log::Warning("AppManager: the stored launch reply carries no launch data");
            // An install that has never reached its server still needs a way in (the local guest): the
            // packaged defaults stand in until a reply arrives, and are never stored as one.
            const std::optional<std::string> defaults = PackagedText::Load(kLaunchDefaults);
            if (defaults && HasLaunchData(*defaults)) AppData::current().appValue.FromDataString(*defaults);
        }
    }
    co_await engine::NextFrame{};

    const std::string errmsg = HString::ParsingXml(a_strReply, "errmsg").Str();
    if (HUtil::IsConnectedInternet() && !errmsg.empty()) {
        ShowAlertThenFinish(errmsg);
        co_return;
    }
    // A reply without launch data ("", an "Error : " text) never replaces the stored one.
    if (HasLaunchData(a_strReply)) DataManager::SetString(kLatestLaunchReply, a_strReply);
    AppLaunchApiCalled = true;
    engine::Spawn(AppData::current().InitJsonData());
    // Without the stored settings every start would read as the first: the start screen tells why instead.
    if (DataManager::IsStoreOpen() && !DataManager::GetBool(kPermissionPopupShown, false)) {
        while (m_firstRunNotice.Get()) co_await engine::NextFrame{};
        Navigation* nav = Navigation::current();
        if (!nav) co_return;
        engine::Ref<AppManager> self(this);
        HParams params;
        params.Set("cb", HRunnable::Func([self] {
                       if (AppManager* app = self.Get())
                           app->StartFrameTask(app->RequestFirstRunPermissions());
                   }));
        nav->PushPopup("PopupPermission", std::move(params), true);
    }
}

void AppManager::ShowAlertThenFinish(const std::string& a_strMessage) {
    if (Navigation* nav = Navigation::current()) {
        nav->PushPopupAlert(
            a_strMessage,
            [](PopupAlert::ResultCode, const HParams&) {
                const std::shared_ptr<DeviceHooks> device = DeviceHooks::Get();
                device->FinishApp();
            },
            "", Language::GetString("BTN_OK"));
    }
}

engine::FrameTask AppManager::RequestFirstRunPermissions() {
    DataManager::SetBool(kPermissionPopupShown, true);
    auto defaults = CheckPermission(AndroidPermissionsDefault, false);
    co_await defaults;
    co_await engine::Seconds{0.02};
    auto location = CheckPermission(AndroidPermissionsLocation, false);
    co_await location;
}

engine::Task<bool> AppManager::CheckPermission(std::vector<std::string> a_strPermissions, bool a_bShowPopup) {
    if (m_bCheckingPermission) co_return false;
    m_bCheckingPermission = true;
    auto request = std::make_shared<PermissionRequest>();
    request->permissions = std::move(a_strPermissions);
    request->bShowPopup = a_bShowPopup;
    engine::Ref<AppManager> self(this);
    StartFrameTask(RequestPermissions(request));
    // The request ends with the controller too; nothing of the controller may be touched then.
    while (!request->bDone && self.Get()) co_await engine::NextFrame{};
    if (AppManager* app = self.Get()) app->m_bCheckingPermission = false;
    const bool result = request->bDone && request->bResult;
    co_return result;
}

engine::FrameTask AppManager::RequestPermissions(std::shared_ptr<PermissionRequest> a_request) {
    engine::Engine* eng = engine::Engine::current();
    if (a_request->permissions.empty() || !eng) {
        a_request->bDone = true;
        co_return;
    }
    phone::Permissions& permissions = phone::Permissions::Of(*eng);
    bool result = true;
    for (const std::string& permission : a_request->permissions) {
        if (permissions.IsGranted(permission)) continue;
        permissions.Request(permission);
        co_await engine::Seconds{0.1};
        while (!m_bHasFocus) co_await engine::NextFrame{};
        co_await engine::Seconds{0.1};
        if (!permissions.IsGranted(permission)) result = false;
        co_await engine::Seconds{0.1};
    }
    if (!result && a_request->bShowPopup) {
        if (Navigation* nav = Navigation::current())
            nav->ShowToast(Language::GetString("PERMISSION_POPUP_ALERT"), 3.0f,
                           UIToast::TOAST_POS::POS_BOTTOM);
    }
    a_request->bResult = result;
    a_request->bDone = true;
}

void AppManager::OnApplicationPause(bool a_bPaused) {
    if (a_bPaused || m_bDuplicate) return;
    if (Navigation* nav = Navigation::current()) nav->HidePopupLoading();
    if (engine::Platform::InternetReachability() != engine::NetworkReachability::NotReachable &&
        !CheckingServer)
        OFFLINE_MODE = false;
}

bool AppManager::IsFirstLaunch() {
    if (!s_bIsFirstLaunchChecked) {
        s_bIsFirstLaunchChecked = true;
        s_bIsFirstLaunch = DataManager::GetInt("IsFirstLaunch", 0) == 0;
        if (s_bIsFirstLaunch) DataManager::SetInt("IsFirstLaunch", -1);
    }
    return s_bIsFirstLaunch;
}

void AppManager::SetAppDebugMode(bool a_bDebug) {
    DEBUG_MODE = a_bDebug;
    DataManager::DEBUG_MODE = a_bDebug;
    SetFrameworkUiDebugMode(a_bDebug);
    DeviceHooks::Get()->SetDebugMode(a_bDebug);  // the push and analytics wrapper's traces
}

void AppManager::OnDestroy() {
    if (s_current.Get() == this) {
        s_current.Reset();
        if (m_bHooksInstalled) {
            AppHooks::Install(std::move(m_previousAppHooks));
            UiHooks::Install(std::move(m_previousUiHooks));
            m_bHooksInstalled = false;
        }
    }
    HGameObject::OnDestroy();
}

void AppManager::ResetForTests() {
    s_current.Reset();
    Init = false;
    AppLaunchApiCalled = false;
    OFFLINE_MODE = false;
    OFFLINE_MODE_FAIL_COUNT_CUR = 0;
    s_offlineFlags.SERVER_CHECKING = false;
    DEBUG_MODE = false;
    s_bIsFirstLaunch = false;
    s_bIsFirstLaunchChecked = false;
}

VESKO_COMPONENT(AppManager, .Base<HGameObject>());

}  // namespace vesko
